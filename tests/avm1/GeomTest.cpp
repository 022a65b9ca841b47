// flash.geom: Point, Matrix, Rectangle and ColorTransform driven through the
// VM as a movie would use them.
#include <gtest/gtest.h>

#include "Avm1TestSupport.h"

using namespace avm1test;
using namespace player::avm1;

namespace {

class Geom : public ::testing::Test {
protected:
    void SetUp() override { vm = &host.start(8); }

    Value make(const char* cls, std::vector<Value> args = {})
    {
        Value package = vm->getMember(vm->getMember(Value(vm->global()), "flash"), "geom");
        return vm->construct(vm->getMember(package, cls), args);
    }
    std::string call(const Value& self, const char* name, std::vector<Value> args = {})
    {
        return vm->toString(vm->callMethod(self, name, args));
    }
    std::string str(const Value& v) { return vm->toString(v); }

    FakeHost host;
    Vm* vm = nullptr;
};

TEST_F(Geom, PointArithmeticFollowsScriptOperators)
{
    Value p = make("Point", {Value(3), Value(4)});
    EXPECT_EQ(str(p), "(x=3, y=4)");
    EXPECT_EQ(vm->toNumber(vm->getMember(p, "length")), 5);
    // `+` joins text where a member holds text; `-` turns it into a number.
    Value q = make("Point", {Value("a"), Value(1)});
    EXPECT_EQ(call(p, "add", {q}), "(x=3a, y=5)");
    EXPECT_EQ(call(p, "subtract", {q}), "(x=NaN, y=3)");
    // Only two numbers are normalized.
    vm->callMethod(q, "normalize", std::vector<Value>{Value(1)});
    EXPECT_EQ(str(q), "(x=a, y=1)");
    vm->callMethod(p, "normalize", std::vector<Value>{Value(10)});
    EXPECT_EQ(str(p), "(x=6, y=8)");
    // A missing argument stays undefined instead of defaulting to zero.
    EXPECT_EQ(str(make("Point", {Value(1)})), "(x=1, y=undefined)");
}

TEST_F(Geom, MatrixOperations)
{
    Value m = make("Matrix", {Value(2), Value(3), Value(5), Value(7), Value(9), Value(11)});
    vm->callMethod(m, "invert", {});
    EXPECT_EQ(str(m), "(a=-7, b=3, c=5, d=-2, tx=8, ty=-5)");
    Value n = make("Matrix");
    vm->callMethod(n, "createGradientBox", std::vector<Value>{Value(200), Value(300)});
    EXPECT_EQ(str(n), "(a=0.1220703125, b=0, c=0, d=0.18310546875, tx=100, ty=150)");
    Value s = make("Matrix", {Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)});
    vm->callMethod(s, "scale", std::vector<Value>{Value(2), Value(3)});
    EXPECT_EQ(str(s), "(a=2, b=6, c=6, d=12, tx=10, ty=18)");
    Value pt = make("Point", {Value(1), Value(1)});
    EXPECT_EQ(call(s, "transformPoint", {pt}), "(x=18, y=36)");
    // A singular matrix has no inverse and becomes the identity.
    Value flat = make("Matrix", {Value(1), Value(2), Value(2), Value(4), Value(1), Value(1)});
    vm->callMethod(flat, "invert", {});
    EXPECT_EQ(str(flat), "(a=1, b=0, c=0, d=1, tx=0, ty=0)");
    // An object that borrows rotate is not a matrix and keeps its values.
    Object* fake = vm->newObject();
    fake->put("a", Value(1));
    fake->put("rotate", vm->getMember(vm->getMember(make("Matrix"), "__proto__"), "rotate"));
    vm->callMethod(Value(fake), "rotate", std::vector<Value>{Value(1)});
    EXPECT_EQ(vm->toNumber(vm->getMember(Value(fake), "a")), 1);
}

TEST_F(Geom, RectangleEdgesAndSetOperations)
{
    Value r = make("Rectangle", {Value(10), Value(20), Value(30), Value(40)});
    EXPECT_EQ(str(r), "(x=10, y=20, w=30, h=40)");
    EXPECT_EQ(str(vm->getMember(r, "bottomRight")), "(x=40, y=60)");
    vm->setMember(r, "left", Value(0));
    EXPECT_EQ(str(r), "(x=0, y=20, w=40, h=40)");
    // Right and bottom edges are outside.
    EXPECT_EQ(call(r, "contains", {Value(39), Value(20)}), "true");
    EXPECT_EQ(call(r, "contains", {Value(40), Value(20)}), "false");
    Value o = make("Rectangle", {Value(30), Value(50), Value(100), Value(100)});
    EXPECT_EQ(call(r, "intersection", {o}), "(x=30, y=50, w=10, h=10)");
    EXPECT_EQ(call(r, "union", {o}), "(x=0, y=20, w=130, h=130)");
    Value apart = make("Rectangle", {Value(500), Value(500), Value(1), Value(1)});
    EXPECT_EQ(call(r, "intersects", {apart}), "false");
    EXPECT_EQ(call(r, "intersection", {apart}), "(x=0, y=0, w=0, h=0)");
    vm->callMethod(r, "inflate", std::vector<Value>{Value(1), Value(2)});
    EXPECT_EQ(str(r), "(x=-1, y=18, w=42, h=44)");
}

