#include <map>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// Shared objects live in memory for the run: the same name (and path)
// gives the same object back, nothing reaches the disk.
struct SharedObjects : NativeData {
    std::map<std::string, Object*> byName;
    void trace(Marker& marker) override
    {
        for (auto& [name, o] : byName) marker.mark(o);
    }
};

Value sharedObjectCall(Vm&, const Value&, std::span<const Value>)
{
    return Value();
}

Value getLocal(Vm& vm, const Value& self, std::span<const Value> args)
{
    SharedObjects* all = nativeOf<SharedObjects>(self);
    if (!all || args.empty()) return Value::null();
    std::string name = vm.toString(args[0]);
    // Names with characters a file name could misuse are refused.
    if (name.empty() || name.find_first_of("~%&\\;:\"',<>?# ") != std::string::npos) return Value::null();
    std::string key = vm.toString(arg(args, 1)) + "\n" + name;
    if (auto it = all->byName.find(key); it != all->byName.end()) return Value(it->second);
    Object* proto = vm.getMember(self, "prototype").asObject();
    Object* so = vm.heap().make<Object>(proto);
    so->put("data", Value(vm.newObject()), PropFlag::DontEnum | PropFlag::DontDelete);
    all->byName[key] = so;
    return Value(so);
}

Value flush(Vm&, const Value&, std::span<const Value>)
{
    return Value(true);
}

Value clear(Vm& vm, const Value& self, std::span<const Value>)
{
    if (Object* o = self.asObject()) o->put("data", Value(vm.newObject()), PropFlag::DontEnum | PropFlag::DontDelete);
    return Value();
}

// Roughly what the stored form would take: the text of the names and values.
Value getSize(Vm& vm, const Value& self, std::span<const Value>)
{
    Value data = vm.getMember(self, "data");
    Object* d = data.asObject();
    if (!d) return Value(0);
    double size = 0;
    for (const std::string& n : vm.enumerate(d)) size += static_cast<double>(n.size() + vm.toString(vm.getMember(data, n)).size());
    return Value(size);
}

}  // namespace

void installSharedObject(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(sharedObjectCall, nullptr, proto);
    ctor->nativeState = std::make_unique<SharedObjects>();
    defineProperties(vm, ctor, {{"getLocal", getLocal}});
    defineProperties(vm, proto,
        {
            {"flush", flush},
            {"clear", clear},
            {"getSize", getSize},
            {"close", nothingNative},
            {"connect", nothingNative},
            {"send", nothingNative},
            {"setFps", nothingNative},
        });
    vm.global()->put("SharedObject", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
