/*
 * Implements the script Rectangle class, which stores x, y, width and height as plain properties
 * set by the constructor. The left, top, right, bottom, size, topLeft and bottomRight accessors on
 * the prototype are computed from those four properties on every read, and each write changes
 * them. Getters and setters combine the stored values with plus, minus and times. Tests,
 * intersection and union first read the four into a Box of doubles through num. Results that are
 * rectangles or points are made through makeInstance by class name.
 */
#include <algorithm>
#include <cmath>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/GeomSupport.h"

namespace player::avm1 {

namespace {

using namespace geom;

// Field order shared by the constructor, equals, setEmpty and toString, whose short labels follow
// the same order.
constexpr const char* kNames[] = {"x", "y", "width", "height"};

Value makeRect(Vm& vm, Value x, Value y, Value w, Value h)
{
    Value args[] = {std::move(x), std::move(y), std::move(w), std::move(h)};
    return makeInstance(vm, "Rectangle", args);
}

Value makePoint(Vm& vm, Value x, Value y)
{
    Value args[] = {std::move(x), std::move(y)};
    return makeInstance(vm, "Point", args);
}

Value rectCtor(Vm& vm, const Value& self, std::span<const Value> args)
{
    // A call with no arguments gives 0, 0, 0, 0; with any argument, each of the four takes
    // arg(args, i) unconverted, so a partial call leaves the rest to whatever arg gives past the
    // end.
    for (std::size_t i = 0; i < 4; ++i) set(vm, self, kNames[i], args.empty() ? Value(0) : arg(args, i));
    return Value();
}

struct Box {
    double x, y, w, h;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    // Written as negated comparisons so a NaN size counts as empty, as does any zero or negative
    // width or height.
    bool empty() const { return !(w > 0) || !(h > 0); }
};

// Reads the four properties in order x, y, width, height, converting each with num.
Box boxOf(Vm& vm, const Value& r)
{
    return {num(vm, get(vm, r, "x")), num(vm, get(vm, r, "y")), num(vm, get(vm, r, "width")),
            num(vm, get(vm, r, "height"))};
}

Value fromBox(Vm& vm, const Box& b)
{
    return makeRect(vm, Value(b.x), Value(b.y), Value(b.w), Value(b.h));
}

// Edges and corners, read and written through x, y, width and height.
Value getLeft(Vm& vm, const Value& self, std::span<const Value>) { return get(vm, self, "x"); }
Value getTop(Vm& vm, const Value& self, std::span<const Value>) { return get(vm, self, "y"); }
// Adds the stored values with plus instead of as doubles; getBottom does the same with y and
// height.
Value getRight(Vm& vm, const Value& self, std::span<const Value>)
{
    return plus(vm, get(vm, self, "x"), get(vm, self, "width"));
}
Value getBottom(Vm& vm, const Value& self, std::span<const Value>)
{
    return plus(vm, get(vm, self, "y"), get(vm, self, "height"));
}
Value getSize(Vm& vm, const Value& self, std::span<const Value>)
{
    return makePoint(vm, get(vm, self, "width"), get(vm, self, "height"));
}
Value getTopLeft(Vm& vm, const Value& self, std::span<const Value>)
{
    return makePoint(vm, get(vm, self, "x"), get(vm, self, "y"));
}
// Reuses the right and bottom getters, so the point is (x + width, y + height).
Value getBottomRight(Vm& vm, const Value& self, std::span<const Value> args)
{
    return makePoint(vm, getRight(vm, self, args), getBottom(vm, self, args));
}

// Moving the left or top edge keeps the opposite edge in place.
void moveNearEdge(Vm& vm, const Value& self, const char* pos, const char* extent, const Value& v)
{
    set(vm, self, extent, plus(vm, get(vm, self, extent), minus(vm, get(vm, self, pos), v)));
    set(vm, self, pos, v);
}

// Example: x=10, width=30 (right 40); setting left to 15 makes width 30 + (10 - 15) = 25 and x 15,
// so right stays 40. The width must be computed before x is overwritten.
Value setLeft(Vm& vm, const Value& self, std::span<const Value> args)
{
    moveNearEdge(vm, self, "x", "width", arg(args, 0));
    return Value();
}
Value setTop(Vm& vm, const Value& self, std::span<const Value> args)
{
    moveNearEdge(vm, self, "y", "height", arg(args, 0));
    return Value();
}
// Only width changes, so the left edge stays put: x=10 with right set to 50 gives width 40.
Value setRight(Vm& vm, const Value& self, std::span<const Value> args)
{
    set(vm, self, "width", minus(vm, arg(args, 0), get(vm, self, "x")));
    return Value();
}
Value setBottom(Vm& vm, const Value& self, std::span<const Value> args)
{
    set(vm, self, "height", minus(vm, arg(args, 0), get(vm, self, "y")));
    return Value();
}
// Copies the point's x and y into width and height unconverted; the position is untouched.
Value setSize(Vm& vm, const Value& self, std::span<const Value> args)
{
    set(vm, self, "width", get(vm, arg(args, 0), "x"));
    set(vm, self, "height", get(vm, arg(args, 0), "y"));
    return Value();
}
Value setTopLeft(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value p = arg(args, 0);
    moveNearEdge(vm, self, "x", "width", get(vm, p, "x"));
    moveNearEdge(vm, self, "y", "height", get(vm, p, "y"));
    return Value();
}
Value setBottomRight(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value p = arg(args, 0);
    set(vm, self, "width", minus(vm, get(vm, p, "x"), get(vm, self, "x")));
    set(vm, self, "height", minus(vm, get(vm, p, "y"), get(vm, self, "y")));
    return Value();
}

// Copies the raw property values, so non-number values are carried over as they are.
Value clone(Vm& vm, const Value& self, std::span<const Value>)
{
    return makeRect(vm, get(vm, self, "x"), get(vm, self, "y"), get(vm, self, "width"), get(vm, self, "height"));
}

// Half-open test: the left and top edges are inside, the right and bottom edges are not. For a box
// 0,0,10,10, (0,0) is inside and (10,5) is not. A NaN coordinate fails every comparison.
bool containsAt(const Box& b, double x, double y)
{
    return x >= b.x && x < b.right() && y >= b.y && y < b.bottom();
}

Value contains(Vm& vm, const Value& self, std::span<const Value> args)
{
    return Value(containsAt(boxOf(vm, self), num(vm, arg(args, 0)), num(vm, arg(args, 1))));
}

Value containsPoint(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value p = arg(args, 0);
    return Value(containsAt(boxOf(vm, self), num(vm, get(vm, p, "x")), num(vm, get(vm, p, "y"))));
}

// Unlike contains, every edge here is inclusive, so a rectangle contains itself.
Value containsRectangle(Vm& vm, const Value& self, std::span<const Value> args)
{
    Box b = boxOf(vm, self);
    Box o = boxOf(vm, arg(args, 0));
    return Value(o.x >= b.x && o.y >= b.y && o.right() <= b.right() && o.bottom() <= b.bottom());
}

Value equals(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value o = arg(args, 0);
    // Anything not a Rectangle instance is unequal; fields then compare loosely, so a string "5"
    // matches 5.
    if (!isInstance(vm, o, "Rectangle")) return Value(false);
    for (const char* n : kNames)
        if (!vm.looseEquals(get(vm, self, n), get(vm, o, n))) return Value(false);
    return Value(true);
}

// Grows by dx on each side: x=5, width=10, dx=2 gives x=3, width=14. y and height change the same
// way with dy.
void inflateBy(Vm& vm, const Value& self, const Value& dx, const Value& dy)
{
    set(vm, self, "x", minus(vm, get(vm, self, "x"), dx));
    set(vm, self, "width", plus(vm, get(vm, self, "width"), times(vm, Value(2), dx)));
    set(vm, self, "y", minus(vm, get(vm, self, "y"), dy));
    set(vm, self, "height", plus(vm, get(vm, self, "height"), times(vm, Value(2), dy)));
}

Value inflate(Vm& vm, const Value& self, std::span<const Value> args)
{
    inflateBy(vm, self, arg(args, 0), arg(args, 1));
    return Value();
}

Value inflatePoint(Vm& vm, const Value& self, std::span<const Value> args)
{
    inflateBy(vm, self, get(vm, arg(args, 0), "x"), get(vm, arg(args, 0), "y"));
    return Value();
}

// Example: a = 0,0,10,10 and b = 5,5,10,10 give x=5, y=5, r=10, btm=10, so the overlap is 5,5,5,5.
Box overlap(const Box& a, const Box& b)
{
    double x = std::max(a.x, b.x);
    double y = std::max(a.y, b.y);
    double r = std::min(a.right(), b.right());
    double btm = std::min(a.bottom(), b.bottom());
    // Rectangles that only touch (r equal to x) or do not meet give 0,0,0,0 instead of a negative
    // size.
    if (!(r > x) || !(btm > y)) return {0, 0, 0, 0};
    return {x, y, r - x, btm - y};
}

Value intersection(Vm& vm, const Value& self, std::span<const Value> args)
{
    return fromBox(vm, overlap(boxOf(vm, self), boxOf(vm, arg(args, 0))));
}

// True only when the overlap has positive area, so edge-touching rectangles do not intersect.
Value intersects(Vm& vm, const Value& self, std::span<const Value> args)
{
    return Value(!overlap(boxOf(vm, self), boxOf(vm, arg(args, 0))).empty());
}

Value isEmpty(Vm& vm, const Value& self, std::span<const Value>)
{
    return Value(boxOf(vm, self).empty());
}

void offsetBy(Vm& vm, const Value& self, const Value& dx, const Value& dy)
{
    set(vm, self, "x", plus(vm, get(vm, self, "x"), dx));
    set(vm, self, "y", plus(vm, get(vm, self, "y"), dy));
}

Value offset(Vm& vm, const Value& self, std::span<const Value> args)
{
    offsetBy(vm, self, arg(args, 0), arg(args, 1));
    return Value();
}

Value offsetPoint(Vm& vm, const Value& self, std::span<const Value> args)
{
    offsetBy(vm, self, get(vm, arg(args, 0), "x"), get(vm, arg(args, 0), "y"));
    return Value();
}

Value setEmpty(Vm& vm, const Value& self, std::span<const Value>)
{
    for (const char* n : kNames) set(vm, self, n, Value(0));
    return Value();
}

// An empty side adds nothing: the union is a copy of the other one.
Value unite(Vm& vm, const Value& self, std::span<const Value> args)
{
    Box a = boxOf(vm, self);
    Box b = boxOf(vm, arg(args, 0));
    if (a.empty()) return fromBox(vm, b);
    if (b.empty()) return fromBox(vm, a);
    // Example: 0,0,10,10 united with 5,5,10,10 spans from 0,0 to 15,15, giving width and height
    // 15.
    double x = std::min(a.x, b.x);
    double y = std::min(a.y, b.y);
    return fromBox(vm, {x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y});
}

// Produces text such as "(x=1, y=2, w=3, h=4)", with each value converted by vm.toString.
Value toString(Vm& vm, const Value& self, std::span<const Value>)
{
    static constexpr const char* kShown[] = {"x", "y", "w", "h"};
    std::string out = "(";
    for (std::size_t i = 0; i < 4; ++i) {
        if (i) out += ", ";
        out += kShown[i];
        out += '=';
        out += vm.toString(get(vm, self, kNames[i]));
        // The length built so far goes to checkTextLength after every field.
        vm.checkTextLength(out.size());
    }
    return Value(out + ")");
}

}  // namespace

// Installs the class on the given package object; x, y, width and height are not on the prototype
// but are set on each instance by rectCtor.
void installRectangle(Vm& vm, Object* package)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(rectCtor, nullptr, proto);
    // Each edge and corner pairs a getter with a setter defined above.
    defineAccessor(vm, proto, "left", getLeft, setLeft);
    defineAccessor(vm, proto, "top", getTop, setTop);
    defineAccessor(vm, proto, "right", getRight, setRight);
    defineAccessor(vm, proto, "bottom", getBottom, setBottom);
    defineAccessor(vm, proto, "size", getSize, setSize);
    defineAccessor(vm, proto, "topLeft", getTopLeft, setTopLeft);
    defineAccessor(vm, proto, "bottomRight", getBottomRight, setBottomRight);
    defineProperties(vm, proto,
        {
            {"clone", clone},
            {"contains", contains},
            {"containsPoint", containsPoint},
            {"containsRectangle", containsRectangle},
            {"equals", equals},
            {"inflate", inflate},
            {"inflatePoint", inflatePoint},
            {"intersection", intersection},
            {"intersects", intersects},
            {"isEmpty", isEmpty},
            {"offset", offset},
            {"offsetPoint", offsetPoint},
            {"setEmpty", setEmpty},
            {"union", unite},
            {"toString", toString},
        });
    package->put("Rectangle", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
