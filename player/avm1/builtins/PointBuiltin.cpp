#include <cmath>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/GeomSupport.h"

namespace player::avm1 {

namespace {

using namespace geom;

Value makePoint(Vm& vm, const Value& x, const Value& y)
{
    Value args[] = {x, y};
    return makeInstance(vm, "Point", args);
}

// Without arguments a point starts at the origin; otherwise it keeps what
// it was given, missing values included.
Value pointCtor(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (args.empty()) {
        set(vm, self, "x", Value(0));
        set(vm, self, "y", Value(0));
    } else {
        set(vm, self, "x", args[0]);
        set(vm, self, "y", arg(args, 1));
    }
    return Value();
}

double lengthOf(Vm& vm, const Value& p)
{
    double x = num(vm, get(vm, p, "x"));
    double y = num(vm, get(vm, p, "y"));
    return std::sqrt(x * x + y * y);
}

Value length(Vm& vm, const Value& self, std::span<const Value>)
{
    return Value(lengthOf(vm, self));
}

Value add(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value o = arg(args, 0);
    return makePoint(vm, plus(vm, get(vm, self, "x"), get(vm, o, "x")), plus(vm, get(vm, self, "y"), get(vm, o, "y")));
}

Value subtract(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value o = arg(args, 0);
    return makePoint(vm, minus(vm, get(vm, self, "x"), get(vm, o, "x")),
                     minus(vm, get(vm, self, "y"), get(vm, o, "y")));
}

Value clone(Vm& vm, const Value& self, std::span<const Value>)
{
    return makePoint(vm, get(vm, self, "x"), get(vm, self, "y"));
}

Value equals(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value o = arg(args, 0);
    if (!isInstance(vm, o, "Point")) return Value(false);
    return Value(vm.looseEquals(get(vm, self, "x"), get(vm, o, "x")) &&
                 vm.looseEquals(get(vm, self, "y"), get(vm, o, "y")));
}

// Only a point of two numbers is scaled; anything else is left as it is.
Value normalize(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value x = get(vm, self, "x");
    Value y = get(vm, self, "y");
    if (!x.isNumber() || !y.isNumber()) return Value();
    double len = std::sqrt(x.asNumber() * x.asNumber() + y.asNumber() * y.asNumber());
    if (!(len > 0)) return Value();
    double factor = num(vm, arg(args, 0)) / len;
    set(vm, self, "x", Value(x.asNumber() * factor));
    set(vm, self, "y", Value(y.asNumber() * factor));
    return Value();
}

Value offset(Vm& vm, const Value& self, std::span<const Value> args)
{
    set(vm, self, "x", plus(vm, get(vm, self, "x"), arg(args, 0)));
    set(vm, self, "y", plus(vm, get(vm, self, "y"), arg(args, 1)));
    return Value();
}

Value toString(Vm& vm, const Value& self, std::span<const Value>)
{
    static constexpr const char* kNames[] = {"x", "y"};
    return describe(vm, self, kNames);
}

// The distance is the length of the difference, so the first point must
// know how to subtract.
Value distance(Vm& vm, const Value&, std::span<const Value> args)
{
    Value first = arg(args, 0);
    if (!isInstance(vm, first, "Point")) return Value();
    Value rest[] = {arg(args, 1)};
    Value diff = vm.callMethod(first, "subtract", rest);
    return get(vm, diff, "length");
}

Value interpolate(Vm& vm, const Value&, std::span<const Value> args)
{
    Value p1 = arg(args, 0);
    Value p2 = arg(args, 1);
    Value f = arg(args, 2);
    auto along = [&](const char* axis) {
        Value a = get(vm, p1, axis);
        Value b = get(vm, p2, axis);
        return plus(vm, b, times(vm, f, minus(vm, a, b)));
    };
    Value x = along("x");
    return makePoint(vm, x, along("y"));
}

Value polar(Vm& vm, const Value&, std::span<const Value> args)
{
    double len = num(vm, arg(args, 0));
    double angle = num(vm, arg(args, 1));
    return makePoint(vm, Value(len * std::cos(angle)), Value(len * std::sin(angle)));
}

}  // namespace

void installPoint(Vm& vm, Object* package)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(pointCtor, nullptr, proto);
    defineAccessor(vm, proto, "length", length, nullptr);
    defineProperties(vm, proto,
        {
            {"add", add},
            {"subtract", subtract},
            {"clone", clone},
            {"equals", equals},
            {"normalize", normalize},
            {"offset", offset},
            {"toString", toString},
        });
    // A for..in over a point lists its prototype's members too.
    for (Property* p : proto->allOwn())
        if (p->name != "constructor") p->flags &= ~PropFlag::DontEnum;
    defineProperties(vm, ctor,
        {
            {"distance", distance},
            {"interpolate", interpolate},
            {"polar", polar},
        });
    package->put("Point", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
