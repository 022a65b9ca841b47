// Microphone on a saver: get() answers the default device, which stays
// muted because nobody is there to allow it.
#include <utility>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/MediaDevice.h"

namespace player::avm1 {

namespace {

enum Field : std::size_t {
    ActivityLevel, Gain, Index, Muted, Name, Rate, SilenceLevel, SilenceTimeout, UseEchoSuppression, kFields
};
using Microphone = MediaDevice<kFields>;

// The settings appear on the prototype once a device has been asked for.
template <std::size_t... I>
void addReaders(Vm& vm, Object* proto, std::index_sequence<I...>)
{
    static const char* const names[] = {"activityLevel", "gain", "index", "muted", "name", "rate", "silenceLevel",
                                        "silenceTimeout", "useEchoSuppression"};
    (defineAccessor(vm, proto, names[I], readDeviceField<kFields, I>, nullptr), ...);
}

Value get(Vm& vm, const Value& self, std::span<const Value>)
{
    auto* holder = nativeOf<DeviceHolder>(self);
    if (!holder) return Value::null();
    if (holder->device) return Value(holder->device);
    Object* proto = vm.getMember(self, "prototype").asObject();
    if (proto && !proto->findOwn("gain")) addReaders(vm, proto, std::make_index_sequence<kFields>());
    auto mic = std::make_unique<Microphone>();
    mic->fields = {Value(-1), Value(50), Value(0), Value(true), Value("Default"), Value(8), Value(10), Value(2000),
                   Value(0)};
    Object* device = vm.heap().make<Object>(proto);
    device->nativeState = std::move(mic);
    holder->device = device;
    return Value(device);
}

Value setGain(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (auto* m = nativeOf<Microphone>(self); m && !args.empty()) m->fields[Gain] = Value(clampLevel(vm.toNumber(args[0])));
    return Value();
}

Value setRate(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (auto* m = nativeOf<Microphone>(self); m && !args.empty()) m->fields[Rate] = Value(vm.toNumber(args[0]));
    return Value();
}

Value setSilenceLevel(Vm& vm, const Value& self, std::span<const Value> args)
{
    auto* m = nativeOf<Microphone>(self);
    if (!m || args.empty()) return Value();
    m->fields[SilenceLevel] = Value(clampLevel(vm.toNumber(args[0])));
    if (args.size() > 1) m->fields[SilenceTimeout] = Value(vm.toNumber(args[1]));
    return Value();
}

// Read back as a number, 1 or 0.
Value setUseEchoSuppression(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (auto* m = nativeOf<Microphone>(self); m && !args.empty())
        m->fields[UseEchoSuppression] = Value(vm.toBoolean(args[0]) ? 1 : 0);
    return Value();
}

}  // namespace

void installMicrophone(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(nothingNative, nullptr, proto);
    ctor->nativeState = std::make_unique<DeviceHolder>();
    defineProperties(vm, proto,
        {
            {"setGain", setGain},
            {"setRate", setRate},
            {"setSilenceLevel", setSilenceLevel},
            {"setUseEchoSuppression", setUseEchoSuppression},
        });
    defineProperties(vm, ctor, {{"get", get}, {"names", nullptr, Value(static_cast<Object*>(vm.newArray()))}});
    vm.global()->put("Microphone", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
