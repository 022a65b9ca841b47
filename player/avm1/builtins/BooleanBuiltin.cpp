#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

Value booleanCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    bool b = !args.empty() && vm.toBoolean(args[0]);
    if (vm.constructing()) {
        if (Object* o = self.asObject()) o->primitive = Value(b);
        return self;
    }
    return args.empty() ? Value() : Value(b);
}

Value valueOf(Vm&, const Value& self, std::span<const Value>)
{
    if (self.isBool()) return self;
    Object* o = self.asObject();
    return o && o->primitive.isBool() ? o->primitive : Value();
}

Value toString(Vm& vm, const Value& self, std::span<const Value>)
{
    Value v = valueOf(vm, self, {});
    if (!v.isBool()) return Value("[object Object]");
    return Value(v.asBool() ? "true" : "false");
}

}  // namespace

void installBoolean(Vm& vm)
{
    Object* proto = vm.heap().make<Object>(vm.protos.object, ObjectKind::Boolean);
    proto->primitive = Value(false);
    vm.protos.boolean = proto;
    FunctionObject* ctor = vm.newClass(booleanCall, nullptr, proto);
    defineProperties(vm, proto, {{"toString", toString}, {"valueOf", valueOf}});
    vm.global()->put("Boolean", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
