// flash.display.BitmapData through the VM, and the pixel buffer under it.
#include <gtest/gtest.h>

#include "Avm1TestSupport.h"
#include "player/avm1/builtins/PixelBuffer.h"

using namespace avm1test;
using namespace player::avm1;

namespace {

class BitmapDataTest : public ::testing::Test {
protected:
    void SetUp() override { vm = &host.start(8); }

    Value make(std::vector<Value> args)
    {
        Value display = vm->getMember(vm->getMember(Value(vm->global()), "flash"), "display");
        return vm->construct(vm->getMember(display, "BitmapData"), args);
    }
    Value call(const Value& self, const char* name, std::vector<Value> args = {})
    {
        return vm->callMethod(self, name, args);
    }
    double num(const Value& v) { return vm->toNumber(v); }

    FakeHost host;
    Vm* vm = nullptr;
};

TEST_F(BitmapDataTest, SizeLimitsRefuseConstruction)
{
    EXPECT_TRUE(make({Value(2880), Value(2880)}).isObject());
    struct Case {
        std::vector<Value> args;
    };
    const Case refused[] = {{{}}, {{Value(10)}}, {{Value(2881), Value(1)}}, {{Value(0), Value(5)}},
                            {{Value(-4), Value(5)}}, {{Value("x"), Value(5)}}};
    for (const Case& c : refused) EXPECT_TRUE(make(c.args).isUndefined()) << c.args.size();
}

TEST_F(BitmapDataTest, PixelsRoundTripThroughPremultipliedStorage)
{
    Value bmp = make({Value(3), Value(3), Value(true), Value(static_cast<double>(0xaabbccddu))});
    // Stored premultiplied, the colour reads back a little off.
    EXPECT_EQ(num(call(bmp, "getPixel", {Value(1), Value(1)})), 0xbbccdc);
    call(bmp, "setPixel32", {Value(0), Value(0), Value(static_cast<double>(0x12345678u))});
    EXPECT_EQ(static_cast<std::uint32_t>(vm->toInt32(call(bmp, "getPixel32", {Value(0), Value(0)}))), 0x12395571u);
    // setPixel keeps the alpha.
    call(bmp, "setPixel32", {Value(2), Value(2), Value(static_cast<double>(0x80ffffffu))});
    call(bmp, "setPixel", {Value(2), Value(2), Value(0xbbbbbb)});
    EXPECT_EQ(static_cast<std::uint32_t>(vm->toInt32(call(bmp, "getPixel32", {Value(2), Value(2)}))), 0x80bbbbbbu);
    // Outside the bitmap: 0; too few arguments: -1.
    EXPECT_EQ(num(call(bmp, "getPixel", {Value(5), Value(0)})), 0);
    EXPECT_EQ(num(call(bmp, "getPixel", {Value(0)})), -1);
    call(bmp, "dispose");
    EXPECT_EQ(num(vm->getMember(bmp, "width")), -1);
    EXPECT_EQ(num(call(bmp, "getPixel", {Value(0), Value(0)})), -1);
}

TEST_F(BitmapDataTest, CopiesReportBadSourcesAndClip)
{
    Value dst = make({Value(4), Value(4), Value(false), Value(0)});
    Value src = make({Value(2), Value(2), Value(false), Value(0xff0000)});
    Value rect = vm->getMember(src, "rectangle");
    Object* point = vm->newObject();
    point->put("x", Value(3));
    point->put("y", Value(3));
    EXPECT_EQ(num(call(dst, "copyPixels", {Value(vm->newObject()), rect, Value(point)})), -2);
    Object* noWidth = vm->newObject();
    noWidth->put("x", Value(0));
    noWidth->put("y", Value(0));
    noWidth->put("height", Value(1));
    EXPECT_EQ(num(call(dst, "copyPixels", {src, Value(noWidth), Value(point)})), -4);
    EXPECT_EQ(num(call(dst, "copyPixels", {src, rect, Value(point)})), 0);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(3), Value(3)})), 0xff0000);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(2), Value(2)})), 0);
    Value other = make({Value(2), Value(2), Value(false), Value(0xff0000)});
    call(other, "dispose");
    EXPECT_EQ(num(call(dst, "copyPixels", {other, rect, Value(point)})), -3);
}

