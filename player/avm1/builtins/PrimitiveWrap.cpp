#include "player/avm1/builtins/PrimitiveWrap.h"

#include "player/avm1/Vm.h"

namespace player::avm1 {

namespace {

struct PrimitiveClass {
    const char* name;
    Object* Vm::Protos::*proto;
};

std::optional<PrimitiveClass> classOf(const Value& v)
{
    switch (v.type()) {
    case ValueType::String: return PrimitiveClass{"String", &Vm::Protos::string};
    case ValueType::Number: return PrimitiveClass{"Number", &Vm::Protos::number};
    case ValueType::Boolean: return PrimitiveClass{"Boolean", &Vm::Protos::boolean};
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<Value> wrapThroughReplacedClass(Vm& vm, const Value& primitive)
{
    std::optional<PrimitiveClass> cls = classOf(primitive);
    Object* global = vm.global();
    if (!cls || !global) return std::nullopt;
    // The global object may inherit the class (a script can give it a prototype).
    Property* p = global->find(cls->name);
    // The built-in class, still in place with its own prototype, is left to
    // the caller: reading a getter would be a script's doing.
    if (p && !p->accessor) {
        auto* f = p->value.asObject();
        if (f && f->kind() == ObjectKind::Function && !static_cast<FunctionObject*>(f)->script()) {
            Property* proto = f->findOwn("prototype");
            if (proto && !proto->accessor && proto->value.asObject() == vm.protos.*(cls->proto)) return std::nullopt;
        }
    }
    Value ctor = p ? vm.getMember(Value(global), cls->name) : Value();
    Object* f = ctor.asObject();
    if (!f || f->kind() != ObjectKind::Function) return Value();
    Value args[] = {primitive};
    return vm.construct(ctor, args);
}

}  // namespace player::avm1