TEST_F(Geom, ColorTransformKeepsNumbers)
{
    Value c = make("ColorTransform");
    EXPECT_EQ(str(c), "(redMultiplier=1, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, redOffset=0, "
                      "greenOffset=0, blueOffset=0, alphaOffset=0)");
    vm->setMember(c, "rgb", Value(0xff3300));
    EXPECT_EQ(str(vm->getMember(c, "rgb")), "16724736");
    EXPECT_EQ(str(vm->getMember(c, "redMultiplier")), "0");
    EXPECT_EQ(str(vm->getMember(c, "greenOffset")), "51");
    // Fewer than eight arguments leave the neutral transform.
    EXPECT_EQ(str(vm->getMember(make("ColorTransform", {Value(2)}), "redMultiplier")), "1");
    Value half = make("ColorTransform",
                      {Value(0.5), Value(0.5), Value(0.5), Value(1), Value(10), Value(10), Value(10), Value(0)});
    Value shift = make("ColorTransform",
                       {Value(1), Value(1), Value(1), Value(1), Value(100), Value(0), Value(0), Value(0)});
    vm->callMethod(half, "concat", std::vector<Value>{shift});
    EXPECT_EQ(str(vm->getMember(half, "redOffset")), "60");
}

// A clip's transform speaks for the clip: each read is a fresh copy, each
// store goes to the display list, shear included.
TEST_F(Geom, TransformReadsAndWritesTheClip)
{
    FakeHost::Clip& mc = host.addChild(host.root(), "mc");
    Value clip(static_cast<Object*>(mc.object));
    mc.matrix = {2, 0.5, 0, 1, 10, 20};
    Value t = vm->getMember(clip, "transform");
    Value m = vm->getMember(t, "matrix");
    EXPECT_EQ(str(m), "(a=2, b=0.5, c=0, d=1, tx=10, ty=20)");
    vm->setMember(m, "tx", Value(99));
    EXPECT_EQ(mc.matrix.tx, 10);
    vm->setMember(t, "matrix", make("Matrix", {Value(1), Value(0), Value(0.25), Value(3), Value(5), Value(6)}));
    EXPECT_EQ(mc.matrix.c, 0.25);
    EXPECT_EQ(mc.matrix.d, 3);
    EXPECT_EQ(mc.matrix.ty, 6);
    // Any object with the members serves; a value that is none changes nothing.
    Object* plain = vm->newObject();
    for (const char* n : {"a", "b", "c", "d", "tx", "ty"}) plain->put(n, Value(7));
    vm->setMember(t, "matrix", Value(plain));
    EXPECT_EQ(mc.matrix.b, 7);
    vm->setMember(t, "matrix", Value(3));
    EXPECT_EQ(mc.matrix.b, 7);

    // Colour as ColorTransform objects; only those are taken.
    mc.color.multiply[0] = 0.5;
    mc.color.add[2] = 40;
    Value ct = vm->getMember(t, "colorTransform");
    EXPECT_EQ(str(vm->getMember(ct, "redMultiplier")), "0.5");
    EXPECT_EQ(str(vm->getMember(ct, "blueOffset")), "40");
    vm->setMember(ct, "greenOffset", Value(-8));
    vm->setMember(t, "colorTransform", ct);
    EXPECT_EQ(mc.color.add[1], -8);
    vm->setMember(t, "colorTransform", Value(plain));
    EXPECT_EQ(mc.color.add[1], -8);

    // Storing one clip's transform in another copies matrix and colour.
    FakeHost::Clip& other = host.addChild(host.root(), "other");
    vm->setMember(Value(static_cast<Object*>(other.object)), "transform", t);
    EXPECT_EQ(other.matrix.b, 7);
    EXPECT_EQ(other.color.add[1], -8);
}

TEST_F(Geom, TransformConcatenatesThroughParentsAndNeedsALiveClip)
{
    FakeHost::Clip& outer = host.addChild(host.root(), "outer");
    FakeHost::Clip& inner = host.addChild(outer, "inner");
    host.root().matrix = {1, 0, 0, 1, 100, 0};
    outer.matrix = {2, 0, 0, 2, 10, 10};
    inner.matrix = {0, 1, -1, 0, 5, 0};
    outer.color.multiply[3] = 0.5;
    outer.color.add[3] = 10;
    inner.color.add[3] = 20;
    Value t = make("Transform", {Value(static_cast<Object*>(inner.object))});
    // Inner turns a quarter, outer doubles and moves, the root moves again.
    EXPECT_EQ(str(vm->getMember(t, "concatenatedMatrix")), "(a=0, b=2, c=-2, d=0, tx=120, ty=10)");
    Value cct = vm->getMember(t, "concatenatedColorTransform");
    EXPECT_EQ(str(vm->getMember(cct, "alphaMultiplier")), "0.5");
    EXPECT_EQ(str(vm->getMember(cct, "alphaOffset")), "20");

    // No clip, no transform; one whose clip left the stage answers nothing.
    EXPECT_TRUE(make("Transform").isUndefined());
    EXPECT_TRUE(make("Transform", {Value(vm->newObject())}).isUndefined());
    inner.object->removed = true;
    EXPECT_TRUE(vm->getMember(t, "matrix").isUndefined());
    vm->setMember(t, "matrix", make("Matrix"));
    EXPECT_EQ(inner.matrix.a, 0);
}

}  // namespace
