// flash.display.BitmapData through the VM, and the pixel buffer under it.
#include <gtest/gtest.h>

#include <algorithm>

#include "Avm1TestSupport.h"
#include "player/avm1/builtins/DissolveOrder.h"
#include "player/avm1/builtins/PixelBuffer.h"

using namespace avm1test;
using namespace player::avm1;

namespace {

// Each test starts a fresh FakeHost at file version 8 and keeps the VM it hands back, so vm is
// valid only after SetUp has run.
class BitmapDataTest : public ::testing::Test {
protected:
    void SetUp() override { vm = &host.start(8); }

    // Walks _global.flash.display one member at a time and constructs BitmapData with the given
    // arguments. The tests expect a refused size to come back as undefined rather than as an
    // object.
    Value make(std::vector<Value> args)
    {
        // display is looked up again on every call, so a test that changes _global.flash between
        // calls sees its own change.
        Value display = vm->getMember(vm->getMember(Value(vm->global()), "flash"), "display");
        return vm->construct(vm->getMember(display, "BitmapData"), args);
    }
    Value call(const Value& self, const char* name, std::vector<Value> args = {})
    {
        // Goes through the VM's own method lookup, so prototypes and subclass overrides apply just
        // as they would in a script.
        return vm->callMethod(self, name, args);
    }
    // Uses the VM's number conversion, so an undefined or object answer compares as that
    // conversion gives it rather than failing to compile.
    double num(const Value& v) { return vm->toNumber(v); }

    FakeHost host;
    Vm* vm = nullptr;
};

// 2880 by 2880 is the largest size shown to construct. Each refused case breaks one rule: no
// arguments, only a width, a width one past the limit, a zero width, a negative width, and a width
// that is not a number.
TEST_F(BitmapDataTest, SizeLimitsRefuseConstruction)
{
    EXPECT_TRUE(make({Value(2880), Value(2880)}).isObject());
    struct Case {
        std::vector<Value> args;
    };
    const Case refused[] = {{{}}, {{Value(10)}}, {{Value(2881), Value(1)}}, {{Value(0), Value(5)}},
                            {{Value(-4), Value(5)}}, {{Value("x"), Value(5)}}};
    // The argument count is streamed so a failure shows which row of the table it came from.
    for (const Case& c : refused) EXPECT_TRUE(make(c.args).isUndefined()) << c.args.size();
}

TEST_F(BitmapDataTest, PixelsRoundTripThroughPremultipliedStorage)
{
    // A transparent 3x3 filled with alpha 0xaa. getPixel leaves the alpha out and answers only the
    // colour.
    Value bmp = make({Value(3), Value(3), Value(true), Value(static_cast<double>(0xaabbccddu))});
    // Stored premultiplied, the colour reads back a little off.
    EXPECT_EQ(num(call(bmp, "getPixel", {Value(1), Value(1)})), 0xbbccdc);
    call(bmp, "setPixel32", {Value(0), Value(0), Value(static_cast<double>(0x12345678u))});
    // toInt32 answers a signed value, so the cast back to unsigned lets the test compare with hex
    // colours that have the top bit set. At alpha 0x12 the stored colour comes back far from
    // 0x345678.
    EXPECT_EQ(static_cast<std::uint32_t>(vm->toInt32(call(bmp, "getPixel32", {Value(0), Value(0)}))), 0x12395571u);
    // setPixel keeps the alpha.
    call(bmp, "setPixel32", {Value(2), Value(2), Value(static_cast<double>(0x80ffffffu))});
    // (2,2) already holds alpha 0x80, so this call should replace only the colour bits.
    call(bmp, "setPixel", {Value(2), Value(2), Value(0xbbbbbb)});
    EXPECT_EQ(static_cast<std::uint32_t>(vm->toInt32(call(bmp, "getPixel32", {Value(2), Value(2)}))), 0x80bbbbbbu);
    // Outside the bitmap: 0; too few arguments: -1.
    EXPECT_EQ(num(call(bmp, "getPixel", {Value(5), Value(0)})), 0);
    // A lone x coordinate counts as too few arguments and gives -1, not 0.
    EXPECT_EQ(num(call(bmp, "getPixel", {Value(0)})), -1);
    call(bmp, "dispose");
    // After dispose, both the size getters and the pixel methods answer -1.
    EXPECT_EQ(num(vm->getMember(bmp, "width")), -1);
    EXPECT_EQ(num(call(bmp, "getPixel", {Value(0), Value(0)})), -1);
}

// copyPixels answers 0 on success and a distinct negative code for each kind of bad argument. This
// test checks -2, -3 and -4.
TEST_F(BitmapDataTest, CopiesReportBadSourcesAndClip)
{
    Value dst = make({Value(4), Value(4), Value(false), Value(0)});
    Value src = make({Value(2), Value(2), Value(false), Value(0xff0000)});
    Value rect = vm->getMember(src, "rectangle");
    Object* point = vm->newObject();
    point->put("x", Value(3));
    point->put("y", Value(3));
    // A plain object in place of a bitmap source gives -2.
    EXPECT_EQ(num(call(dst, "copyPixels", {Value(vm->newObject()), rect, Value(point)})), -2);
    Object* noWidth = vm->newObject();
    noWidth->put("x", Value(0));
    noWidth->put("y", Value(0));
    noWidth->put("height", Value(1));
    // A rectangle object with no width gives -4.
    EXPECT_EQ(num(call(dst, "copyPixels", {src, Value(noWidth), Value(point)})), -4);
    // The 2x2 red source lands at (3,3) in a 4x4 target, so only pixel (3,3) falls inside and the
    // rest is clipped.
    EXPECT_EQ(num(call(dst, "copyPixels", {src, rect, Value(point)})), 0);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(3), Value(3)})), 0xff0000);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(2), Value(2)})), 0);
    Value other = make({Value(2), Value(2), Value(false), Value(0xff0000)});
    call(other, "dispose");
    // A source that has been disposed gives -3, a different code from a non-bitmap source.
    EXPECT_EQ(num(call(dst, "copyPixels", {other, rect, Value(point)})), -3);
}

