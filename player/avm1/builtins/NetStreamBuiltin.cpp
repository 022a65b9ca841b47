#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// A stream over an open connection gives the class its status properties:
// they appear on the prototype the instance was made from, not before.
Value streamCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || !vm.constructing() || !isOpenConnection(arg(args, 0))) return Value();
    if (Object* proto = o->proto()) {
        // No media ever plays, so each reads as undefined.
        for (const char* name : {"currentFps", "bufferLength", "bufferTime", "liveDelay", "time", "bytesLoaded",
                                 "bytesTotal"})
            if (!proto->findOwn(name)) defineAccessor(vm, proto, name, nothingNative, nullptr);
    }
    return Value();
}

}  // namespace

void installNetStream(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(streamCall, nullptr, proto);
    for (const char* m : {"play", "pause", "seek", "close", "setBufferTime", "attachAudio", "attachVideo", "publish",
                          "send", "receiveAudio", "receiveVideo"})
        proto->put(m, Value(static_cast<Object*>(vm.newNative(nothingNative))), PropFlag::DontEnum);
    vm.global()->put("NetStream", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
