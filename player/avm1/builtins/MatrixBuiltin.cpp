#include <cmath>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/GeomSupport.h"

namespace player::avm1 {

namespace {

using namespace geom;

constexpr const char* kNames[] = {"a", "b", "c", "d", "tx", "ty"};

void assign(Vm& vm, const Value& self, const Value (&v)[6])
{
    for (int i = 0; i < 6; ++i) set(vm, self, kNames[i], v[i]);
}

void setIdentity(Vm& vm, const Value& self)
{
    const Value identity[6] = {Value(1), Value(0), Value(0), Value(1), Value(0), Value(0)};
    assign(vm, self, identity);
}

// Without arguments the identity; otherwise each member takes its argument,
// missing ones staying undefined. Called on an object (Matrix.call(o, ...))
// it fills that object the same way.
Value matrixCtor(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (args.empty()) {
        setIdentity(vm, self);
        return Value();
    }
    for (int i = 0; i < 6; ++i) set(vm, self, kNames[i], arg(args, static_cast<std::size_t>(i)));
    return Value();
}

struct Numbers {
    double a, b, c, d, tx, ty;
};

Numbers numbersOf(Vm& vm, const Value& m)
{
    return {num(vm, get(vm, m, "a")),  num(vm, get(vm, m, "b")),  num(vm, get(vm, m, "c")),
            num(vm, get(vm, m, "d")),  num(vm, get(vm, m, "tx")), num(vm, get(vm, m, "ty"))};
}

void store(Vm& vm, const Value& self, const Numbers& n)
{
    const Value v[6] = {Value(n.a), Value(n.b), Value(n.c), Value(n.d), Value(n.tx), Value(n.ty)};
    assign(vm, self, v);
}

// self followed by m: a point goes through self first.
Numbers product(const Numbers& s, const Numbers& m)
{
    return {s.a * m.a + s.b * m.c,         s.a * m.b + s.b * m.d,         s.c * m.a + s.d * m.c,
            s.c * m.b + s.d * m.d,         s.tx * m.a + s.ty * m.c + m.tx, s.tx * m.b + s.ty * m.d + m.ty};
}

Value identity(Vm& vm, const Value& self, std::span<const Value>)
{
    setIdentity(vm, self);
    return Value();
}

Value clone(Vm& vm, const Value& self, std::span<const Value>)
{
    Value v[6];
    for (int i = 0; i < 6; ++i) v[i] = get(vm, self, kNames[i]);
    return makeInstance(vm, "Matrix", v);
}

Value concat(Vm& vm, const Value& self, std::span<const Value> args)
{
    store(vm, self, product(numbersOf(vm, self), numbersOf(vm, arg(args, 0))));
    return Value();
}

// Rotation and scale change only a real matrix; an object that borrowed
// the method keeps its members.
bool isMatrix(Vm& vm, const Value& v)
{
    return isInstance(vm, v, "Matrix");
}

Value scale(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (!isMatrix(vm, self)) return Value();
    double sx = num(vm, arg(args, 0));
    double sy = num(vm, arg(args, 1));
    store(vm, self, product(numbersOf(vm, self), {sx, 0, 0, sy, 0, 0}));
    return Value();
}

Value rotate(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (!isMatrix(vm, self)) return Value();
    double angle = num(vm, arg(args, 0));
    double c = std::cos(angle);
    double s = std::sin(angle);
    store(vm, self, product(numbersOf(vm, self), {c, s, -s, c, 0, 0}));
    return Value();
}

Value translate(Vm& vm, const Value& self, std::span<const Value> args)
{
    set(vm, self, "tx", plus(vm, get(vm, self, "tx"), arg(args, 0)));
    set(vm, self, "ty", plus(vm, get(vm, self, "ty"), arg(args, 1)));
    return Value();
}

// A matrix without an inverse becomes the identity. The translation goes
// back through the inverted linear part by the object's own
// deltaTransformPoint (an object without one ends with -undefined).
Value invert(Vm& vm, const Value& self, std::span<const Value>)
{
    Numbers m = numbersOf(vm, self);
    double det = m.a * m.d - m.b * m.c;
    if (det == 0) {
        setIdentity(vm, self);
        return Value();
    }
    const Value linear[4] = {Value(m.d / det), Value(-m.b / det), Value(-m.c / det), Value(m.a / det)};
    for (int i = 0; i < 4; ++i) set(vm, self, kNames[i], linear[i]);
    Value shift[] = {Value(m.tx), Value(m.ty)};
    Value p = makeInstance(vm, "Point", shift);
    Value moved[] = {p};
    Value back = vm.callMethod(self, "deltaTransformPoint", moved);
    set(vm, self, "tx", Value(-num(vm, get(vm, back, "x"))));
    set(vm, self, "ty", Value(-num(vm, get(vm, back, "y"))));
    return Value();
}

// Scale, rotation and translation in one; the translation is kept as
// given, text included.
// An unrotated box leaves the skew terms at exactly zero, whatever the scale.
void box(Vm& vm, const Value& self, double sx, double sy, double angle, const Value& tx, const Value& ty)
{
    if (isMatrix(vm, self)) {
        double c = angle == 0 ? 1 : std::cos(angle);
        double s = angle == 0 ? 0 : std::sin(angle);
        const Value v[4] = {Value(sx * c), angle == 0 ? Value(0) : Value(sy * s),
                            angle == 0 ? Value(0) : Value(-sx * s), Value(sy * c)};
        for (int i = 0; i < 4; ++i) set(vm, self, kNames[i], v[i]);
    }
    set(vm, self, "tx", tx);
    set(vm, self, "ty", ty);
}

Value createBox(Vm& vm, const Value& self, std::span<const Value> args)
{
    box(vm, self, num(vm, arg(args, 0)), num(vm, arg(args, 1)), num(vm, arg(args, 2)),
        args.size() > 3 ? args[3] : Value(0), args.size() > 4 ? args[4] : Value(0));
    return Value();
}

// A gradient's square spans 1638.4 units; the box centres it.
Value createGradientBox(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (!isMatrix(vm, self)) return Value();
    Value width = arg(args, 0);
    Value height = arg(args, 1);
    double angle = args.size() > 2 ? num(vm, args[2]) : 0;
    Value tx = args.size() > 3 ? args[3] : Value(0);
    Value ty = args.size() > 4 ? args[4] : Value(0);
    constexpr double kGradientSpan = 1638.4;
    box(vm, self, num(vm, width) / kGradientSpan, num(vm, height) / kGradientSpan, angle,
        plus(vm, tx, divide(vm, width, Value(2))), plus(vm, ty, divide(vm, height, Value(2))));
    return Value();
}

Value pointThrough(Vm& vm, const Value& self, const Value& p, bool withTranslation)
{
    Numbers m = numbersOf(vm, self);
    double x = num(vm, get(vm, p, "x"));
    double y = num(vm, get(vm, p, "y"));
    Value out[2] = {Value(m.a * x + m.c * y), Value(m.b * x + m.d * y)};
    if (withTranslation) {
        out[0] = Value(out[0].asNumber() + m.tx);
        out[1] = Value(out[1].asNumber() + m.ty);
    }
    return makeInstance(vm, "Point", out);
}

Value transformPoint(Vm& vm, const Value& self, std::span<const Value> args)
{
    return pointThrough(vm, self, arg(args, 0), true);
}

Value deltaTransformPoint(Vm& vm, const Value& self, std::span<const Value> args)
{
    return pointThrough(vm, self, arg(args, 0), false);
}

Value toString(Vm& vm, const Value& self, std::span<const Value>)
{
    return describe(vm, self, kNames);
}

}  // namespace

void installMatrix(Vm& vm, Object* package)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(matrixCtor, nullptr, proto);
    defineProperties(vm, proto,
        {
            {"identity", identity},
            {"clone", clone},
            {"concat", concat},
            {"scale", scale},
            {"rotate", rotate},
            {"translate", translate},
            {"invert", invert},
            {"createBox", createBox},
            {"createGradientBox", createGradientBox},
            {"transformPoint", transformPoint},
            {"deltaTransformPoint", deltaTransformPoint},
            {"toString", toString},
        });
    package->put("Matrix", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