TEST(PixelBuffer, FloodFillAndBoundsStayInsideTheBitmap)
{
    // An opaque black 5x4 buffer. The fill rectangle spans rows -3 to 96 and is clipped to rows 0
    // to 3 of column 2.
    PixelBuffer p(5, 4, false, 0xff000000u);
    p.fillRect({2, -3, 1, 100}, 0xffffffffu);  // a wall down column 2, clipped
    // The fill starts at (0,0) and stops at the white wall. Columns 0 and 1 turn green and columns
    // 3 and 4 stay black.
    p.floodFill(0, 0, 0xff00ff00u);
    EXPECT_EQ(p.pixel32(1, 3), 0xff00ff00u);
    EXPECT_EQ(p.pixel32(3, 0), 0xff000000u);
    // Mask all bits, colour green, searching for matches. The green block gives x 0, width 2 and
    // the full height of 4.
    PixelBuffer::Rect r = p.colorBounds(0xffffffffu, 0xff00ff00u, true);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.w, 2);
    EXPECT_EQ(r.h, 4);
    // Scrolling moves the content; uncovered pixels keep what they had.
    p.scroll(1, 0);
    // The wall has moved from column 2 to column 3.
    EXPECT_EQ(p.pixel32(3, 0), 0xffffffffu);
    // The destination x of 1000 puts every pixel of the oversized source rectangle outside the
    // buffer, so the self-copy changes nothing.
    p.copyPixels(p, {-100, -100, 1000, 1000}, 1000, 0, false);
    EXPECT_EQ(p.pixel32(3, 0), 0xffffffffu);
}

}  // namespace

