#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "player/avm1/Heap.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

// TextField.prototype hands out TextFormat objects, so it comes with them.
void installTextField(Vm& vm);

namespace {

// How each setting takes what a script gives it; null and undefined
// always clear a setting (align aside, which keeps what it had).
enum class Kind {
    Text,    // any value as a string
    Whole,   // a whole number
    Margin,  // a whole number, never below zero
    Spacing, // a whole number, below zero only from version 8 on
    Color,   // an unsigned 32-bit number
    Flag,    // a boolean
    Align,   // one of four names in any case; others are ignored
    Number,  // any number
    Stops,   // an array of whole numbers
};

struct Setting {
    const char* name;
    Kind kind;
};

// The order the constructor fills them in; the last five it leaves null.
constexpr std::array<Setting, 18> kSettings = {{
    {"font", Kind::Text},         {"size", Kind::Whole},         {"color", Kind::Color},
    {"bold", Kind::Flag},         {"italic", Kind::Flag},        {"underline", Kind::Flag},
    {"url", Kind::Text},          {"target", Kind::Text},        {"align", Kind::Align},
    {"leftMargin", Kind::Margin}, {"rightMargin", Kind::Margin}, {"indent", Kind::Spacing},
    {"leading", Kind::Spacing},   {"blockIndent", Kind::Spacing}, {"bullet", Kind::Flag},
    {"kerning", Kind::Flag},      {"letterSpacing", Kind::Number}, {"tabStops", Kind::Stops},
}};
constexpr std::size_t kConstructorArguments = 13;

struct FormatState : NativeData {
    std::array<Value, kSettings.size()> values;
    // How the format's text flows; only the three known values are kept.
    std::string display = "block";
    FormatState() { values.fill(Value::null()); }
    void trace(Marker& marker) override
    {
        for (const Value& v : values)
            marker.mark(v);
    }
};

// Whole numbers: the constructor cuts the fraction off; setters of version
// 8 movies round to the nearest (halves to even), older ones cut it too.
double whole(double n, bool round)
{
    if (!std::isfinite(n))
        return 0.0;
    return round ? std::nearbyint(n) : std::trunc(n);
}

std::string lowered(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value `v` makes of setting `s`; `fromConstructor` for the
// constructor's arguments, which are cut and never clamped.
Value coerce(Vm& vm, const Setting& s, const Value& v, const Value& current, bool fromConstructor)
{
    if (s.kind == Kind::Align) {
        if (v.isNullish())
            return current;
        std::string a = lowered(vm.toString(v));
        return a == "left" || a == "center" || a == "right" || a == "justify" ? Value(a) : current;
    }
    if (v.isNullish())
        return Value::null();
    const bool round = !fromConstructor && vm.version() >= 8;
    switch (s.kind) {
    case Kind::Text: return Value(vm.toString(v));
    case Kind::Flag: return Value(vm.toBoolean(v));
    case Kind::Number: return Value(vm.toNumber(v));
    case Kind::Whole: return Value(whole(vm.toNumber(v), round));
    case Kind::Margin:
    case Kind::Spacing: {
        double n = whole(vm.toNumber(v), round);
        const bool clamp = !fromConstructor && (s.kind == Kind::Margin || vm.version() < 8);
        return Value(clamp && n < 0 ? 0.0 : n);
    }
    case Kind::Color: {
        double n = whole(vm.toNumber(v), false);
        return Value(static_cast<double>(static_cast<std::uint32_t>(static_cast<std::int64_t>(std::fmod(n, 4294967296.0)))));
    }
    case Kind::Stops: {
        Object* o = v.asObject();
        if (o == nullptr || o->kind() != ObjectKind::Array)
            return Value::null();
        ArrayObject* out = vm.newArray();
        double n = vm.toNumber(vm.getMember(v, "length"));
        // Bounded: a script could claim any length.
        for (int i = 0; i < std::min(std::isfinite(n) ? n : 0.0, 1000.0); ++i)
            vm.arrayPush(out, Value(whole(vm.toNumber(vm.getMember(v, std::to_string(i))), false)));
        return Value(static_cast<Object*>(out));
    }
    case Kind::Align: break;
    }
    return Value::null();
}

template <std::size_t I>
Value getSetting(Vm&, const Value& self, std::span<const Value>)
{
    FormatState* s = nativeOf<FormatState>(self);
    return s ? s->values[I] : Value();
}

template <std::size_t I>
Value setSetting(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (FormatState* s = nativeOf<FormatState>(self))
        s->values[I] = coerce(vm, kSettings[I], arg(args, 0), s->values[I], false);
    return Value();
}

template <std::size_t... I>
void defineSettings(Vm& vm, Object* proto, std::index_sequence<I...>)
{
    constexpr std::array<NativeFn, sizeof...(I)> getters = {getSetting<I>...};
    constexpr std::array<NativeFn, sizeof...(I)> setters = {setSetting<I>...};
    for (std::size_t i = 0; i < kSettings.size(); ++i)
        defineAccessor(vm, proto, kSettings[i].name, getters[i], setters[i]);
}

Value getDisplay(Vm&, const Value& self, std::span<const Value>)
{
    FormatState* s = nativeOf<FormatState>(self);
    return s ? Value(s->display) : Value();
}

Value setDisplay(Vm& vm, const Value& self, std::span<const Value> args)
{
    FormatState* s = nativeOf<FormatState>(self);
    Value v = arg(args, 0);
    if (!s) return Value();
    // Anything else, null and undefined included, puts it back to "block".
    std::string want = v.isNullish() ? std::string() : vm.toString(v);
    s->display = want == "inline" || want == "none" ? want : "block";
    return Value();
}

// getTextExtent(text[, width]): a width that is no number measures
// without wrapping.
Value getTextExtent(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (nativeOf<FormatState>(self) == nullptr)
        return Value();
    std::optional<double> width;
    if (args.size() > 1 && !args[1].isUndefined()) {
        double w = vm.toNumber(args[1]);
        if (std::isfinite(w))
            width = w;
    }
    return vm.host().textExtent(self, vm.toString(arg(args, 0)), width);
}

Value textFormatCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || !vm.constructing()) return Value();
    auto state = std::make_unique<FormatState>();
    for (std::size_t i = 0; i < kConstructorArguments && i < args.size(); ++i)
        state->values[i] = coerce(vm, kSettings[i], args[i], state->values[i], true);
    o->nativeState = std::move(state);
    // Each format carries its own measuring method, not the prototype.
    defineProperties(vm, o, {{"getTextExtent", getTextExtent}});
    return Value();
}

}  // namespace

void installTextFormat(Vm& vm)
{
    Object* proto = vm.newObject();
    defineSettings(vm, proto, std::make_index_sequence<kSettings.size()>{});
    defineAccessor(vm, proto, "display", getDisplay, setDisplay);
    FunctionObject* ctor = vm.newClass(textFormatCall, nullptr, proto);
    vm.global()->put("TextFormat", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
    installTextField(vm);
}

}  // namespace player::avm1
