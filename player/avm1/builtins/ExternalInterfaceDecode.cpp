#include <cmath>
#include <string>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// The decoders read values back from the XML form the encoders write
// (<number>5</number>, <array><property id="0">...</property></array>). They
// take any object shaped like an XML node: its nodeName, firstChild and
// childNodes are read as plain members.

constexpr int kMaxDepth = 64;
constexpr double kMaxItems = 1 << 20;

class XmlDecoder {
public:
    explicit XmlDecoder(Vm& vm) : vm_(vm) {}

    Value value(const Value& node, int depth)
    {
        if (!node.isObject() || depth >= kMaxDepth) return Value();
        const std::string name = nodeName(node);
        if (name == "null") return Value::null();
        if (name == "true") return Value(true);
        if (name == "false") return Value(false);
        if (name == "string") return Value(vm_.toString(vm_.getMember(node, "firstChild")));
        if (name == "number") return Value(vm_.toNumber(Value(vm_.toString(vm_.getMember(node, "firstChild")))));
        if (name == "array") return array(node, depth);
        if (name == "object") return object(node, depth);
        return Value();
    }

    Value array(const Value& node, int depth)
    {
        ArrayObject* out = vm_.newArray();
        eachChild(node, [&](const Value& child) {
            Value id = propertyId(child);
            if (!id.isUndefined())
                vm_.setMember(Value(static_cast<Object*>(out)), vm_.toString(id),
                              value(vm_.getMember(child, "firstChild"), depth + 1));
        });
        return Value(static_cast<Object*>(out));
    }

    Value arguments(const Value& node, int depth)
    {
        ArrayObject* out = vm_.newArray();
        eachChild(node, [&](const Value& child) { vm_.arrayPush(out, value(child, depth + 1)); });
        return Value(static_cast<Object*>(out));
    }

    Value object(const Value& node, int depth)
    {
        Object* out = vm_.newObject();
        eachChild(node, [&](const Value& child) {
            Value id = propertyId(child);
            if (!id.isUndefined())
                vm_.setMember(Value(out), vm_.toString(id), value(vm_.getMember(child, "firstChild"), depth + 1));
        });
        return Value(out);
    }

private:
    // A node's name is text, or a String object holding it; any other
    // object there names nothing, whatever its toString says.
    std::string nodeName(const Value& node)
    {
        Value name = vm_.getMember(node, "nodeName");
        if (name.isString()) return name.asString();
        Object* o = name.asObject();
        return o && o->primitive.isString() ? o->primitive.asString() : std::string();
    }

    // The id attribute of a <property> child; undefined for anything else.
    Value propertyId(const Value& child)
    {
        if (nodeName(child) != "property") return Value();
        return vm_.getMember(vm_.getMember(child, "attributes"), "id");
    }

    template <class Fn>
    void eachChild(const Value& node, Fn fn)
    {
        if (!node.isObject()) return;
        Value children = vm_.getMember(node, "childNodes");
        if (!children.isObject()) return;
        double n = vm_.toNumber(vm_.getMember(children, "length"));
        if (!(n > 0)) return;
        n = std::min(std::floor(n), kMaxItems);
        for (double i = 0; i < n; ++i) fn(vm_.getMember(children, vm_.toString(Value(i))));
    }

    Vm& vm_;
};

Value toAsNative(Vm& vm, const Value&, std::span<const Value> args)
{
    return XmlDecoder(vm).value(arg(args, 0), 0);
}

Value arrayToAsNative(Vm& vm, const Value&, std::span<const Value> args)
{
    return XmlDecoder(vm).array(arg(args, 0), 0);
}

Value argumentsToAsNative(Vm& vm, const Value&, std::span<const Value> args)
{
    return XmlDecoder(vm).arguments(arg(args, 0), 0);
}

Value objectToAsNative(Vm& vm, const Value&, std::span<const Value> args)
{
    return XmlDecoder(vm).object(arg(args, 0), 0);
}

}  // namespace

void installExternalInterfaceDecoders(Vm& vm, Object* ctor)
{
    // Older movies find the class but none of its members.
    constexpr std::uint32_t fixed = PropFlag::DontEnum | PropFlag::ReadOnly | PropFlag::Version8;
    defineProperties(vm, ctor,
        {
            {"_objectToAS", objectToAsNative, Value(), fixed},
            {"_arrayToAS", arrayToAsNative, Value(), fixed},
            {"_toAS", toAsNative, Value(), fixed},
            {"_argumentsToAS", argumentsToAsNative, Value(), fixed},
        });
}

}  // namespace player::avm1