namespace {

TEST_F(BitmapDataTest, ThresholdCountsAndHitTestNeedsAlpha)
{
    // Only (0,0) of the source is opaque. The other three pixels have alpha 0.
    Value src = make({Value(2), Value(2), Value(true), Value(0)});
    call(src, "setPixel32", {Value(0), Value(0), Value(static_cast<double>(0xff102030u))});
    Value dst = make({Value(2), Value(2), Value(true), Value(static_cast<double>(0xff000000u))});
    Value rect = vm->getMember(src, "rectangle");
    Object* origin = vm->newObject();
    // Three clear pixels are below the threshold; the solid one is not.
    Value n = call(dst, "threshold",
                   {src, rect, Value(origin), Value("<"), Value(static_cast<double>(0x01000000u)),
                    Value(static_cast<double>(0xffff0000u)), Value(static_cast<double>(0xff000000u))});
    // The mask 0xff000000 compares alpha alone. The three alpha-0 pixels are below 0x01000000 and
    // turn red, so the count is 3.
    EXPECT_EQ(num(n), 3);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(1), Value(1)})), 0xff0000);
    // (0,0) fails the test and keeps the destination's black, because no copy-source flag was
    // passed.
    EXPECT_EQ(num(call(dst, "getPixel", {Value(0), Value(0)})), 0);
    // Fewer than five arguments: -1.
    EXPECT_EQ(num(call(dst, "threshold", {src, rect, Value(origin), Value("<")})), -1);

    Object* at = vm->newObject();
    at->put("x", Value(0));
    at->put("y", Value(0));
    // hitTest takes the first point, an alpha threshold of 0 and a second point. (0,0) has alpha
    // 0xff and hits.
    EXPECT_TRUE(vm->toBoolean(call(src, "hitTest", {Value(origin), Value(0), Value(at)})));
    at->put("x", Value(1));
    // (1,0) has alpha 0, so the same threshold misses.
    EXPECT_FALSE(vm->toBoolean(call(src, "hitTest", {Value(origin), Value(0), Value(at)})));
}

}  // namespace

namespace {

TEST_F(BitmapDataTest, MergeMovesEachChannelByItsMultiplier)
{
    // Multipliers are out of 256 per channel, in the order red, green, blue, alpha.
    Value dst = make({Value(1), Value(1), Value(false), Value(0x000000)});
    Value src = make({Value(1), Value(1), Value(false), Value(0xff8000)});
    Object* origin = vm->newObject();
    call(dst, "merge", {src, vm->getMember(src, "rectangle"), Value(origin), Value(128), Value(256), Value(0),
                        Value(256)});
    // Red 0 + (0xff - 0) * 128 / 256 = 127.5, which lands at 0x7f. Green takes the source's 0x80
    // whole and blue stays 0, giving 0x7f8000.
    EXPECT_EQ(num(call(dst, "getPixel", {Value(0), Value(0)})), 0x7f8000);
    // A source with no rectangle, point or multipliers gives -1.
    EXPECT_EQ(num(call(dst, "merge", {src})), -1);
}

}  // namespace

namespace {

TEST(PixelBufferNoise, FollowsTheSeededSequence)
{
    // Seed 1 gives 167, 241, 217, 42... (the generator's values modulo 256),
    // taken row by row and red, green, blue within a pixel.
    PixelBuffer colour(2, 1, false, 0);
    // Channel bits 1, 2 and 4 select red, green and blue. Range 0 to 255 keeps each value as it
    // is.
    colour.noise(1, 0, 255, 7, false);
    EXPECT_EQ(colour.pixel32(0, 0), 0xffa7f1d9u);
    EXPECT_EQ(colour.pixel32(1, 0), 0xff2a82c8u);

    struct Case {
        std::int64_t seed;
        int low, high, channels;
        bool gray;
        std::uint32_t first;
    };
    // Every case uses a fresh 1x1 buffer, so only the first values of each sequence matter. For
    // low 10 and high 11: 10 + 167 % 2 = 11, which is 0x0b in every channel.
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
        // With gray set, one value from the sequence fills red, green and blue together.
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
    // The raw storage holds 1 in all four bytes: alpha 1 with colour channels already multiplied.
    EXPECT_EQ(p.premultiplied()[0], 0x01010101u);
    EXPECT_EQ(p.pixel32(0, 0), 0x01ffffffu);
}

}  // namespace

