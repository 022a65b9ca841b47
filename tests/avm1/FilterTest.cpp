// flash.filters through the VM, and the filters' way to and from the
// display list.
#include <gtest/gtest.h>

#include "Avm1TestSupport.h"
#include "player/avm1/builtins/ScriptFilter.h"

using namespace avm1test;
using namespace player::avm1;
namespace swf = player::swf;

namespace {

// Each test gets a fresh host and a version-8 VM from SetUp.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override { vm = &host.start(8); }

    Value make(const char* name, std::vector<Value> args = {})
    {
        // Constructors are reached the way a script would reach them, through the global
        // flash.filters object.
        Value filters = vm->getMember(vm->getMember(Value(vm->global()), "flash"), "filters");
        return vm->construct(vm->getMember(filters, name), args);
    }
    std::string text(const Value& self, const char* name) { return vm->toString(vm->getMember(self, name)); }
    void set(const Value& self, const char* name, const Value& v) { vm->setMember(self, name, v); }
    Value list(std::vector<Value> items) { return Value(static_cast<Object*>(vm->newArray(items))); }

    FakeHost host;
    Vm* vm = nullptr;
};

TEST_F(FilterTest, SettersClampAndRoundAsTheyReadBack)
{
    struct Case {
        const char* filter;
        const char* property;
        Value value;
        const char* reads;
    };
    // Each expected reading shows a rule. An angle of 366 wraps to 6 while -1 stays.
    // highlightColor -305419896 keeps its low 24 bits, giving 13347208. An alpha of 0.5 reads
    // 127/255. Quality stops at 15, blurX at 255 and scaleY at -65535. Fractions in componentX and
    // matrixX are cut toward zero. An unrecognised type or mode string falls back to "full" or
    // "wrap".
    const Case cases[] = {
        {"BevelFilter", "angle", Value(366), "6"},
        {"BevelFilter", "angle", Value(-1), "-1"},
        {"BevelFilter", "highlightAlpha", Value(0.5), "0.498039215686275"},
        {"BevelFilter", "highlightColor", Value(-305419896), "13347208"},
        {"BevelFilter", "quality", Value(100), "15"},
        {"BevelFilter", "strength", Value(-1), "0"},
        {"BevelFilter", "type", Value("INNER"), "full"},
        {"BlurFilter", "blurX", Value(256), "255"},
        {"BlurFilter", "blurY", Value(100.5), "100.5"},
        {"GlowFilter", "knockout", Value(Value::null()), "false"},
        {"DisplacementMapFilter", "componentX", Value(-234.5), "-234"},
        {"DisplacementMapFilter", "scaleY", Value(-65536), "-65535"},
        {"DisplacementMapFilter", "mode", Value("Color"), "wrap"},
        {"DisplacementMapFilter", "mode", Value("ignore"), "ignore"},
        {"ConvolutionFilter", "matrixX", Value(3.5), "3"},
    };
    for (const Case& c : cases) {
        // A new filter per case keeps one case's setting from leaking into the next.
        Value f = make(c.filter);
        set(f, c.property, c.value);
        EXPECT_EQ(text(f, c.property), c.reads) << c.filter << "." << c.property;
    }
}

TEST_F(FilterTest, ConstructorsFillDefaultsAndTakeArgumentsInOrder)
{
    Value glow = make("GlowFilter");
    EXPECT_EQ(text(glow, "color"), "16711680");
    EXPECT_EQ(text(glow, "blurX"), "6");
    // The default angle reads back as 44.9999999772279, not 45, and the test pins that exact text.
    EXPECT_EQ(text(make("BevelFilter"), "angle"), "44.9999999772279");
    // The third argument becomes color, the fifth blurX and the sixth blurY.
    Value shadow = make("DropShadowFilter", {Value(2), Value(1), Value(23), Value(1), Value(4), Value(2)});
    EXPECT_EQ(text(shadow, "color"), "23");
    EXPECT_EQ(text(shadow, "blurX"), "4");
    EXPECT_EQ(text(shadow, "blurY"), "2");
    // The default is the 4-by-5 identity, 20 entries.
    EXPECT_EQ(text(make("ColorMatrixFilter"), "matrix"), "1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0");
    // A clone is a separate filter with the same settings.
    Value copy = vm->callMethod(shadow, "clone", {});
    set(copy, "color", Value(5));
    EXPECT_EQ(text(shadow, "color"), "23");
    EXPECT_EQ(text(copy, "blurX"), "4");
}

