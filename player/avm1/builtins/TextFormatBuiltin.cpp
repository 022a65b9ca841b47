#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

// TextField.prototype hands out TextFormat objects, so it comes with them.
void installTextField(Vm& vm);

namespace {

// Constructor arguments fill these in order; every format property starts
// out null, meaning "mixed or not set".
constexpr const char* kArgumentOrder[] = {"font", "size", "color", "bold", "italic", "underline", "url",
                                          "target", "align", "leftMargin", "rightMargin", "indent", "leading"};
constexpr const char* kOtherProperties[] = {"blockIndent", "bullet", "kerning", "letterSpacing", "tabStops",
                                            "display"};

Value textFormatCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || !vm.constructing()) return Value();
    std::size_t i = 0;
    for (const char* name : kArgumentOrder) {
        Value v = i < args.size() && !args[i].isUndefined() ? args[i] : Value::null();
        o->put(name, v);
        ++i;
    }
    for (const char* name : kOtherProperties) o->put(name, name == std::string_view("display") ? Value("block") : Value::null());
    return Value();
}

}  // namespace

void installTextFormat(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(textFormatCall, nullptr, proto);
    vm.global()->put("TextFormat", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
    installTextField(vm);
}

}  // namespace player::avm1