namespace {

TEST(PixelBufferDraw, PaintsThroughPlacementInsideClip)
{
    // A 2x2 red source with one green pixel at (1,1), used to tell which source pixel reached a
    // target pixel.
    PixelBuffer src(2, 2, false, 0xffff0000u);
    src.setPixel32(1, 1, 0xff00ff00u);
    struct Case {
        const char* what;
        PixelBuffer::Placement at;
        PixelBuffer::Rect clip;
        int x, y;
        std::uint32_t expected;
    };
    PixelBuffer::Placement shifted;
    shifted.tx = 3;
    shifted.ty = 3;
    PixelBuffer::Placement doubled;
    // Scale 2 on both axes. Target (3,3) halves back to source pixel (1,1), which is green, and
    // target (1,1) halves back to (0,0), which is red.
    doubled.a = doubled.d = 2;
    PixelBuffer::Placement tinted;
    tinted.mul[0] = 0.5;  // red halved
    tinted.add[2] = 16;   // blue raised
    // Every case draws into a fresh 8x8 blue buffer. The tinted row works out as red 0xff * 0.5 =
    // 0x7f and blue 0 + 16 = 0x10.
    const Case cases[] = {
        {"identity", {}, {0, 0, 8, 8}, 1, 1, 0xff00ff00u},
        {"outside the source", {}, {0, 0, 8, 8}, 2, 2, 0xff0000ffu},
        {"translated", shifted, {0, 0, 8, 8}, 4, 4, 0xff00ff00u},
        {"scaled, nearest pixel", doubled, {0, 0, 8, 8}, 3, 3, 0xff00ff00u},
        {"scaled, first pixel", doubled, {0, 0, 8, 8}, 1, 1, 0xffff0000u},
        {"colour transform", tinted, {0, 0, 8, 8}, 0, 0, 0xff7f0010u},
        {"outside the clip", {}, {1, 0, 1, 8}, 0, 0, 0xff0000ffu},
        {"inside the clip", {}, {1, 0, 1, 8}, 1, 1, 0xff00ff00u},
    };
    for (const Case& c : cases) {
        PixelBuffer dst(8, 8, false, 0xff0000ffu);
        // drawBitmap answers true whenever the placement can be inverted, even when the clip
        // leaves nothing to paint.
        EXPECT_TRUE(dst.drawBitmap(src, c.at, c.clip));
        EXPECT_EQ(dst.pixel32(c.x, c.y), c.expected) << c.what;
    }
    // A flat placement cannot be inverted and paints nothing.
    PixelBuffer::Placement flat;
    // With a set to 0 the matrix has no inverse, so no target pixel can be mapped back to the
    // source.
    flat.a = 0;
    PixelBuffer dst(2, 2, false, 0xff0000ffu);
    EXPECT_FALSE(dst.drawBitmap(src, flat, {0, 0, 2, 2}));
    EXPECT_EQ(dst.pixel32(0, 0), 0xff0000ffu);
}

TEST(PixelBufferDraw, FaintSourceBlendsOverDestination)
{
    PixelBuffer src(1, 1, true, 0x80ffffffu);
    PixelBuffer dst(1, 1, false, 0xff000000u);
    dst.drawBitmap(src, {}, {0, 0, 1, 1});
    // White at alpha 0x80 over opaque black gives 0x80 gray, and the result stays opaque.
    EXPECT_EQ(dst.pixel32(0, 0), 0xff808080u);
}

TEST_F(BitmapDataTest, DrawTakesBitmapsAndRefusesWhenDisposed)
{
    Value dst = make({Value(4), Value(4), Value(false), Value(static_cast<double>(0xff0000ffu))});
    Value src = make({Value(4), Value(4), Value(false), Value(static_cast<double>(0xffff0000u))});
    Object* clip = vm->newObject();
    clip->put("x", Value(1));
    clip->put("y", Value(1));
    clip->put("width", Value(2));
    clip->put("height", Value(2));
    // The arguments are source, matrix, colour transform, blend mode and clip. The three undefined
    // values leave the placement as identity, so only the 2x2 clip at (1,1) is painted.
    call(dst, "draw", {src, Value(), Value(), Value(), Value(clip)});
    EXPECT_EQ(num(call(dst, "getPixel", {Value(1), Value(1)})), 0xff0000);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(3), Value(3)})), 0x0000ff);
    call(dst, "dispose");
    // A disposed target answers -1 from draw.
    EXPECT_EQ(num(call(dst, "draw", {src})), -1);
}