TEST_F(FilterTest, GradientStopsFollowTheColours)
{
    Value f = make("GradientGlowFilter");
    set(f, "alphas", list({Value(1)}));
    // Alphas set before any colours read empty, because the stop count follows colors, which is
    // still empty.
    EXPECT_EQ(text(f, "alphas"), "");
    set(f, "colors", list({Value(-305419896), Value(10)}));
    EXPECT_EQ(text(f, "ratios"), "0,0");
    set(f, "ratios", list({Value(500), Value(50.5), Value(100)}));
    // Three ratios are cut to the two colours; 500 clamps to 255 and 50.5 drops its fraction.
    EXPECT_EQ(text(f, "ratios"), "255,50");
    set(f, "alphas", list({Value(0.5)}));
    // A missing alpha reads as opaque.
    EXPECT_EQ(text(f, "alphas"), "0.501960784313725,1");
    set(f, "ratios", list({Value(7)}));
    // A single ratio shortens the colours to one, and the first colour has already been masked to
    // 24 bits.
    EXPECT_EQ(text(f, "colors"), "13347208");
}

TEST_F(FilterTest, MatricesKeepTheirLengthsAndPad)
{
    Value colour = make("ColorMatrixFilter");
    set(colour, "matrix", list({Value(true), Value(Value::null())}));
    // true reads as 1, null as NaN, and the entries missing up to the full length pad as NaN.
    EXPECT_EQ(text(colour, "matrix").substr(0, 12), "1,NaN,NaN,Na");
    Value kernel = make("ConvolutionFilter");
    set(kernel, "matrix", list({Value(-1), Value(-2), Value(-3), Value(-4), Value(-5)}));
    set(kernel, "matrixX", Value(3));
    set(kernel, "matrixY", Value(2));
    // A 3-by-2 kernel needs six entries, so the five given are padded with a 0.
    EXPECT_EQ(text(kernel, "matrix"), "-1,-2,-3,-4,-5,0");
    set(kernel, "matrixX", Value(0));
    // A kernel size of 0 leaves the stored matrix as it was.
    EXPECT_EQ(text(kernel, "matrix"), "-1,-2,-3,-4,-5,0");
}

TEST_F(FilterTest, MapPointTakesBothCoordinatesOrNone)
{
    Value f = make("DisplacementMapFilter");
    Object* p = vm->newObject();
    p->put("x", Value(12.5));
    p->put("y", Value(-4200));
    set(f, "mapPoint", Value(p));
    // Both coordinates are taken, with x cut from 12.5 to 12.
    EXPECT_EQ(text(f, "mapPoint"), "(x=12, y=-4200)");
    Object* half = vm->newObject();
    half->put("x", Value(1));
    set(f, "mapPoint", Value(half));
    // An object lacking y resets the point to (0, 0) rather than keeping the old one.
    EXPECT_EQ(text(f, "mapPoint"), "(x=0, y=0)");
    // Only a bitmap is taken as the map.
    set(f, "mapBitmap", Value(45));
    EXPECT_TRUE(vm->getMember(f, "mapBitmap").isUndefined());
}

TEST(ScriptFilterTest, PlacementFiltersConvertBothWays)
{
    swf::Filter bevel;
    bevel.type = swf::FilterType::Bevel;
    bevel.color = swf::Rgba{0, 255, 0, 255};
    bevel.highlightColor = swf::Rgba{0, 0, 255, 128};
    bevel.onTop = true;
    bevel.passes = 2;
    // fromSwf maps the record's first colour to highlightColor and its second colour to color,
    // with the alpha coming from the second.
    ScriptFilter s = ScriptFilter::fromSwf(bevel);
    // The record's first colour is what scripts call the highlight.
    EXPECT_EQ(s.highlightColor, 0x00ff00);
    EXPECT_EQ(s.color, 0x0000ff);
    EXPECT_EQ(s.alpha, 128);
    EXPECT_EQ(s.type, 2);
    // Converting back yields a record equal to the original, passes and onTop included.
    EXPECT_EQ(s.toSwf(), bevel);
    // A displacement map filter has no record form, so toSwf gives an empty optional.
    EXPECT_FALSE(ScriptFilter(FilterKind::DisplacementMap).toSwf().has_value());
}

}  // namespace

// Running a filter's constructor again on a filter (a subclass calling
// super() twice) reads the arguments but keeps the first values.
TEST_F(FilterTest, ConstructingAFilterAgainKeepsItsValues)
{
    Value f = make("BlurFilter", {Value(10), Value(20)});
    Value ctor = vm->getMember(vm->getMember(vm->getMember(Value(vm->global()), "flash"), "filters"), "BlurFilter");
    Value again[] = {Value(30), Value(40)};
    // Calling the constructor with f as this runs it a second time on an existing filter.
    vm->call(ctor, f, again);
    EXPECT_EQ(text(f, "blurX"), "10");
    EXPECT_EQ(text(f, "blurY"), "20");
}
