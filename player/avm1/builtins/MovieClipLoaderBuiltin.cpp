#include <cmath>

#include "player/avm1/ArrayObject.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// A loader is its own first listener; the listener methods are the
// class's, the list the loader's own.
Value loaderCall(Vm& vm, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    if (!o || !vm.constructing()) return Value();
    ArrayObject* listeners = vm.newArray();
    vm.arrayPush(listeners, self);
    o->put("_listeners", Value(static_cast<Object*>(listeners)), PropFlag::DontEnum);
    return Value();
}

// A clip, a path to one, or a level number. Levels count even when empty
// (the load would create them); `valid` says whether the target could be named.
ClipObject* resolve(Vm& vm, const Value& target, bool& valid)
{
    valid = false;
    if (Object* o = target.asObject()) {
        if (o->kind() != ObjectKind::Clip) return nullptr;
        valid = true;
        return static_cast<ClipObject*>(o);
    }
    if (target.isNumber()) {
        double n = target.asNumber();
        if (!std::isfinite(n) || n < 0) return nullptr;
        valid = true;
        return vm.host().level(static_cast<int>(n));
    }
    if (target.isString()) {
        ClipObject* base = vm.currentTarget() ? vm.currentTarget() : vm.host().level(0);
        ClipObject* clip = base ? vm.resolveTarget(base, target.asString()) : nullptr;
        valid = clip != nullptr;
        return clip;
    }
    return nullptr;
}

// The file arrives the next frame; the loader (a broadcaster) tells its
// listeners how it went.
Value loadClip(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (args.size() < 2) return Value();
    if (!args[0].isString()) return Value(false);
    bool valid = false;
    ClipObject* clip = resolve(vm, args[1], valid);
    if (!valid) return Value(false);
    int level = -1;
    if (!clip && args[1].isNumber()) level = static_cast<int>(args[1].asNumber());
    if (!clip && level < 0) return Value(false);
    if (vm.host().loadMovie(clip, level, args[0].asString(), self.asObject())) return Value(true);
    // A host that loads nothing fails the load as a missing file would, a
    // frame later.
    Value target = clip ? Value(static_cast<Object*>(clip)) : args[1];
    vm.defer(self, "broadcastMessage", {Value("onLoadError"), target, Value("URLNotFound"), Value(0)});
    return Value(true);
}

Value unloadClip(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.empty()) return Value();
    bool valid = false;
    ClipObject* clip = resolve(vm, args[0], valid);
    if (!valid) return Value(false);
    int level = -1;
    if (!clip && args[0].isNumber()) level = static_cast<int>(args[0].asNumber());
    if (!clip && level < 0) return Value(false);
    return Value(vm.host().loadMovie(clip, level, "", nullptr));
}

Value getProgress(Vm& vm, const Value&, std::span<const Value> args)
{
    Value target = arg(args, 0);
    if (!target.isString() && !target.isNumber() && !(target.asObject() && target.asObject()->kind() == ObjectKind::Clip))
        return Value();
    bool valid = false;
    ClipObject* clip = resolve(vm, target, valid);
    // A reference kept from before the load names the clip now at its path.
    if (clip) clip = vm.liveClip(clip);
    // The answer is a bare record, with no prototype behind it.
    Object* out = vm.heap().make<Object>(nullptr);
    Value loaded, total;
    // Progress counts the file as it travels, packed: unlike the clip's
    // getBytesTotal, which gives the size the movie declares.
    if (clip) loaded = total = Value(vm.host().movieFileSize(clip));
    out->put("bytesLoaded", loaded);
    out->put("bytesTotal", total);
    return Value(out);
}

}  // namespace

void installMovieClipLoader(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(loaderCall, nullptr, proto);
    defineProperties(vm, proto,
        {
            {"loadClip", loadClip},
            {"unloadClip", unloadClip},
            {"getProgress", getProgress},
        });
    Value broadcaster = vm.getMember(Value(vm.global()), "AsBroadcaster");
    for (const char* name : {"addListener", "removeListener", "broadcastMessage"})
        proto->put(name, vm.getMember(broadcaster, name), PropFlag::DontEnum);
    vm.global()->put("MovieClipLoader", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