TEST_F(BitmapDataTest, OpaqueThresholdKeepsTheAlphaItWrites)
{
    // A faint source copied into an opaque bitmap keeps its multiplied
    // value and alpha; the colour search of an opaque bitmap ignores alpha.
    Value src = make({Value(1), Value(2), Value(true), Value(static_cast<double>(0x12345678u))});
    Value dst = make({Value(1), Value(2), Value(false), Value(static_cast<double>(0xaabbccddu))});
    // An opaque bitmap forces alpha to 0xff whatever colour it was built with.
    EXPECT_EQ(static_cast<std::uint32_t>(vm->toInt32(call(dst, "getPixel32", {Value(0), Value(0)}))), 0xffbbccddu);
    Object* origin = vm->newObject();
    Object* top = vm->newObject();
    top->put("x", Value(0));
    top->put("y", Value(0));
    top->put("width", Value(1));
    top->put("height", Value(1));
    // With mask 0 every pixel masks to 0 and so equals threshold 0. The single pixel of the 1x1
    // rectangle counts, giving 1.
    Value n = call(dst, "threshold",
                   {src, Value(top), Value(origin), Value("=="), Value(0), Value(0), Value(0), Value(true)});
    EXPECT_EQ(num(n), 1);
    // Threshold 1 under mask -1 matches nothing, and the copy-source flag then copies the source
    // pixel in. It reads back as alpha 0x12 with channels 04 06 08, the source's multiplied
    // values, even though the target is opaque.
    call(dst, "threshold", {src, Value(top), Value(origin), Value("=="), Value(1), Value(0), Value(-1), Value(true)});
    EXPECT_EQ(static_cast<std::uint32_t>(vm->toInt32(call(dst, "getPixel32", {Value(0), Value(0)}))), 0x12040608u);
    Value bounds = call(dst, "getColorBoundsRect",
                        {Value(static_cast<double>(0xff000000u)), Value(static_cast<double>(0xaa000000u))});
    // Both rows are reported, although neither pixel has alpha 0xaa.
    EXPECT_EQ(num(vm->getMember(bounds, "height")), 2);
}

