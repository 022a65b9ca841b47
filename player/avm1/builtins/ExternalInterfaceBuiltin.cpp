#include <cmath>
#include <string>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/XmlText.h"

namespace player::avm1 {

namespace {

// A screensaver has no page around it: no script host to call out to or to
// call in from. The class still offers its whole surface, and the value
// encoders that work without a host (the XML form values travel in) work.

// Nested values deeper than this are cut off rather than followed (a
// structure that contains itself would otherwise never end).
constexpr int kMaxDepth = 64;
// Longest list an encoder walks; a script may claim any length.
constexpr double kMaxItems = 1 << 20;

// The text helpers answer null for no text at all, and for the empty text.
bool textArgument(Vm& vm, std::span<const Value> args, std::string& out)
{
    if (args.empty()) return false;
    out = vm.toString(args[0]);
    return !out.empty();
}

Value escapeXmlNative(Vm& vm, const Value&, std::span<const Value> args)
{
    std::string s;
    if (!textArgument(vm, args, s)) return Value::null();
    return Value(xml::escape(s));
}

Value unescapeXmlNative(Vm& vm, const Value&, std::span<const Value> args)
{
    std::string s;
    if (!textArgument(vm, args, s)) return Value::null();
    // Only the five entities the escaper writes, spelled exactly so.
    static constexpr struct {
        std::string_view entity;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        bool replaced = false;
        if (s[i] == '&')
            for (const auto& e : kEntities)
                if (std::string_view(s).substr(i, e.entity.size()) == e.entity) {
                    out += e.c;
                    i += e.entity.size();
                    replaced = true;
                    break;
                }
        if (!replaced) out += s[i++];
    }
    return Value(out);
}

// Double quotes are the only characters the quoter touches; backslashes
// pass as they are.
Value jsQuoteStringNative(Vm& vm, const Value&, std::span<const Value> args)
{
    std::string s;
    if (!textArgument(vm, args, s)) return Value::null();
    std::string out;
    for (char c : s) {
        if (c == '"') out += '\\';
        out += c;
    }
    return Value(out);
}

class XmlEncoder {
public:
    explicit XmlEncoder(Vm& vm) : vm_(vm) {}

    std::string value(const Value& v, int depth)
    {
        if (v.isUndefined()) return "<undefined/>";
        if (v.isNull()) return "<null/>";
        if (v.isBool()) return v.asBool() ? "<true/>" : "<false/>";
        if (v.isNumber()) return "<number>" + vm_.toString(v) + "</number>";
        if (v.isString()) {
            // The empty text escapes to null, and that word is what is sent.
            const std::string s = vm_.toString(v);
            return "<string>" + (s.empty() ? std::string("null") : xml::escape(s)) + "</string>";
        }
        Object* o = v.asObject();
        if (!o || o->kind() == ObjectKind::Function || depth >= kMaxDepth) return "<null/>";
        // Anything with a length travels as a list.
        if (!vm_.getMember(v, "length").isUndefined()) return array(v, depth);
        return object(v, depth);
    }

    std::string array(const Value& v, int depth)
    {
        std::string out = "<array>";
        const double n = length(v);
        for (double i = 0; i < n; ++i) {
            std::string id = vm_.toString(Value(i));
            out += "<property id=\"" + id + "\">" + value(vm_.getMember(v, id), depth + 1) + "</property>";
            vm_.checkTextLength(out.size());
        }
        return out + "</array>";
    }

    // A call's arguments: the first is the function's name and is left out.
    std::string arguments(const Value& v, int depth)
    {
        std::string out = "<arguments>";
        const double n = length(v);
        for (double i = 1; i < n; ++i) {
            out += value(vm_.getMember(v, vm_.toString(Value(i))), depth + 1);
            vm_.checkTextLength(out.size());
        }
        return out + "</arguments>";
    }

    std::string object(const Value& v, int depth)
    {
        std::string out = "<object>";
        if (Object* o = v.asObject()) {
            for (const std::string& name : vm_.enumerate(o)) {
                out += "<property id=\"" + name + "\">" + value(vm_.getMember(v, name), depth + 1) + "</property>";
                vm_.checkTextLength(out.size());
            }
        }
        return out + "</object>";
    }

private:
    double length(const Value& v)
    {
        double n = vm_.toNumber(vm_.getMember(v, "length"));
        if (!(n > 0)) return 0;
        return std::min(std::floor(n), kMaxItems);
    }

    Vm& vm_;
};

Value toXmlNative(Vm& vm, const Value&, std::span<const Value> args)
{
    return Value(XmlEncoder(vm).value(arg(args, 0), 0));
}

Value arrayToXmlNative(Vm& vm, const Value&, std::span<const Value> args)
{
    return Value(XmlEncoder(vm).array(arg(args, 0), 0));
}

Value argumentsToXmlNative(Vm& vm, const Value&, std::span<const Value> args)
{
    return Value(XmlEncoder(vm).arguments(arg(args, 0), 0));
}

Value objectToXmlNative(Vm& vm, const Value&, std::span<const Value> args)
{
    return Value(XmlEncoder(vm).object(arg(args, 0), 0));
}

// No page to call: a call answers null, a callback cannot be offered.
Value callNative(Vm&, const Value&, std::span<const Value>)
{
    return Value::null();
}

Value answerFalse(Vm&, const Value&, std::span<const Value>)
{
    return Value(false);
}

Value constructNothing(Vm&, const Value& self, std::span<const Value>)
{
    return self;
}

}  // namespace

void installExternalInterface(Vm& vm, Object* package)
{
    FunctionObject* ctor = vm.newClass(constructNothing, nullptr, vm.newObject());
    // Older movies find the class but none of its members.
    constexpr std::uint32_t fixed = PropFlag::DontEnum | PropFlag::ReadOnly | PropFlag::Version8;
    // Listed in the order the player adds them (for..in shows them reversed).
    defineProperties(vm, ctor,
        {
            {"_initJS", nothingNative, Value(), fixed},
            {"_objectID", nothingNative, Value(), fixed},
            {"_addCallback", answerFalse, Value(), fixed},
            {"_evalJS", nothingNative, Value(), fixed},
            {"_callOut", nothingNative, Value(), fixed},
            {"_escapeXML", escapeXmlNative, Value(), fixed},
            {"_unescapeXML", unescapeXmlNative, Value(), fixed},
            {"_jsQuoteString", jsQuoteStringNative, Value(), fixed},
            {"_useSetReturnValueHack", nothingNative, Value(), fixed},
            {"available", nullptr, Value(false), fixed},
            {"addCallback", answerFalse, Value(), fixed},
            {"call", callNative, Value(), fixed},
            {"_callIn", nothingNative, Value(), fixed},
            {"_arrayToXML", arrayToXmlNative, Value(), fixed},
            {"_argumentsToXML", argumentsToXmlNative, Value(), fixed},
            {"_objectToXML", objectToXmlNative, Value(), fixed},
            {"_toXML", toXmlNative, Value(), fixed},
        });
    installExternalInterfaceDecoders(vm, ctor);
    defineProperties(vm, ctor,
        {
            {"_arrayToJS", nothingNative, Value(), fixed},
            {"_objectToJS", nothingNative, Value(), fixed},
            {"_toJS", nothingNative, Value(), fixed},
        });
    package->put("ExternalInterface", Value(static_cast<Object*>(ctor)));
}

}  // namespace player::avm1
