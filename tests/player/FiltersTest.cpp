// Bitmap filters on small pictures where each pixel's answer is known.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "player/render/Filters.h"

using player::render::FilterImage;
using player::render::Filters;
namespace swf = player::swf;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// 20 x 20, transparent, with an opaque white square from (7, 7) to (12, 12).
FilterImage square()
{
    FilterImage image;
    image.width = image.height = 20;
    image.pixels.assign(400, 0);
    for (int y = 7; y < 13; ++y)
        for (int x = 7; x < 13; ++x)
            image.pixels[static_cast<std::size_t>(y * 20 + x)] = kWhite;
    return image;
}

std::uint32_t at(const FilterImage& image, int x, int y)
{
    return image.pixels[static_cast<std::size_t>(y * image.width + x)];
}

// A shadow without blur, moved 4 pixels right and down (at 45 degrees),
// opaque red.
swf::Filter sharpShadow()
{
    swf::Filter f;
    f.type = swf::FilterType::DropShadow;
    f.color = {255, 0, 0, 255};
    f.blurX = f.blurY = 1;
    f.angle = std::atan(1.0);
    f.distance = 4 * std::sqrt(2.0);
    f.strength = 1;
    f.passes = 1;
    f.compositeSource = true;
    return f;
}

}  // namespace

TEST(Filters, BoxBlurSpreadsEvenlyAndKeepsTheTotal)
{
    std::vector<float> plane(81, 0.0f);
    plane[40] = 9.0f;  // the centre of a 9 x 9 plane
    Filters::blur(plane, 9, 9, 3, 3, 1);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool near = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
            EXPECT_FLOAT_EQ(plane[static_cast<std::size_t>(y * 9 + x)], near ? 1.0f : 0.0f) << x << "," << y;
        }
    // Two passes reach further and still keep the total.
    Filters::blur(plane, 9, 9, 3, 3, 1);
    EXPECT_GT(plane[static_cast<std::size_t>(2 * 9 + 2)], 0.0f);
    EXPECT_NEAR(std::accumulate(plane.begin(), plane.end(), 0.0f), 9.0f, 1e-4);

    // An even width stays centred: its two end values count half each.
    std::vector<float> line = {0.0f, 0.0f, 4.0f, 0.0f, 0.0f};
    Filters::blur(line, 5, 1, 2, 1, 1);
    const float spread[] = {0.0f, 1.0f, 2.0f, 1.0f, 0.0f};
    for (std::size_t i = 0; i < line.size(); ++i)
        EXPECT_FLOAT_EQ(line[i], spread[i]) << i;
}

TEST(Filters, ShadowsAndGlowsByKind)
{
    struct Case {
        const char* name;
        swf::FilterType type;
        bool inner;
        bool knockout;
        std::uint32_t object;    // at (8, 8): inside, away from the shadow's reach inside
        std::uint32_t shadowed;  // at (14, 14): outside, where the moved square falls
        std::uint32_t edge;      // at (11, 11): inside, where the inner shadow falls
    };
    const Case cases[] = {
        {"drop shadow", swf::FilterType::DropShadow, false, false, kWhite, 0xFFFF0000, kWhite},
        {"knocked out", swf::FilterType::DropShadow, false, true, 0, 0xFFFF0000, 0},
        {"inner", swf::FilterType::DropShadow, true, false, 0xFFFF0000, 0, kWhite},
        {"glow", swf::FilterType::Glow, false, false, kWhite, 0, kWhite},
    };
    for (const auto& c : cases) {
        FilterImage image = square();
        swf::Filter f = sharpShadow();
        f.type = c.type;
        f.inner = c.inner;
        f.knockout = c.knockout;
        Filters::apply(image, {f}, 1.0);
        EXPECT_EQ(at(image, 8, 8), c.object) << c.name;
        EXPECT_EQ(at(image, 14, 14), c.shadowed) << c.name;
        EXPECT_EQ(at(image, 11, 11), c.edge) << c.name;
        EXPECT_EQ(at(image, 2, 2), 0u) << c.name;
    }
    // A blurred glow reaches around the square, fading outward.
    FilterImage glowing = square();
    swf::Filter glow = sharpShadow();
    glow.type = swf::FilterType::Glow;
    glow.blurX = glow.blurY = 5;
    Filters::apply(glowing, {glow}, 1.0);
    const auto alpha = [&](int x) { return at(glowing, x, 10) >> 24; };
    EXPECT_GT(alpha(6), alpha(5));
    EXPECT_GT(alpha(5), 0u);
    EXPECT_EQ(alpha(3), 0u);
    EXPECT_EQ(at(glowing, 10, 10), kWhite);
    // Twice the screen scale moves the shadow twice as far, and a blur of
    // one pixel (no blur) stays sharp there too.
    FilterImage scaled = square();
    Filters::apply(scaled, {sharpShadow()}, 2.0);
    EXPECT_EQ(at(scaled, 18, 18), 0xFFFF0000u);
    EXPECT_EQ(at(scaled, 15, 15), 0xFFFF0000u);
    EXPECT_EQ(at(scaled, 14, 14), 0u);
}

TEST(Filters, ColourMatrixWorksOnStraightColour)
{
    FilterImage image;
    image.width = 2;
    image.height = 1;
    // Opaque orange, and half-transparent red (premultiplied).
    image.pixels = {0xFFFF8000, 0x80800000};
    swf::Filter swap;
    swap.type = swf::FilterType::ColorMatrix;
    // Red and blue exchanged, alpha kept.
    swap.matrix = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    Filters::apply(image, {swap}, 1.0);
    EXPECT_EQ(image.pixels[0], 0xFF0080FFu);
    EXPECT_EQ(image.pixels[1], 0x80000080u);
    // Too short a matrix changes nothing.
    swap.matrix.resize(5);
    Filters::apply(image, {swap}, 1.0);
    EXPECT_EQ(image.pixels[0], 0xFF0080FFu);
}

