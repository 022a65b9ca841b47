#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

ArrayObject* listenersOf(Vm& vm, const Value& self)
{
    Object* l = vm.getMember(self, "_listeners").asObject();
    return l && l->kind() == ObjectKind::Array ? static_cast<ArrayObject*>(l) : nullptr;
}

Value removeListener(Vm& vm, const Value& self, std::span<const Value> args)
{
    ArrayObject* list = listenersOf(vm, self);
    if (!list) return Value(false);
    Value target = arg(args, 0);
    Value lv(static_cast<Object*>(list));
    for (std::uint32_t i = 0; i < list->length; ++i) {
        // Loose equality, as the player compares: removing undefined takes a null out.
        if (vm.looseEquals(vm.getMember(lv, std::to_string(i)), target)) {
            Value spliceArgs[] = {Value(static_cast<double>(i)), Value(1.0)};
            vm.callMethod(lv, "splice", spliceArgs);
            return Value(true);
        }
    }
    return Value(false);
}

Value addListener(Vm& vm, const Value& self, std::span<const Value> args)
{
    ArrayObject* list = listenersOf(vm, self);
    if (!list) return Value(false);
    removeListener(vm, self, args);
    vm.arrayPush(list, arg(args, 0));
    return Value(true);
}

Value broadcastMessage(Vm& vm, const Value& self, std::span<const Value> args)
{
    ArrayObject* list = listenersOf(vm, self);
    if (!list || args.empty()) return Value();
    std::string name = vm.toString(args[0]);
    // Listeners may remove themselves while being told; work on a copy.
    std::vector<Value> targets;
    Value lv(static_cast<Object*>(list));
    for (std::uint32_t i = 0; i < list->length && i < 65536; ++i) targets.push_back(vm.getMember(lv, std::to_string(i)));
    // An empty message calls each listener itself, as a method call with no name does.
    for (const Value& t : targets) {
        if (name.empty())
            vm.call(t, Value(), args.subspan(1));
        else
            vm.callMethod(t, name, args.subspan(1));
    }
    return Value(!targets.empty());
}

Value initialize(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* target = arg(args, 0).asObject();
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
