// Camera on a saver: get() answers the default device, which stays muted
// because nobody is there to allow it, so it never takes on a picture size.
#include <utility>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/MediaDevice.h"

namespace player::avm1 {

namespace {

enum Field : std::size_t {
    ActivityLevel, Bandwidth, CurrentFps, Fps, Height, Index, MotionLevel, MotionTimeout, Muted, Name, Quality,
    Width, kFields
};
using Camera = MediaDevice<kFields>;

template <std::size_t... I>
void addReaders(Vm& vm, Object* proto, std::index_sequence<I...>)
{
    static const char* const names[] = {"activityLevel", "bandwidth", "currentFps", "fps", "height", "index",
                                        "motionLevel", "motionTimeout", "muted", "name", "quality", "width"};
    (defineAccessor(vm, proto, names[I], readDeviceField<kFields, I>, nullptr), ...);
}

// The settings appear on the prototype once a device has been asked for.
Value get(Vm& vm, const Value& self, std::span<const Value>)
{
    auto* holder = nativeOf<DeviceHolder>(self);
    if (!holder) return Value::null();
    if (holder->device) return Value(holder->device);
    Object* proto = vm.getMember(self, "prototype").asObject();
    if (proto && !proto->findOwn("bandwidth")) addReaders(vm, proto, std::make_index_sequence<kFields>());
    auto camera = std::make_unique<Camera>();
    camera->fields = {Value(-1), Value(16384), Value(-1), Value(-1),   Value(-1),        Value("0"),
                      Value(50), Value(2000),  Value(true), Value("Default"), Value(0), Value(-1)};
    Object* device = vm.heap().make<Object>(proto);
    device->nativeState = std::move(camera);
    holder->device = device;
    return Value(device);
}

Value setMotionLevel(Vm& vm, const Value& self, std::span<const Value> args)
{
    auto* c = nativeOf<Camera>(self);
    if (!c || args.empty()) return Value();
    c->fields[MotionLevel] = Value(clampLevel(vm.toNumber(args[0])));
    if (args.size() > 1) c->fields[MotionTimeout] = Value(vm.toNumber(args[1]));
    return Value();
}

Value setQuality(Vm& vm, const Value& self, std::span<const Value> args)
{
    auto* c = nativeOf<Camera>(self);
    if (!c || args.empty()) return Value();
    c->fields[Bandwidth] = Value(vm.toNumber(args[0]));
    if (args.size() > 1) c->fields[Quality] = Value(clampLevel(vm.toNumber(args[1])));
    return Value();
}

}  // namespace

void installCamera(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(nothingNative, nullptr, proto);
    ctor->nativeState = std::make_unique<DeviceHolder>();
    // A muted camera keeps no picture size, cursor or loopback setting.
    defineProperties(vm, proto,
        {
            {"setMode", nothingNative},
            {"setMotionLevel", setMotionLevel},
            {"setQuality", setQuality},
            {"setCursor", nothingNative},
            {"setKeyFrameInterval", nothingNative},
            {"setLoopback", nothingNative},
        });
    defineProperties(vm, ctor, {{"get", get}, {"names", nullptr, Value(static_cast<Object*>(vm.newArray()))}});
    vm.global()->put("Camera", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
