#include "player/avm1/builtins/GeomSupport.h"

#include <string>

#include "player/avm1/Vm.h"

namespace player::avm1::geom {

Value plus(Vm& vm, const Value& a, const Value& b)
{
    return vm.add(a, b);
}

Value minus(Vm& vm, const Value& a, const Value& b)
{
    return Value(vm.toNumber(a) - vm.toNumber(b));
}

Value times(Vm& vm, const Value& a, const Value& b)
{
    return Value(vm.toNumber(a) * vm.toNumber(b));
}

Value divide(Vm& vm, const Value& a, const Value& b)
{
    return Value(vm.toNumber(a) / vm.toNumber(b));
}

double num(Vm& vm, const Value& v)
{
    return vm.toNumber(v);
}

Value get(Vm& vm, const Value& self, std::string_view name)
{
    return vm.getMember(self, name);
}

void set(Vm& vm, const Value& self, std::string_view name, const Value& v)
{
    vm.setMember(self, name, v);
}

namespace {

// The package root sits on the global object with a version flag; built-ins
// reach it whatever the movie's version.
Object* geomPackage(Vm& vm)
{
    for (Property* p : vm.global()->allOwn()) {
        if (p->name != "flash" || p->accessor) continue;
        Object* flash = p->value.asObject();
        if (!flash) return nullptr;
        return vm.getMember(Value(flash), "geom").asObject();
    }
    return nullptr;
}

}  // namespace

Value makeInstance(Vm& vm, std::string_view name, std::span<const Value> args)
{
    Object* package = geomPackage(vm);
    if (!package) return Value();
    return vm.construct(vm.getMember(Value(package), name), args);
}

bool isInstance(Vm& vm, const Value& v, std::string_view name)
{
    Object* o = v.asObject();
    Object* package = geomPackage(vm);
    if (!o || !package) return false;
    Object* ctor = vm.getMember(Value(package), name).asObject();
    return ctor && vm.instanceOf(o, ctor);
}

Value describe(Vm& vm, const Value& self, std::span<const char* const> names)
{
    std::string out = "(";
    bool first = true;
    for (const char* n : names) {
        if (!first) out += ", ";
        first = false;
        out += n;
        out += '=';
        out += vm.toString(vm.getMember(self, n));
        vm.checkTextLength(out.size());
    }
    out += ')';
    return Value(std::move(out));
}

}  // namespace player::avm1::geom
