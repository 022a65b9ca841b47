#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

Value isDown(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.empty()) return Value();
    return Value(vm.host().keyIsDown(vm.toInt32(args[0])));
}

Value isToggled(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.empty()) return Value();
    return Value(vm.host().keyIsToggled(vm.toInt32(args[0])));
}

Value getCode(Vm& vm, const Value&, std::span<const Value>)
{
    return Value(vm.host().lastKeyCode());
}

Value getAscii(Vm& vm, const Value&, std::span<const Value>)
{
    return Value(vm.host().lastKeyAscii());
}

}  // namespace

void installKey(Vm& vm)
{
    Object* key = vm.newObject();
    initializeBroadcaster(vm, key);
    constexpr std::uint32_t constant = PropFlag::DontEnum | PropFlag::DontDelete | PropFlag::ReadOnly;
    defineProperties(vm, key,
        {
            {"isDown", isDown},
            {"isToggled", isToggled},
            {"getCode", getCode},
            {"getAscii", getAscii},
            {"ALT", nullptr, Value(18), constant},
            {"BACKSPACE", nullptr, Value(8), constant},
            {"CAPSLOCK", nullptr, Value(20), constant},
            {"CONTROL", nullptr, Value(17), constant},
            {"DELETEKEY", nullptr, Value(46), constant},
            {"DOWN", nullptr, Value(40), constant},
            {"END", nullptr, Value(35), constant},
            {"ENTER", nullptr, Value(13), constant},
            {"ESCAPE", nullptr, Value(27), constant},
            {"HOME", nullptr, Value(36), constant},
            {"INSERT", nullptr, Value(45), constant},
            {"LEFT", nullptr, Value(37), constant},
            {"PGDN", nullptr, Value(34), constant},
            {"PGUP", nullptr, Value(33), constant},
            {"RIGHT", nullptr, Value(39), constant},
            {"SHIFT", nullptr, Value(16), constant},
            {"SPACE", nullptr, Value(32), constant},
            {"TAB", nullptr, Value(9), constant},
            {"UP", nullptr, Value(38), constant},
        });
    vm.global()->put("Key", Value(key), PropFlag::DontEnum);
}

}  // namespace player::avm1
