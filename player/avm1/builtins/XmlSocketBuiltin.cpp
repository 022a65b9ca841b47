#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// A screensaver opens no sockets: every connection attempt fails at once.
Value connect(Vm&, const Value&, std::span<const Value>)
{
    return Value(false);
}

// The default handler of received text: parse it and hand the document to onXML.
Value onData(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value text[] = {arg(args, 0)};
    Value doc = vm.construct(vm.getMember(Value(vm.global()), "XML"), text);
    Value handlerArgs[] = {doc};
    vm.callMethod(self, "onXML", handlerArgs);
    return Value();
}

}  // namespace

void installXmlSocket(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(nothingNative, nullptr, proto);
    defineProperties(vm, proto,
        {
            {"connect", connect},
            {"send", nothingNative},
            {"close", nothingNative},
            {"onData", onData},
        });
    vm.global()->put("XMLSocket", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
