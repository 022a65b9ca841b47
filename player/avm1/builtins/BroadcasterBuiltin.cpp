#include <algorithm>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// The listener list is whatever _listeners holds: scripts may replace it
// or its push and splice, and the player works through those.
Object* listenersOf(Vm& vm, const Value& self)
{
    return vm.getMember(self, "_listeners").asObject();
}

std::uint32_t lengthOf(Vm& vm, Object* list)
{
    double n = vm.toInteger(vm.getMember(Value(list), "length"));
    return n > 0 ? static_cast<std::uint32_t>(std::min(n, 65536.0)) : 0;
}

Value removeListener(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* list = listenersOf(vm, self);
    if (!list) return Value(false);
    Value target = arg(args, 0);
    Value lv(list);
    std::uint32_t length = lengthOf(vm, list);
    for (std::uint32_t i = 0; i < length; ++i) {
        // Loose equality, as the player compares: removing undefined takes a null out.
        if (vm.looseEquals(vm.getMember(lv, std::to_string(i)), target)) {
            Value spliceArgs[] = {Value(static_cast<double>(i)), Value(1.0)};
            vm.callMethod(lv, "splice", spliceArgs);
            return Value(true);
        }
    }
    return Value(false);
}

// Goes through the object's own removeListener first, so a listener is
// never held twice; succeeds even where there is no list to add to.
Value addListener(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value listener[] = {arg(args, 0)};
    vm.callMethod(self, "removeListener", listener);
    if (Object* list = listenersOf(vm, self)) vm.callMethod(Value(list), "push", listener);
    return Value(true);
}

Value broadcastMessage(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* list = listenersOf(vm, self);
    if (!list || args.empty()) return Value();
    std::string name = vm.toString(args[0]);
    // Listeners may remove themselves while being told; work on a copy.
    std::vector<Value> targets;
    Value lv(list);
    std::uint32_t length = lengthOf(vm, list);
    for (std::uint32_t i = 0; i < length; ++i) targets.push_back(vm.getMember(lv, std::to_string(i)));
    // An empty message calls each listener itself, as a method call with no name does.
    for (const Value& t : targets) {
        if (name.empty())
            vm.call(t, Value(), args.subspan(1));
        else
            vm.callMethod(t, name, args.subspan(1));
    }
    // Nobody to tell answers nothing at all.
    return targets.empty() ? Value() : Value(true);
}

Value initialize(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* target = arg(args, 0).asObject();
    // A reference to a removed clip stands for whatever clip now has its path.
    if (target && target->kind() == ObjectKind::Clip) target = vm.liveClip(static_cast<ClipObject*>(target));
    if (!target) return Value();
    for (const char* n : {"addListener", "removeListener", "broadcastMessage"})
        target->put(n, vm.getMember(self, n), PropFlag::DontEnum);
    target->put("_listeners", Value(static_cast<Object*>(vm.newArray())), PropFlag::DontEnum);
    return Value();
}

}  // namespace

void installBroadcaster(Vm& vm)
{
    // A constructor too: `new AsBroadcaster()` makes a plain object.
    Object* b = vm.newClass([](Vm&, const Value&, std::span<const Value>) { return Value(); }, nullptr, vm.newObject());
    defineProperties(vm, b,
        {
            {"initialize", initialize},
            {"addListener", addListener},
            {"removeListener", removeListener},
            {"broadcastMessage", broadcastMessage},
        });
    vm.global()->put("AsBroadcaster", Value(b), PropFlag::DontEnum);
}

}  // namespace player::avm1
