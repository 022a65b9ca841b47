#include <algorithm>
#include <cmath>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/BitmapDataAccess.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

ClipObject* clipOf(const Value& self)
{
    Object* o = self.asObject();
    return o && o->kind() == ObjectKind::Clip ? static_cast<ClipObject*>(o) : nullptr;
}

// A clip method called as a plain function acts on the running timeline.
ClipObject* clipOf(Vm& vm, const Value& self)
{
    ClipObject* clip = clipOf(self);
    return clip ? clip : vm.currentTarget();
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
    ClipObject* clip = clipOf(vm, self);
    if (!clip || args.empty()) return Value();
    int frame = frameOf(vm, clip, args.back());
    if (frame > 0) vm.host().gotoFrame(clip, frame, Play);
    return Value();
}

using ClipOp = void (Host::*)(ClipObject*);

template <ClipOp Op>
Value control(Vm& vm, const Value& self, std::span<const Value>)
{
    if (ClipObject* clip = clipOf(vm, self)) (vm.host().*Op)(clip);
    return Value();
}

Value removeMovieClip(Vm& vm, const Value& self, std::span<const Value>)
{
    if (ClipObject* clip = clipOf(vm, self)) vm.host().removeClip(clip);
    return Value();
}

Value duplicateMovieClip(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(vm, self);
    if (!clip || args.size() < 2) return Value();
    // The name is read before the depth, and once.
    const std::string name = vm.toString(args[0]);
    const int depth = vm.toInt32(args[1]);
    vm.host().duplicateClip(clip, name, depth);
    ClipObject* parent = vm.host().parent(clip);
    Value made = parent ? vm.getMember(Value(static_cast<Object*>(parent)), name) : Value();
    // Oldest member first, as attachMovie copies its init object.
    if (Object* init = arg(args, 2).asObject(); init && made.isObject()) {
        std::vector<std::string> keys = vm.enumerate(init);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            vm.setMember(made, *key, vm.getMember(Value(init), *key));
    }
    return made;
}

// Depths wrap to 32 bits as the old player read them.
double depthArg(Vm& vm, std::span<const Value> args, std::size_t i)
{
    return static_cast<double>(vm.toInt32(arg(args, i)));
}

Value attachMovie(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(vm, self);
    double depth = depthArg(vm, args, 2);
    if (!clip || args.size() < 3 || std::isnan(depth)) return Value();
    ClipObject* made = vm.host().attachMovie(clip, vm.toString(args[0]), vm.toString(args[1]),
                                             static_cast<int>(depth), arg(args, 3).asObject());
    return made ? Value(static_cast<Object*>(made)) : Value();
}

Value createEmptyMovieClip(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(vm, self);
    double depth = depthArg(vm, args, 1);
    if (!clip || args.size() < 2 || std::isnan(depth)) return Value();
    ClipObject* made =
        vm.host().createEmptyClip(clip, vm.toString(args[0]), static_cast<int>(depth));
    return made ? Value(static_cast<Object*>(made)) : Value();
}

// attachBitmap(bitmap, depth [, pixelSnapping, smoothing]).
Value attachBitmap(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(vm, self);
    std::shared_ptr<PixelBuffer> pixels = sharedBitmapPixels(arg(args, 0));
    double depth = depthArg(vm, args, 1);
    if (!clip || !pixels || args.size() < 2 || std::isnan(depth)) return Value();
    vm.host().attachBitmap(clip, std::move(pixels), static_cast<int>(depth), vm.toBoolean(arg(args, 3)));
    return Value();
}

Value createTextField(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(vm, self);
    double depth = depthArg(vm, args, 1);
    if (!clip || args.size() < 6 || std::isnan(depth)) return Value();
    ClipObject* made = vm.host().createTextField(clip, vm.toString(args[0]),
                                                 static_cast<int>(depth), vm.toNumber(args[2]),
                                                 vm.toNumber(args[3]), vm.toNumber(args[4]), vm.toNumber(args[5]));
    // Since version 8 the new field is returned.
    return made && vm.version() >= 8 ? Value(static_cast<Object*>(made)) : Value();
}

Value getDepth(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = clipOf(vm, self);
    return clip ? Value(vm.host().depthOf(clip)) : Value();
}

Value swapDepths(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(vm, self);
    if (!clip || args.empty() || args[0].isNullish()) return Value();
    // Text names a clip by its path, from this clip.
    ClipObject* other = args[0].isString() ? vm.resolveTarget(clip, args[0].asString()) : clipOf(args[0]);
    if (args[0].isString() && !other) return Value();
    if (other) {
        if (vm.host().parent(other) == vm.host().parent(clip)) vm.host().swapDepths(clip, vm.host().depthOf(other));
        return Value();
    }
    double depth = depthArg(vm, args, 0);
    if (!std::isnan(depth)) vm.host().swapDepths(clip, static_cast<int>(depth));
    return Value();
}

Value getSWFVersion(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = clipOf(vm, self);
    int version = clip ? vm.host().swfVersionOf(clip) : -1;
    return version > 0 ? Value(version) : Value();
}

Value getNextHighestDepth(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = clipOf(vm, self);
    return clip ? Value(vm.host().nextHighestDepth(clip)) : Value();
}

Value getInstanceAtDepth(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(vm, self);
    double depth = depthArg(vm, args, 0);
    if (!clip || std::isnan(depth)) return Value();
    ClipObject* found = vm.host().instanceAtDepth(clip, static_cast<int>(depth));
    return found ? Value(static_cast<Object*>(found)) : Value();
}

