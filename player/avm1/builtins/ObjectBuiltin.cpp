#include <algorithm>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// The global class that wraps a primitive of v's type, if v is one.
const char* wrapperClass(const Value& v)
{
    switch (v.type()) {
    case ValueType::Boolean: return "Boolean";
    case ValueType::Number: return "Number";
    case ValueType::String: return "String";
    default: return nullptr;
    }
}

Value objectCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value v = arg(args, 0);
    // A primitive is wrapped by whatever its global class is now, so a
    // script's replacement prototype (or class) is what the wrapper gets.
    if (const char* name = wrapperClass(v)) {
        Value made = vm.construct(vm.getMember(Value(vm.global()), name), std::span<const Value>(&v, 1));
        if (made.isObject()) return made;
    }
    if (Object* o = vm.toObject(v)) return Value(o);
    if (vm.constructing()) return self;
    return Value(vm.newObject());
}

Value toString(Vm&, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    if (o && o->kind() == ObjectKind::Function) return Value("[type Function]");
    return Value("[object Object]");
}

Value valueOf(Vm&, const Value& self, std::span<const Value>)
{
    return self;
}

Value hasOwnProperty(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || args.empty()) return Value(false);
    std::string name = vm.toString(args[0]);
    if (o->kind() == ObjectKind::Array && name == "length") return Value(true);
    // Every object's own link to its prototype counts; an empty name never does.
    if (name == "__proto__") return Value(o->proto() != nullptr || !o->protoValue.isUndefined());
    if (name.empty()) return Value(false);
    // A property kept from older movies still belongs to the object: it
    // is only unreadable to them.
    return Value(o->findOwnAnyVersion(name) != nullptr);
}

Value isPropertyEnumerable(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || args.empty()) return Value(false);
    Property* p = o->findOwn(vm.toString(args[0]));
    return Value(p && !(p->flags & PropFlag::DontEnum));
}

Value isPrototypeOf(Vm&, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    Object* other = arg(args, 0).asObject();
    if (!o || !other) return Value(false);
    int depth = 0;
    for (Object* p = other->proto(); p && depth < 256; p = p->proto(), ++depth)
        if (p == o) return Value(true);
    return Value(false);
}

bool isFunction(const Value& v)
{
    return v.asObject() && v.asObject()->kind() == ObjectKind::Function;
}

Value addProperty(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || args.size() < 2) return Value(false);
    std::string name = vm.toString(args[0]);
    if (name.empty() || !isFunction(args[1])) return Value(false);
    Value setter = arg(args, 2);
    if (!isFunction(setter) && !setter.isNull()) return Value(false);
    Property* existing = o->findOwn(name);
    std::uint32_t flags = existing ? existing->flags : 0;
    o->putAccessor(name, args[1].asObject(), setter.asObject(), flags);
    return Value(true);
}

std::string watchKey(Vm& vm, const std::string& name)
{
    std::string k = name;
    if (!vm.heap().caseSensitive())
        for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

Value watch(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || args.size() < 2 || !isFunction(args[1])) return Value(false);
    if (!o->watchers) o->watchers = std::make_unique<std::unordered_map<std::string, Object::Watcher>>();
    (*o->watchers)[watchKey(vm, vm.toString(args[0]))] = Object::Watcher{args[1].asObject(), arg(args, 2)};
    return Value(true);
}

Value unwatch(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || !o->watchers || args.empty()) return Value(false);
    return Value(o->watchers->erase(watchKey(vm, vm.toString(args[0]))) > 0);
}

Value registerClass(Vm&, const Value&, std::span<const Value>)
{
    return Value(true);
}

}  // namespace

void installObject(Vm& vm)
{
    Object* proto = vm.protos.object;
    FunctionObject* ctor = vm.newClass(objectCall, nullptr, proto);
    defineProperties(vm, proto,
        {
            // Movies must clear its flags before they can delete it.
            {"toString", toString, Value(), PropFlag::DontEnum | PropFlag::DontDelete},
            {"toLocaleString", toString},
            {"valueOf", valueOf},
            {"hasOwnProperty", hasOwnProperty},
            {"isPropertyEnumerable", isPropertyEnumerable},
            {"isPrototypeOf", isPrototypeOf},
            {"addProperty", addProperty},
            {"watch", watch},
            {"unwatch", unwatch},
        });
    // Methods that older movies never saw stay hidden from them.
    for (const char* n : {"hasOwnProperty", "isPropertyEnumerable", "isPrototypeOf", "addProperty", "watch",
             "unwatch"})
        if (Property* p = proto->findOwn(n)) p->flags |= PropFlag::Version6;
    defineProperties(vm, ctor, {{"registerClass", registerClass, Value(), PropFlag::DontEnum | PropFlag::ReadOnly}});
    // The root prototype cannot be replaced.
    if (Property* p = ctor->findOwn("prototype")) p->flags |= PropFlag::ReadOnly;
    vm.global()->put("Object", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
