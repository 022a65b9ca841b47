#include <cmath>
#include <limits>

#include "player/avm1/NumberText.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Value escape(Vm& vm, const Value&, std::span<const Value> args)
{
    std::string s = vm.toString(arg(args, 0));
    std::string out;
    for (unsigned char c : s) {
        if (c == 0) break;
        if (isAlnum(c)) {
            out += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return Value(out);
}

// A '%' swallows what follows it even when that is no escape: one
// character when the first is no hex digit, two when the second is not.
Value unescape(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.empty()) return Value();
    std::string s = vm.toString(args[0]);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
            continue;
        }
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        int hi = i + 1 < s.size() ? hexDigit(s[i + 1]) : -1;
        if (hi < 0) {
            ++i;
            continue;
        }
        int lo = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
        i += 2;
        if (lo < 0) continue;
        char c = static_cast<char>(hi * 16 + lo);
        if (c == 0) break;
        out += c;
    }
    return Value(out);
}

Value parseIntFn(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.empty()) return Value();
    int radix = 0;
    if (args.size() > 1) {
        radix = vm.toInt32(args[1]);
        if (radix < 2 || radix > 36) return Value(kNaN);
    }
    // A String object gives its own text, whatever its toString says.
    Object* o = args[0].asObject();
    const Value& text = o && o->primitive.isString() ? o->primitive : args[0];
    return Value(text::parseInt(vm.toString(text), radix));
}

Value parseFloatFn(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.empty()) return Value();
    return Value(text::parseFloat(vm.toString(args[0])));
}

Value isNaNFn(Vm& vm, const Value&, std::span<const Value> args)
{
    // No argument at all is NaN even where undefined converts to 0.
    return Value(args.empty() || std::isnan(vm.toNumber(args[0])));
}

Value isFiniteFn(Vm& vm, const Value&, std::span<const Value> args)
{
    return Value(!args.empty() && std::isfinite(vm.toNumber(args[0])));
}

Value getTimer(Vm& vm, const Value&, std::span<const Value>)
{
    return Value(std::floor(vm.host().timerMs()));
}

bool isFunction(const Value& v)
{
    return v.asObject() && v.asObject()->kind() == ObjectKind::Function;
}

// setInterval(function, delay, args...) or setInterval(object, "method", delay, args...).
Value addTimer(Vm& vm, std::span<const Value> args, bool once)
{
    if (args.size() < 2) return Value();
    if (isFunction(args[0])) {
        std::vector<Value> rest(args.begin() + 2, args.end());
        return Value(vm.addInterval(Value(), args[0], vm.toNumber(args[1]), std::move(rest), once));
    }
    if (!args[0].isObject() || args.size() < 3) return Value();
    std::vector<Value> rest(args.begin() + 3, args.end());
    return Value(vm.addInterval(args[0], args[1], vm.toNumber(args[2]), std::move(rest), once));
}

Value setInterval(Vm& vm, const Value&, std::span<const Value> args) { return addTimer(vm, args, false); }

Value setTimeout(Vm& vm, const Value&, std::span<const Value> args) { return addTimer(vm, args, true); }

Value clearInterval(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.empty()) return Value();
    vm.clearInterval(vm.toInt32(args[0]));
    return Value();
}

// ASSetPropFlags(object, names, set, clear): names is null (every
// property), a comma-separated list or an array of names.
Value asSetPropFlags(Vm& vm, const Value&, std::span<const Value> args)
{
    Object* o = arg(args, 0).asObject();
    if (!o) return Value();
    auto set = static_cast<std::uint32_t>(vm.toInt32(arg(args, 2)));
    auto clear = static_cast<std::uint32_t>(vm.toInt32(arg(args, 3)));
    auto apply = [&](Property* p) { p->flags = (p->flags & ~clear) | set; };
    Value names = arg(args, 1);
    std::vector<std::string> list;
    // __proto__ lives beside the property table but takes flags like the rest.
    auto applyToProto = [&] { o->protoFlags = (o->protoFlags & ~clear) | set; };
    if (names.isNull()) {
        for (Property* p : o->allOwn()) apply(p);
        applyToProto();
        return Value();
    }
    if (Object* a = names.asObject(); a && a->kind() == ObjectKind::Array) {
        auto* arr = static_cast<ArrayObject*>(a);
        for (std::uint32_t i = 0; i < arr->length && i < 65536; ++i)
            list.push_back(vm.toString(vm.getMember(names, std::to_string(i))));
    } else {
        std::string s = vm.toString(names);
        std::size_t start = 0;
        while (start <= s.size()) {
            std::size_t comma = s.find(',', start);
            if (comma == std::string::npos) comma = s.size();
            list.push_back(s.substr(start, comma - start));
            start = comma + 1;
        }
    }
    // Hidden properties must stay reachable here, so look past the version gate.
    for (Property* p : o->allOwn())
        for (const std::string& n : list) {
            bool same = vm.heap().caseSensitive() ? p->name == n : [&] {
                if (p->name.size() != n.size()) return false;
                for (std::size_t i = 0; i < n.size(); ++i)
                    if (std::tolower(static_cast<unsigned char>(p->name[i])) !=
                        std::tolower(static_cast<unsigned char>(n[i])))
                        return false;
                return true;
            }();
            if (same) apply(p);
        }
    for (const std::string& n : list)
        if (vm.isProtoName(n)) applyToProto();
    return Value();
}

}  // namespace

void installGlobals(Vm& vm)
{
    Object* g = vm.global();
    defineProperties(vm, g,
        {
            {"escape", escape},
            {"unescape", unescape},
            {"parseInt", parseIntFn},
            {"parseFloat", parseFloatFn},
            {"isNaN", isNaNFn},
            {"isFinite", isFiniteFn},
            {"getTimer", getTimer},
            {"setInterval", setInterval},
            {"clearInterval", clearInterval},
            {"setTimeout", setTimeout},
            {"clearTimeout", clearInterval},
            {"ASSetPropFlags", asSetPropFlags},
            {"updateAfterEvent", nothingNative},
            {"NaN", nullptr, Value(kNaN)},
            {"Infinity", nullptr, Value(std::numeric_limits<double>::infinity())},
        });
    for (const char* n : {"setTimeout", "clearTimeout"})
        if (Property* p = g->findOwn(n)) p->flags |= PropFlag::Version6;
}

}  // namespace player::avm1
