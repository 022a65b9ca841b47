#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

Value functionCall(Vm& vm, const Value&, std::span<const Value> args)
{
    // Version 5 movies cannot make instances of Function.
    if (vm.constructing() && vm.version() < 6) {
        vm.refuseConstruction();
        return Value();
    }
    // Function() alone makes an object with no prototype at all.
    if (args.empty() && !vm.constructing()) return Value(vm.heap().make<Object>(nullptr));
    return arg(args, 0);
}

Value call(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value thisArg = arg(args, 0);
    std::span<const Value> rest = args.empty() ? args : args.subspan(1);
    return vm.call(self, thisArg, rest);
}

Value apply(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value thisArg = arg(args, 0);
    std::vector<Value> list;
    if (Object* a = arg(args, 1).asObject()) {
        double n = vm.toNumber(vm.getMember(Value(a), "length"));
        // An "array" claiming billions of elements is not worth a call.
        std::size_t count = n > 0 ? static_cast<std::size_t>(std::min(n, 65536.0)) : 0;
        for (std::size_t i = 0; i < count; ++i) list.push_back(vm.getMember(Value(a), std::to_string(i)));
    }
    return vm.call(self, thisArg, list);
}

}  // namespace

void installFunction(Vm& vm)
{
    Object* proto = vm.protos.function;
    FunctionObject* ctor = vm.newClass(functionCall, nullptr, proto);
    defineProperties(vm, proto, {{"call", call}, {"apply", apply}});
    vm.global()->put("Function", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
    // Object and Function were made before Function.prototype named its class.
    vm.linkToFunctionClass(ctor);
    if (Object* object = vm.getMember(Value(vm.global()), "Object").asObject()) vm.linkToFunctionClass(object);
}

}  // namespace player::avm1
