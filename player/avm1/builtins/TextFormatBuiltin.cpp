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
constexpr const char* kOtherProperties[] = {"blockIndent", "bullet", "kerning", "letterSpacing", "tabStops"};

// How the format's text flows; only the three known values are kept.
struct DisplayState : NativeData {
    std::string display = "block";
};

Value getDisplay(Vm&, const Value& self, std::span<const Value>)
{
    DisplayState* s = nativeOf<DisplayState>(self);
    return s ? Value(s->display) : Value();
}

Value setDisplay(Vm& vm, const Value& self, std::span<const Value> args)
{
    DisplayState* s = nativeOf<DisplayState>(self);
    Value v = arg(args, 0);
    if (!s) return Value();
    // Anything else, null and undefined included, puts it back to "block".
    std::string want = v.isNullish() ? std::string() : vm.toString(v);
    s->display = want == "inline" || want == "none" ? want : "block";
    return Value();
}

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
    for (const char* name : kOtherProperties) o->put(name, Value::null());
    o->nativeState = std::make_unique<DisplayState>();
    return Value();
}

}  // namespace

void installTextFormat(Vm& vm)
{
    Object* proto = vm.newObject();
    defineAccessor(vm, proto, "display", getDisplay, setDisplay);
    FunctionObject* ctor = vm.newClass(textFormatCall, nullptr, proto);
    vm.global()->put("TextFormat", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
    installTextField(vm);
}

}  // namespace player::avm1