// A reference to a clip whose content was unloaded or replaced measures the
// clip now at its path.
ClipObject* liveClipOf(Vm& vm, ClipObject* clip)
{
    return clip ? vm.liveClip(clip) : nullptr;
}

Value getBounds(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = liveClipOf(vm, clipOf(vm, self));
    if (!clip) return Value();
    ClipObject* space = args.empty() ? clip : liveClipOf(vm, clipOf(args[0]));
    if (!args.empty() && !space) {
        if (args[0].isString()) space = vm.resolveTarget(clip, args[0].asString());
        if (!space) return Value();
    }
    double b[4];
    if (!vm.host().bounds(clip, space, b)) return Value();
    Object* out = vm.newObject();
    out->put("xMin", Value(b[0]));
    out->put("xMax", Value(b[1]));
    out->put("yMin", Value(b[2]));
    out->put("yMax", Value(b[3]));
    return Value(out);
}

template <bool ToGlobal>
Value convertPoint(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(vm, self);
    Object* point = arg(args, 0).asObject();
    if (!clip || !point) return Value();
    // Only a point's own numbers are converted: anything else (missing,
    // inherited, text, null) leaves the point as it was.
    Property* px = point->findOwn("x");
    Property* py = point->findOwn("y");
    if (!px || !py || px->accessor || py->accessor || !px->value.isNumber() || !py->value.isNumber())
        return Value();
    double x = px->value.asNumber();
    double y = py->value.asNumber();
    if (ToGlobal)
        vm.host().localToGlobal(clip, x, y);
    else
        vm.host().globalToLocal(clip, x, y);
    vm.setMember(Value(point), "x", Value(x));
    vm.setMember(Value(point), "y", Value(y));
    return Value();
}

Value hitTest(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(vm, self);
    if (!clip || args.empty()) return Value(false);
    if (args.size() >= 2) {
        double x = vm.toNumber(args[0]), y = vm.toNumber(args[1]);
        return Value(vm.host().hitTestPoint(clip, x, y, vm.toBoolean(arg(args, 2))));
    }
    ClipObject* other = clipOf(args[0]);
    // An empty path names no clip here, not the clip itself.
    if (!other && args[0].isString() && !args[0].asString().empty())
        other = vm.resolveTarget(clip, args[0].asString());
    if (!other) return Value(false);
    double a[4], b[4];
    if (!vm.host().bounds(clip, nullptr, a) || !vm.host().bounds(other, nullptr, b)) return Value(false);
    return Value(a[0] <= b[1] && b[0] <= a[1] && a[2] <= b[3] && b[2] <= a[3]);
}

Value startDrag(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (ClipObject* clip = clipOf(vm, self)) vm.host().startDrag(clip, vm.toBoolean(arg(args, 0)));
    return Value();
}

Value stopDrag(Vm& vm, const Value&, std::span<const Value>)
{
    vm.host().stopDrag();
    return Value();
}

// setMask(clip or text field): the clip shows only where the mask covers;
// anything else (null, undefined) takes the mask away.
Value setMask(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(vm, self);
    if (!clip) return Value();
    ClipObject* mask = clipOf(arg(args, 0));
    if (!mask && arg(args, 0).isString()) mask = vm.resolveTarget(clip, arg(args, 0).asString());
    vm.host().setMask(clip, mask);
    return Value(true);
}

// Everything there is is loaded before the first frame; only a file that
// ends before its declared size shows less loaded than its total.
template <bool Loaded>
Value bytesOfMovie(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = clipOf(vm, self);
    if (!clip) return Value();
    return Value(Loaded ? vm.host().movieBytesLoaded(clip) : vm.host().movieByteSize(clip));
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
            {"attachMovie", attachMovie},
            {"createEmptyMovieClip", createEmptyMovieClip},
            {"attachBitmap", attachBitmap},
            {"createTextField", createTextField},
            {"getDepth", getDepth},
            {"swapDepths", swapDepths},
            {"getNextHighestDepth", getNextHighestDepth},
            {"getSWFVersion", getSWFVersion},
            {"getInstanceAtDepth", getInstanceAtDepth},
            {"getBounds", getBounds},
            {"getRect", getBounds},
            {"localToGlobal", convertPoint<true>},
            {"globalToLocal", convertPoint<false>},
            {"hitTest", hitTest},
            {"startDrag", startDrag},
            {"stopDrag", stopDrag},
            {"setMask", setMask},
            {"getBytesLoaded", bytesOfMovie<true>},
            {"getBytesTotal", bytesOfMovie<false>},
            // A clip acting as a button reacts, with the hand pointer, unless told otherwise.
            {"enabled", nullptr, Value(true)},
            {"useHandCursor", nullptr, Value(true)},
        });
    installDrawingMethods(vm, proto);
    // Methods that came with version 6 stay on the prototype, where ASnative
    // and hasOwnProperty still find them, but version 5 scripts cannot name them.
    static constexpr const char* kSinceVersion6[] = {
        "getDepth", "createEmptyMovieClip", "createTextField", "setMask", "getInstanceAtDepth",
        "getNextHighestDepth", "getRect", "getTextSnapshot", "attachAudio", "attachVideo", "attachBitmap",
        "lineStyle", "lineGradientStyle", "beginFill", "beginGradientFill", "beginBitmapFill", "endFill",
        "moveTo", "lineTo", "curveTo", "clear",
    };
    for (const char* name : kSinceVersion6)
        if (Property* p = proto->findOwnAnyVersion(name)) p->flags |= PropFlag::Version6;
    vm.global()->put("MovieClip", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
