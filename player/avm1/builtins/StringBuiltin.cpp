/*
 * Builds the String constructor and prototype for scripts. Each method turns its receiver into a
 * Text through self, which measures and cuts by UTF-8 character from movie version 6 on and by
 * byte before, so the indexes given and returned are counted in that unit. Searches run on the raw
 * bytes and convert positions with byteOffset and charIndex. Index arguments go through toInt32
 * and are clamped to the text length, and several methods return undefined when called with no
 * arguments.
 */
#include <algorithm>
#include <cmath>

#include "player/avm1/Utf8.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/CaseTable.h"

namespace player::avm1 {

namespace {

// Character-indexed view of a text: UTF-8 characters from version 6 on,
// bytes before.
struct Text {
    // Raw bytes; multibyte chooses whether length, sub and code count UTF-8 characters or single
    // bytes.
    std::string s;
    bool multibyte;

    std::size_t length() const { return multibyte ? utf8::length(s) : s.size(); }
    std::string sub(std::size_t start, std::size_t count) const
    {
        if (multibyte) return utf8::substr(s, start, count);
        // A start past the end gives the empty text here, because std::string::substr throws when
        // start exceeds the size.
        return start >= s.size() ? std::string() : s.substr(start, count);
    }
    std::uint32_t code(std::size_t i) const
    {
        // The caller keeps i below length(); in byte mode the byte is read unsigned, so 0xE9 gives
        // 233 rather than a negative code.
        return multibyte ? utf8::codeAt(s, i) : static_cast<unsigned char>(s[i]);
    }
    // Character index for a byte offset.
    std::size_t charIndex(std::size_t byteOffset) const
    {
        // Counts the characters in the bytes before the offset, so the offset has to fall on a
        // character boundary.
        return multibyte ? utf8::length(std::string_view(s).substr(0, byteOffset)) : byteOffset;
    }
    std::size_t byteOffset(std::size_t chars) const { return multibyte ? utf8::offsetOf(s, chars) : chars; }
};

Text self(Vm& vm, const Value& v)
{
    // A String object's text is its own: a replaced toString is only asked
    // for other objects.
    if (Object* o = v.asObject(); o && o->primitive.isString()) return Text{o->primitive.asString(), vm.version() >= 6};
    return Text{vm.toString(v), vm.version() >= 6};
}

// NaN and negatives become 0 and values above len become len: clampIndex(-3, 5) is 0 and
// clampIndex(9, 5) is 5.
double clampIndex(double v, double len)
{
    if (std::isnan(v) || v < 0) return 0;
    return std::min(v, len);
}

// As a constructor it stores the text as the object's primitive; called plainly it only converts,
// so String() with no argument gives the empty text.
Value stringCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    std::string s = args.empty() ? std::string() : vm.toString(args[0]);
    if (vm.constructing()) {
        if (Object* o = self.asObject()) {
            o->primitive = Value(s);
            // The length is measured once, in characters for version 6 and later, and kept as a
            // hidden property.
            o->put("length", Value(static_cast<double>(Text{s, vm.version() >= 6}.length())), PropFlag::Hidden);
        }
        return self;
    }
    return Value(s);
}

Value toString(Vm&, const Value& self, std::span<const Value>)
{
    // Primitives come back unchanged; objects without a string primitive answer "[object Object]".
    if (Object* o = self.asObject()) return o->primitive.isString() ? o->primitive : Value("[object Object]");
    return self;
}

// Borrowed by other objects, valueOf answers their text (a clip's path,
// "[type Function]", a Boolean's "false").
Value valueOf(Vm& vm, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    if (o && o->primitive.isString()) return o->primitive;
    // A Boolean's primitive is converted to its text.
    if (o && o->primitive.isBool()) return Value(vm.toString(o->primitive));
    if (o && (o->kind() == ObjectKind::Function || o->kind() == ObjectKind::Clip)) return Value(vm.toString(self));
    return toString(vm, self, {});
}

Value charAt(Vm& vm, const Value& v, std::span<const Value> args)
{
    Text t = self(vm, v);
    // Positions are 32-bit integers: 4294967297 is 1.
    double i = vm.toInt32(arg(args, 0));
    // Out-of-range positions, negative ones included, give the empty text.
    if (i < 0 || i >= static_cast<double>(t.length())) return Value("");
    return Value(t.sub(static_cast<std::size_t>(i), 1));
}

Value charCodeAt(Vm& vm, const Value& v, std::span<const Value> args)
{
    Text t = self(vm, v);
    double i = vm.toInt32(arg(args, 0));
    // Out-of-range positions give NaN.
    if (i < 0 || i >= static_cast<double>(t.length())) return Value(std::nan(""));
    return Value(static_cast<double>(t.code(static_cast<std::size_t>(i))));
}

Value concat(Vm& vm, const Value& v, std::span<const Value> args)
{
    // Works on bytes, so no Text is needed: the receiver and each argument are converted in turn
    // and joined.
    std::string s = vm.toString(v);
    for (const Value& a : args) s += vm.toString(a);
    return Value(s);
}

Value indexOf(Vm& vm, const Value& v, std::span<const Value> args)
{
    // With no search text the result is undefined, not -1.
    if (args.empty()) return Value();
    Text t = self(vm, v);
    std::string needle = vm.toString(args[0]);
    double from = vm.toInt32(arg(args, 1));
    // A start past the end finds nothing, not even the empty text.
    if (from > static_cast<double>(t.length())) return Value(-1.0);
    double start = clampIndex(from, static_cast<double>(t.length()));
    // Example in character mode: in "héllo", searching "l" from 0 finds byte 3, since é takes two
    // bytes, and charIndex(3) gives 2.
    std::size_t pos = t.s.find(needle, t.byteOffset(static_cast<std::size_t>(start)));
    return Value(pos == std::string::npos ? -1.0 : static_cast<double>(t.charIndex(pos)));
}

Value lastIndexOf(Vm& vm, const Value& v, std::span<const Value> args)
{
    if (args.empty()) return Value();
    Text t = self(vm, v);
    std::string needle = vm.toString(args[0]);
    // npos makes rfind search from the very end when no start is given.
    std::size_t from = std::string::npos;
    if (args.size() > 1 && !args[1].isUndefined()) {
        double start = vm.toInt32(args[1]);
        if (start < 0) return Value(-1.0);
        // The start is clamped to the length and turned into a byte offset; rfind then accepts a
        // match beginning at or before that byte.
        from = t.byteOffset(static_cast<std::size_t>(std::min(start, static_cast<double>(t.length()))));
    }
    std::size_t pos = t.s.rfind(needle, from);
    return Value(pos == std::string::npos ? -1.0 : static_cast<double>(t.charIndex(pos)));
}

Value substr(Vm& vm, const Value& v, std::span<const Value> args)
{
    if (args.empty()) return Value();
    Text t = self(vm, v);
    auto len = static_cast<double>(t.length());
    double start = vm.toInt32(args[0]);
    // A negative start counts from the end: with length 5, substr(-2) starts at 3 and takes the
    // last 2 characters, and a start before the front stops at 0.
    if (start < 0) start = std::max(0.0, len + start);
    start = std::min(start, len);
    double count = len - start;
    if (args.size() > 1 && !args[1].isUndefined()) {
        double c = vm.toInt32(args[1]);
        // A negative count counts back from the end: with length 5, substr(1, -1) gets count 5 - 1
        // - 1 = 3.
        if (c < 0) c = std::max(0.0, len + c - start);
        count = std::min(c, len - start);
    }
    return Value(t.sub(static_cast<std::size_t>(start), static_cast<std::size_t>(std::max(count, 0.0))));
}

Value substring(Vm& vm, const Value& v, std::span<const Value> args)
{
    if (args.empty()) return Value();
    Text t = self(vm, v);
    auto len = static_cast<double>(t.length());
    double a = clampIndex(vm.toInt32(args[0]), len);
    double b = args.size() > 1 && !args[1].isUndefined() ? clampIndex(vm.toInt32(args[1]), len) : len;
    // Reversed bounds are swapped, so substring(4, 1) equals substring(1, 4).
    if (a > b) std::swap(a, b);
    return Value(t.sub(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

Value slice(Vm& vm, const Value& v, std::span<const Value> args)
{
    if (args.empty()) return Value();
    Text t = self(vm, v);
    auto len = static_cast<double>(t.length());
    // Undefined takes the fallback, and negatives count back from the end: with length 5,
    // slice(-3, -1) covers 2 to 4.
    auto rel = [&](const Value& x, double fallback) {
        if (x.isUndefined()) return fallback;
        double n = vm.toInt32(x);
        if (n < 0) n = std::max(0.0, len + n);
        return std::min(n, len);
    };
    double a = rel(arg(args, 0), 0);
    double b = rel(arg(args, 1), len);
    if (b <= a) return Value("");
    return Value(t.sub(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

Value split(Vm& vm, const Value& v, std::span<const Value> args)
{
    Text t = self(vm, v);
    ArrayObject* out = vm.newArray();
    // Without a limit the cap is 4294967295 pieces; a limit of 0, a negative limit or NaN makes
    // the loops below stop at once, because the length comparison fails.
    double limit = args.size() > 1 && !args[1].isUndefined() ? vm.toNumber(args[1]) : 4294967295.0;
    // An undefined separator gives the whole text as the only element, whatever the limit.
    if (arg(args, 0).isUndefined()) {
        vm.arrayPush(out, Value(t.s));
        return Value(static_cast<Object*>(out));
    }
    std::string sep = vm.toString(args[0]);
    if (sep.empty()) {
        std::size_t n = t.length();
        // An empty separator gives one element per character, up to the limit.
        for (std::size_t i = 0; i < n && out->length < limit; ++i) vm.arrayPush(out, Value(t.sub(i, 1)));
        return Value(static_cast<Object*>(out));
    }
    // An empty text cut at a separator is one empty piece, whatever the limit.
    if (t.s.empty()) {
        vm.arrayPush(out, Value(""));
        return Value(static_cast<Object*>(out));
    }
    std::size_t pos = 0;
    while (out->length < limit) {
        std::size_t hit = t.s.find(sep, pos);
        if (hit == std::string::npos) {
            vm.arrayPush(out, Value(t.s.substr(pos)));
            break;
        }
        vm.arrayPush(out, Value(t.s.substr(pos, hit - pos)));
        // pos steps past the separator, so "a,,b" cut at "," gives "a", "", "b", and a trailing
        // separator leaves a last empty piece.
        pos = hit + sep.size();
    }
    return Value(static_cast<Object*>(out));
}

Value toUpperCase(Vm& vm, const Value& v, std::span<const Value>)
{
    // Goes through vm.toString instead of self; the flag chooses UTF-8 or byte-wise casing.
    return Value(casing::upperText(vm.toString(v), vm.version() >= 6));
}

Value toLowerCase(Vm& vm, const Value& v, std::span<const Value>)
{
    return Value(casing::lowerText(vm.toString(v), vm.version() >= 6));
}

Value fromCharCode(Vm& vm, const Value&, std::span<const Value> args)
{
    std::string s;
    for (const Value& a : args) {
        // Codes are cut to 16 bits, so 65601 gives 65; a code of 0, including 65536, which wraps
        // to 0, ends the text and drops the remaining arguments.
        auto code = static_cast<std::uint32_t>(vm.toInt32(a)) & 0xFFFF;
        if (code == 0) break;
        if (vm.version() >= 6)
            s += utf8::encode(code);
        else
            s += static_cast<char>(code & 0xFF);
    }
    return Value(s);
}

}  // namespace

void installString(Vm& vm)
{
    // The prototype is itself a String-kind object with an empty primitive, so
    // String.prototype.toString() answers the empty text.
    Object* proto = vm.heap().make<Object>(vm.protos.object, ObjectKind::String);
    proto->primitive = Value("");
    vm.protos.string = proto;
    FunctionObject* ctor = vm.newClass(stringCall, nullptr, proto);
    defineProperties(vm, proto,
        {
            // Movies must clear its flags before they can delete it.
            {"toString", toString, Value(), PropFlag::DontEnum | PropFlag::DontDelete},
            {"valueOf", valueOf},
            {"charAt", charAt},
            {"charCodeAt", charCodeAt},
            {"concat", concat},
            {"indexOf", indexOf},
            {"lastIndexOf", lastIndexOf},
            {"substr", substr},
            {"substring", substring},
            {"slice", slice},
            {"split", split},
            {"toUpperCase", toUpperCase},
            {"toLowerCase", toLowerCase},
        });
    // fromCharCode is placed on the constructor rather than the prototype.
    defineProperties(vm, ctor, {{"fromCharCode", fromCharCode}});
    vm.global()->put("String", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
