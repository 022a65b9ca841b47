// LocalConnection between the movies of this player. Nothing leaves the
// process: a message reaches a connection another script of the same
// player opened, a frame later, and the sender hears through onStatus
// whether anyone was listening.
#include <algorithm>
#include <cctype>
#include <map>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/WireCopy.h"

namespace player::avm1 {

namespace {

// A movie played from a file belongs to this domain.
constexpr const char* kDomain = "localhost";
// Messages carry at most this many arguments, as a bound on movie data.
constexpr std::size_t kMaxArguments = 256;

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The open connections by full name, kept on the class's prototype.
struct Registry : NativeData {
    std::map<std::string, Object*> open;
    Object* deliver = nullptr;
    void trace(Marker& marker) override
    {
        for (auto& [name, o] : open) marker.mark(o);
        marker.mark(deliver);
    }
};

// One connection: where its registry is and the name it listens on.
struct Connection : NativeData {
    Object* registryHolder = nullptr;
    std::string name;
    void trace(Marker& marker) override { marker.mark(registryHolder); }
};

Registry* registryOf(Connection* c)
{
    return c && c->registryHolder ? dynamic_cast<Registry*>(c->registryHolder->nativeState.get()) : nullptr;
}

// Names not starting with "_" are private to the domain they come from.
std::string fullName(const std::string& name)
{
    if (name.front() == '_' || name.find(':') != std::string::npos) return lower(name);
    return lower(std::string(kDomain) + ":" + name);
}

Value construct(Vm& vm, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    if (!o || !vm.constructing()) return Value();
    auto c = std::make_unique<Connection>();
    for (Object* p = o->proto(); p && !c->registryHolder; p = p->proto())
        if (dynamic_cast<Registry*>(p->nativeState.get())) c->registryHolder = p;
    o->nativeState = std::move(c);
    return Value();
}

// A name is taken once, by one connection; a name with a domain in it is
// for sending only.
Value connect(Vm&, const Value& self, std::span<const Value> args)
{
    auto* c = nativeOf<Connection>(self);
    Registry* registry = registryOf(c);
    Value name = arg(args, 0);
    if (!registry || !name.isString() || name.asString().empty() || !c->name.empty()) return Value(false);
    if (name.asString().find(':') != std::string::npos) return Value(false);
    std::string full = fullName(name.asString());
    if (registry->open.count(full)) return Value(false);
    registry->open[full] = self.asObject();
    c->name = full;
    return Value(true);
}

Value close(Vm&, const Value& self, std::span<const Value>)
{
    auto* c = nativeOf<Connection>(self);
    if (Registry* registry = registryOf(c); registry && !c->name.empty()) {
        registry->open.erase(c->name);
        c->name.clear();
    }
    return Value();
}

Value domain(Vm&, const Value&, std::span<const Value>)
{
    return Value(kDomain);
}

// Methods of the connection itself cannot be called from afar.
bool reservedMethod(const std::string& method)
{
    static const char* const kReserved[] = {"send", "connect", "close", "domain", "onstatus", "allowdomain",
                                            "allowinsecuredomain"};
    std::string name = lower(method);
    return std::any_of(std::begin(kReserved), std::end(kReserved), [&](const char* r) { return name == r; });
}

Value send(Vm& vm, const Value& self, std::span<const Value> args)
{
    Registry* registry = registryOf(nativeOf<Connection>(self));
    if (!registry || args.size() < 2 || !args[0].isString() || !args[1].isString()) return Value(false);
    const std::string& name = args[0].asString();
    const std::string& method = args[1].asString();
    if (name.empty() || method.empty() || reservedMethod(method)) return Value(false);
    // The arguments travel as copies taken now: what the sender changes
    // afterwards does not arrive.
    std::vector<Value> message{self, Value(fullName(name)), args[1]};
    for (std::size_t i = 2; i < args.size() && i < kMaxArguments; ++i) message.push_back(wireCopy(vm, args[i]));
    vm.defer(Value(registry->deliver), "call", std::move(message));
    return Value(true);
}

// Runs a frame after send(), as the sender: (name, method, arguments...).
Value deliver(Vm& vm, const Value& self, std::span<const Value> args)
{
    Registry* registry = registryOf(nativeOf<Connection>(self));
    if (!registry || args.size() < 2) return Value();
    auto it = registry->open.find(vm.toString(args[0]));
    Object* status = vm.newObject();
    status->put("level", Value(it != registry->open.end() ? "status" : "error"));
    if (it != registry->open.end()) vm.callMethod(Value(it->second), vm.toString(args[1]), args.subspan(2));
    Value info[] = {Value(status)};
    vm.callMethod(self, "onStatus", info);
    return Value();
}

}  // namespace

void installLocalConnection(Vm& vm)
{
    Object* proto = vm.newObject();
    auto registry = std::make_unique<Registry>();
    registry->deliver = vm.newNative(deliver);
    proto->nativeState = std::move(registry);
    FunctionObject* ctor = vm.newClass(construct, nullptr, proto);
    defineProperties(vm, proto, {{"connect", connect}, {"send", send}, {"close", close}, {"domain", domain}});
    vm.global()->put("LocalConnection", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
