#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// This player reaches no media server; only the local "connection" that
// connect(null) makes (for playing files by URL) can be opened.
struct ConnectionState : NativeData {
    bool connected = false;
};

Value connectionCall(Vm& vm, const Value& self, std::span<const Value>)
{
    if (Object* o = self.asObject(); o && vm.constructing()) o->nativeState = std::make_unique<ConnectionState>();
    return Value();
}

Value connect(Vm&, const Value& self, std::span<const Value> args)
{
    ConnectionState* s = nativeOf<ConnectionState>(self);
    if (!s) return Value();
    s->connected = arg(args, 0).isNull();
    return Value(s->connected);
}

Value close(Vm&, const Value& self, std::span<const Value>)
{
    if (ConnectionState* s = nativeOf<ConnectionState>(self)) s->connected = false;
    return Value();
}

}  // namespace

bool isOpenConnection(const Value& v)
{
    ConnectionState* s = nativeOf<ConnectionState>(v);
    return s && s->connected;
}

void installNetConnection(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(connectionCall, nullptr, proto);
    defineProperties(vm, proto,
        {
            {"connect", connect},
            {"close", close},
            {"call", nothingNative},
            {"addHeader", nothingNative},
        });
    vm.global()->put("NetConnection", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum | PropFlag::Version6);
}

}  // namespace player::avm1