TEST(Filters, AliasedPlacementStartsAQuarterIntoTheWholePixel)
{
    // The fraction an object stood at is dropped, whichever way it leans;
    // only the translation moves.
    const struct {
        double tx, ty, x, y;
    } cases[] = {
        {88.0, 86.95, 88.25, 86.25},
        {37.05, 204.5, 37.25, 204.25},
        {-3.6, -0.0, -3.75, 0.25},
    };
    for (const auto& c : cases) {
        const swf::Matrix m = Filters::aliasedPlacement(swf::Matrix{2.0, 0.5, -0.5, 3.0, c.tx, c.ty});
        EXPECT_DOUBLE_EQ(m.tx, c.x) << c.tx;
        EXPECT_DOUBLE_EQ(m.ty, c.y) << c.ty;
        EXPECT_EQ(m.a, 2.0);
        EXPECT_EQ(m.b, 0.5);
        EXPECT_EQ(m.c, -0.5);
        EXPECT_EQ(m.d, 3.0);
    }
    // Far off, or not a number, a position is left as it came.
    const swf::Matrix far = Filters::aliasedPlacement(swf::Matrix{1.0, 0.0, 0.0, 1.0, 1e12, std::nan("")});
    EXPECT_EQ(far.tx, 1e12);
    EXPECT_TRUE(std::isnan(far.ty));
}

TEST(Filters, ReachStaysBoundedForAnyNumbers)
{
    swf::Filter f;
    f.type = swf::FilterType::DropShadow;
    f.blurX = f.blurY = 4;
    f.passes = 2;
    f.distance = 10;
    // Half the blur per pass, the distance, and a pixel for the edge.
    EXPECT_EQ(Filters::reach({f}, 1.0), 15);
    EXPECT_EQ(Filters::reach({f}, 2.0), 29);
    for (double distance : {1e300, std::nan(""), HUGE_VAL}) {
        f.distance = distance;
        const int r = Filters::reach({f}, 1.0);
        EXPECT_GT(r, 0) << distance;
        EXPECT_LE(r, 1 << 20) << distance;
    }
}

TEST(Filters, GradientGlowTakesItsColourFromHowMuchOutlineReaches)
{
    // A ramp from clear to opaque red is the plain red glow: the glow's
    // opacity is the outline's, step by step.
    swf::Filter plain;
    plain.type = swf::FilterType::Glow;
    plain.color = {255, 0, 0, 255};
    plain.blurX = plain.blurY = 3;
    plain.strength = 1;
    plain.passes = 1;
    plain.compositeSource = true;
    swf::Filter ramp = plain;
    ramp.type = swf::FilterType::GradientGlow;
    ramp.gradientColors = {{255, 0, 0, 0}, {255, 0, 0, 255}};
    ramp.gradientRatios = {0, 255};
    FilterImage a = square();
    FilterImage b = square();
    Filters::apply(a, {plain}, 1.0);
    Filters::apply(b, {ramp}, 1.0);
    bool glowed = false;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift : {0, 8, 16, 24}) {
            const int pa = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
            const int pb = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            EXPECT_NEAR(pa, pb, 2) << "pixel " << i << " shift " << shift;
        }
        glowed = glowed || (a.pixels[i] != 0 && a.pixels[i] != kWhite);
    }
    EXPECT_TRUE(glowed);
    // Without stops there is nothing to glow with; the square stays.
    ramp.gradientColors.clear();
    ramp.gradientRatios.clear();
    FilterImage c = square();
    Filters::apply(c, {ramp}, 1.0);
    EXPECT_EQ(c.pixels, square().pixels);
}

TEST(Filters, GradientBevelLightsWithItsStartAndShadesWithItsEnd)
{
    // Plain: blue highlight, red shadow. Gradient: blue, clear, red.
    swf::Filter plain;
    plain.type = swf::FilterType::Bevel;
    plain.highlightColor = {0, 0, 255, 255};
    plain.color = {255, 0, 0, 255};
    plain.blurX = plain.blurY = 2;
    plain.angle = std::atan(1.0);
    plain.distance = 2;
    plain.strength = 1;
    plain.passes = 1;
    plain.inner = true;
    swf::Filter ramp = plain;
    ramp.type = swf::FilterType::GradientBevel;
    ramp.gradientColors = {{0, 0, 255, 255}, {0, 0, 0, 0}, {255, 0, 0, 255}};
    ramp.gradientRatios = {0, 128, 255};
    FilterImage a = square();
    FilterImage b = square();
    Filters::apply(a, {plain}, 1.0);
    Filters::apply(b, {ramp}, 1.0);
    auto red = [](std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); };
    auto blue = [](std::uint32_t p) { return static_cast<int>(p & 0xFF); };
    int lit = 0;
    for (auto [x, y] : {std::pair{7, 7}, std::pair{12, 12}, std::pair{7, 12}, std::pair{12, 7}}) {
        const std::uint32_t pa = at(a, x, y);
        const std::uint32_t pb = at(b, x, y);
        // Whichever side the plain bevel lights or shades, the gradient one does too.
        EXPECT_EQ(red(pa) > blue(pa), red(pb) > blue(pb)) << x << "," << y;
        EXPECT_EQ(red(pa) < blue(pa), red(pb) < blue(pb)) << x << "," << y;
        lit += red(pa) != blue(pa);
    }
    EXPECT_GE(lit, 2);
}
