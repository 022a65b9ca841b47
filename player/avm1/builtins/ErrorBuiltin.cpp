#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// new Error(message): the message is kept on the instance only when given;
// otherwise the prototype's "Error" shows through. Called as a plain
// function, Error makes nothing.
Value errorCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* target = vm.constructing() ? self.asObject() : nullptr;
    if (!target) return Value();
    if (!args.empty()) vm.setMember(Value(target), "message", args[0]);
    return Value(target);
}

// The message comes back as it was stored, objects included.
Value errorToString(Vm& vm, const Value& self, std::span<const Value>)
{
    return vm.getMember(self, "message");
}

}  // namespace

void installError(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(errorCall, nullptr, proto);
    defineProperties(vm, proto, {{"toString", errorToString},
                                 {"message", nullptr, Value("Error")},
                                 {"name", nullptr, Value("Error")}});
    vm.global()->put("Error", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
