#include <cmath>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

ClipObject* clipOf(const Value& self)
{
    Object* o = self.asObject();
    return o && o->kind() == ObjectKind::Clip ? static_cast<ClipObject*>(o) : nullptr;
}

int frameOf(Vm& vm, ClipObject* clip, const Value& v)
{
    if (v.isString()) {
        double n = vm.toNumber(v);
        if (std::isfinite(n)) return static_cast<int>(n);
        return vm.host().frameOfLabel(clip, v.asString());
    }
    double n = vm.toNumber(v);
    return std::isfinite(n) ? static_cast<int>(n) : 0;
}

template <bool Play>
Value gotoAnd(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(self);
    if (!clip || args.empty()) return Value();
    int frame = frameOf(vm, clip, args.back());
    if (frame > 0) vm.host().gotoFrame(clip, frame, Play);
    return Value();
}

using ClipOp = void (Host::*)(ClipObject*);

template <ClipOp Op>
Value control(Vm& vm, const Value& self, std::span<const Value>)
{
    if (ClipObject* clip = clipOf(self)) (vm.host().*Op)(clip);
    return Value();
}

Value removeMovieClip(Vm& vm, const Value& self, std::span<const Value>)
{
    if (ClipObject* clip = clipOf(self)) vm.host().removeClip(clip);
    return Value();
}

Value duplicateMovieClip(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(self);
    if (!clip || args.size() < 2) return Value();
    vm.host().duplicateClip(clip, vm.toString(args[0]), vm.toInt32(args[1]));
    ClipObject* parent = vm.host().parent(clip);
    return parent ? vm.getMember(Value(static_cast<Object*>(parent)), vm.toString(args[0])) : Value();
}

}  // namespace

void installMovieClip(Vm& vm)
{
    Object* proto = vm.heap().make<Object>(vm.protos.object);
    vm.protos.movieClip = proto;
    FunctionObject* ctor = vm.newClass(
        [](Vm&, const Value& self, std::span<const Value>) { return self; }, nullptr, proto);
    defineProperties(vm, proto,
        {
            {"play", control<&Host::play>},
            {"stop", control<&Host::stop>},
            {"nextFrame", control<&Host::nextFrame>},
            {"prevFrame", control<&Host::prevFrame>},
            {"gotoAndPlay", gotoAnd<true>},
            {"gotoAndStop", gotoAnd<false>},
            {"removeMovieClip", removeMovieClip},
            {"duplicateMovieClip", duplicateMovieClip},
        });
    vm.global()->put("MovieClip", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