// The search for pixels unlike the colour: a lone match in the top left
// corner is lost, as the recorded player loses it, but not once another
// pixel joins it, nor anywhere else.
TEST(PixelBuffer, ColorBoundsOfUnlikePixels)
{
    struct Case {
        std::vector<std::pair<int, int>> green;
        PixelBuffer::Rect expected;
    };
    const Case cases[] = {
        {{}, {0, 0, 0, 0}},
        {{{0, 0}}, {0, 0, 0, 0}},
        {{{0, 0}, {1, 1}}, {0, 0, 2, 2}},
        {{{1, 1}}, {1, 1, 1, 1}},
        {{{2, 0}}, {2, 0, 1, 1}},
        {{{0, 2}}, {0, 2, 1, 1}},
    };
    // Each case starts from a fresh white 3x3 and paints its own green pixels.
    for (const Case& c : cases) {
        PixelBuffer p(3, 3, true, 0xffffffffu);
        for (auto [x, y] : c.green) p.setPixel32(x, y, 0xff00ff00u);
        // Passing false searches for pixels that differ from white under a full mask.
        PixelBuffer::Rect r = p.colorBounds(0xffffffffu, 0xffffffffu, false);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

TEST(PixelBuffer, MergedCopyDropsTheDestinationsFraction)
{
    PixelBuffer dst(1, 1, true, 0x45112233u);
    PixelBuffer src(1, 1, true, 0x22445566u);
    // Passing true for the last argument merges alpha instead of replacing the destination pixel.
    dst.copyPixels(src, {0, 0, 1, 1}, 0, 0, true);
    EXPECT_EQ(dst.pixel32(0, 0), 0x5d243147u);
}

}  // namespace

namespace {

TEST(DissolveOrder, VisitsEveryPixelOncePerCycle)
{
    // Areas cover 1, powers of two, their neighbours and larger sizes, and seeds include 0 and
    // negative values.
    for (std::int64_t area : {1, 2, 3, 4, 5, 7, 8, 9, 100, 257, 1000})
        for (std::int64_t seed : {0, 1, 5, -3, 100000}) {
            DissolveOrder order(area, seed);
            std::vector<int> seen(static_cast<std::size_t>(area), 0);
            // area calls to next() must land inside 0 to area-1, or the index would run outside
            // seen.
            for (std::int64_t i = 0; i < area; ++i) ++seen[static_cast<std::size_t>(order.next())];
            // Each of the area slots counted exactly once means the order neither repeats nor
            // skips a pixel.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), area) << area << " " << seed;
        }
}

TEST_F(BitmapDataTest, PixelDissolveCarriesOnFromTheSeedItAnswers)
{
    // Checks all 16 pixels of a 4x4 through getPixel32 and counts those equal to colour.
    auto countOf = [&](const Value& bmp, std::uint32_t colour) {
        int n = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                n += static_cast<std::uint32_t>(vm->toInt32(call(bmp, "getPixel32", {Value(x), Value(y)}))) == colour;
        return n;
    };
    Value dst = make({Value(4), Value(4), Value(true), Value(0)});
    Value src = make({Value(4), Value(4), Value(false), Value(0xff0000)});
    Value rect = vm->getMember(src, "rectangle");
    Object* origin = vm->newObject();
    // Without a pixel count, pixelDissolve answers -1 and changes nothing.
    EXPECT_EQ(num(call(dst, "pixelDissolve", {src, rect, Value(origin), Value(7)})), -1);
    // The answer is the seed to pass next time to carry on the same order.
    Value next = call(dst, "pixelDissolve", {src, rect, Value(origin), Value(7), Value(5)});
    EXPECT_EQ(countOf(dst, 0xffff0000u), 5);
    call(dst, "pixelDissolve", {src, rect, Value(origin), next, Value(11)});
    // 5 + 11 = 16, so the second call covers exactly the pixels the first call left.
    EXPECT_EQ(countOf(dst, 0xffff0000u), 16);
    // From itself the pixels take the fill colour; a negative count takes them all.
    call(dst, "pixelDissolve",
         {dst, rect, Value(origin), Value(3), Value(-1), Value(static_cast<double>(0xff00ff00u))});
    EXPECT_EQ(countOf(dst, 0xff00ff00u), 16);
}

TEST_F(BitmapDataTest, PerlinNoiseFollowsSeedAndChannels)
{
    // Paints a fresh 16x16 and returns the method's answer together with every pixel, read row by
    // row.
    auto paint = [&](bool transparent, std::vector<Value> args) {
        Value bmp = make({Value(16), Value(16), Value(transparent), Value(0)});
        Value answer = call(bmp, "perlinNoise", std::move(args));
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels.push_back(static_cast<std::uint32_t>(vm->toInt32(call(bmp, "getPixel32", {Value(x), Value(y)}))));
        return std::make_pair(num(answer), pixels);
    };
    // The arguments are base 8 by 8, 3 octaves, the seed, no stitching, fractal noise, the channel
    // bits and the gray flag.
    auto args = [](double seed, double channels, bool gray) {
        return std::vector<Value>{Value(8), Value(8), Value(3), Value(seed), Value(false), Value(true),
                                  Value(channels), Value(gray)};
    };
    // Five arguments, stopping before fractal noise, are refused with -1.
    EXPECT_EQ(paint(false, {Value(8), Value(8), Value(3), Value(1), Value(false)}).first, -1);
    const auto first = paint(false, args(1, 7, false));
    EXPECT_EQ(first.first, 0);
    // The same seed must give identical pixels on a new bitmap, so the noise depends on nothing
    // but its arguments.
    EXPECT_EQ(first.second, paint(false, args(1, 7, false)).second);
    EXPECT_NE(first.second, paint(false, args(2, 7, false)).second);
    // The pixels vary, and only in the channels asked for.
    EXPECT_NE(std::count(first.second.begin(), first.second.end(), first.second[0]), 256);
    // Channel bit 1 alone leaves green and blue at 0 and alpha at 0xff, since the bitmap is
    // opaque.
    for (std::uint32_t p : paint(false, args(1, 1, false)).second) EXPECT_EQ(p & 0xff00ffffu, 0xff000000u);
    for (std::uint32_t p : paint(false, args(1, 7, true)).second) {
        EXPECT_EQ((p >> 16) & 0xff, p & 0xff);
        EXPECT_EQ((p >> 8) & 0xff, p & 0xff);
    }
}

}  // namespace

TEST_F(BitmapDataTest, ApplyFilterRecoloursThroughAColourMatrixAndAClonePassesItsPrototypeOn)
{
    Value src = make({Value(4), Value(4), Value(false), Value(static_cast<double>(0xff102030u))});
    Value dst = make({Value(4), Value(4), Value(false), Value(0)});
    Value filters = vm->getMember(Value(vm->global()), "flash");
    filters = vm->getMember(filters, "filters");
    // Red and blue swap places; green is doubled plus 1.
    const double m[20] = {0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    Value list = vm->construct(vm->getMember(Value(vm->global()), "Array"), std::vector<Value>{});
    for (int i = 0; i < 20; ++i) call(list, "push", {Value(m[i])});
    Value filter = vm->construct(vm->getMember(filters, "ColorMatrixFilter"), std::vector<Value>{list});
    Value geom = vm->getMember(vm->getMember(Value(vm->global()), "flash"), "geom");
    Value rect = vm->construct(vm->getMember(geom, "Rectangle"), std::vector<Value>{Value(0), Value(0), Value(2), Value(2)});
    Value point = vm->construct(vm->getMember(geom, "Point"), std::vector<Value>{Value(1), Value(1)});
    // The 2x2 rectangle lands at point (1,1), so only pixels (1,1) to (2,2) change.
    EXPECT_EQ(num(call(dst, "applyFilter", {src, rect, point, filter})), 0);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(1), Value(1)})), 0x304110);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(2), Value(2)})), 0x304110);
    EXPECT_EQ(num(call(dst, "getPixel", {Value(0), Value(0)})), 0) << "outside the area";
    EXPECT_EQ(num(call(dst, "getPixel", {Value(3), Value(3)})), 0) << "outside the area";
    // A blur grows the area by half its size each way.
    Value blur = vm->construct(vm->getMember(filters, "BlurFilter"), std::vector<Value>{Value(8), Value(4)});
    Value grown = call(dst, "generateFilterRect", {rect, blur});
    // Blur 8 by 4 grows the 2x2 by 4 and 2 on each side: x -4, y -2, width 2 + 8 = 10, height 2 +
    // 4 = 6.
    EXPECT_EQ(vm->toString(grown), "(x=-4, y=-2, w=10, h=6)");
    call(src, "dispose");
    // Once the bitmap is disposed, both filter methods answer -1 whichever bitmap they are called
    // on.
    EXPECT_EQ(num(call(src, "generateFilterRect", {rect, blur})), -1);
    EXPECT_EQ(num(call(src, "applyFilter", {dst, rect, point, filter})), -1);

    // A subclass's bitmap: its copy is one too.
    Object* proto = vm->newObject();
    // The new prototype sits above the BitmapData prototype, so the bitmap methods are still found
    // through it.
    proto->setProto(dst.asObject()->proto());
    vm->setMember(Value(proto), "tag", Value(7));
    dst.asObject()->setProto(proto);
    Value copy = call(dst, "clone");
    ASSERT_TRUE(copy.isObject());
    // The clone takes the subclass prototype rather than the plain BitmapData one, so members set
    // there, such as tag, reach it.
    EXPECT_EQ(copy.asObject()->proto(), proto);
    EXPECT_EQ(num(vm->getMember(copy, "tag")), 7);
    EXPECT_EQ(num(call(copy, "getPixel", {Value(1), Value(1)})), 0x304110);
}