TEST(PixelBuffer, FloodFillAndBoundsStayInsideTheBitmap)
{
    PixelBuffer p(5, 4, false, 0xff000000u);
    p.fillRect({2, -3, 1, 100}, 0xffffffffu);  // a wall down column 2, clipped
    p.floodFill(0, 0, 0xff00ff00u);
    EXPECT_EQ(p.pixel32(1, 3), 0xff00ff00u);
    EXPECT_EQ(p.pixel32(3, 0), 0xff000000u);
    PixelBuffer::Rect r = p.colorBounds(0xffffffffu, 0xff00ff00u, true);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.w, 2);
    EXPECT_EQ(r.h, 4);
    // Scrolling moves the content; uncovered pixels keep what they had.
    p.scroll(1, 0);
    EXPECT_EQ(p.pixel32(3, 0), 0xffffffffu);
    p.copyPixels(p, {-100, -100, 1000, 1000}, 1000, 0, false);
    EXPECT_EQ(p.pixel32(3, 0), 0xffffffffu);
}

}  // namespace

namespace {

TEST_F(BitmapDataTest, ThresholdCountsAndHitTestNeedsAlpha)
{
    Value src = make({Value(2), Value(2), Value(true), Value(0)});
    call(src, "setPixel32", {Value(0), Value(0), Value(static_cast<double>(0xff102030u))});
    Value dst = make({Value(2), Value(2), Value(true), Value(static_cast<double>(0xff000000u))});
    Value rect = vm->getMember(src, "rectangle");
    Object* origin = vm->newObject();
    // Three clear pixels are below the threshold; the solid one is not.
    Value n = call(dst, "threshold",
                   {src, rect, Value(origin), Value("<"), Value(static_cast<double>(0x01000000u)),
                    Value(static_cast<double>(0xffff0000u)), Value(static_cast<double>(0xff000000u))});
    EXPECT_EQ(num(n), 3);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(1), Value(1)})), 0xff0000);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(0), Value(0)})), 0);
    // Fewer than five arguments: -1.
    EXPECT_EQ(num(call(dst, "threshold", {src, rect, Value(origin), Value("<")})), -1);

    Object* at = vm->newObject();
    at->put("x", Value(0));
    at->put("y", Value(0));
    EXPECT_TRUE(vm->toBoolean(call(src, "hitTest", {Value(origin), Value(0), Value(at)})));
    at->put("x", Value(1));
    EXPECT_FALSE(vm->toBoolean(call(src, "hitTest", {Value(origin), Value(0), Value(at)})));
}

}  // namespace

namespace {

TEST_F(BitmapDataTest, MergeMovesEachChannelByItsMultiplier)
{
    Value dst = make({Value(1), Value(1), Value(false), Value(0x000000)});
    Value src = make({Value(1), Value(1), Value(false), Value(0xff8000)});
    Object* origin = vm->newObject();
    call(dst, "merge", {src, vm->getMember(src, "rectangle"), Value(origin), Value(128), Value(256), Value(0),
                        Value(256)});
    EXPECT_EQ(num(call(dst, "getPixel", {Value(0), Value(0)})), 0x7f8000);
    EXPECT_EQ(num(call(dst, "merge", {src})), -1);
}

}  // namespace

namespace {

TEST(PixelBufferNoise, FollowsTheSeededSequence)
{
    // Seed 1 gives 167, 241, 217, 42... (the generator's values modulo 256),
    // taken row by row and red, green, blue within a pixel.
    PixelBuffer colour(2, 1, false, 0);
    colour.noise(1, 0, 255, 7, false);
    EXPECT_EQ(colour.pixel32(0, 0), 0xffa7f1d9u);
    EXPECT_EQ(colour.pixel32(1, 0), 0xff2a82c8u);

    struct Case {
        std::int64_t seed;
        int low, high, channels;
        bool gray;
        std::uint32_t first;
    };
    const Case cases[] = {
        {0, 0, 255, 7, false, 0xffa7f1d9u},   // 0 plays as 1
        {-1, 0, 255, 7, false, 0xff4ee2b3u},  // -1 as 2
        {1, 10, 11, 7, false, 0xff0b0b0bu},   // low + value % (high - low + 1)
        {1, 10, 2, 7, false, 0xff0a0a0au},    // an empty range gives low
        {1, 0, 255, 1 | 2, false, 0xffa7f100u},
        {1, 0, 255, 4, true, 0xffa7a7a7u},    // one value for all three
    };
    for (const Case& c : cases) {
        PixelBuffer p(1, 1, false, 0);
        p.noise(c.seed, c.low, c.high, c.channels, c.gray);
        EXPECT_EQ(p.pixel32(0, 0), c.first) << c.seed << " " << c.low << " " << c.high;
    }
}

TEST(PixelBufferNoise, AlphaValuesGoInAsStored)
{
    // Gray 1 with alpha 1 is kept as a multiplied value, so it reads back
    // as full white of that alpha.
    PixelBuffer p(1, 1, true, 0);
    p.noise(5, 0, 1, 8, true);
    EXPECT_EQ(p.premultiplied()[0], 0x01010101u);
    EXPECT_EQ(p.pixel32(0, 0), 0x01ffffffu);
}

}  // namespace
