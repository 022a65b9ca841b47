#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/render/StrokeWidth.h"

using namespace player;

TEST(StrokeWidth, EachScaleModePicksItsScaleFromTheTransform)
{
    // A 40-twip line (2 pixels at scale 1).
    struct Case {
        bool noHScale;
        bool noVScale;
        swf::Matrix matrix;
        double pixels;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double c = std::cos(0.5), s = std::sin(0.5);
    const Case cases[] = {
        {false, false, {3, 0, 0, 3, 500, -70}, 6.0},       // uniform: the translation plays no part
        {false, false, {3 * c, 3 * s, -3 * s, 3 * c, 0, 0}, 6.0},  // turned
        {false, false, {1, 0, 0, 4, 0, 0}, 2.0},           // stretched: the smaller axis
        {false, false, {4, 0, 0, 1, 0, 0}, 2.0},
        // Slanted unevenly: axis scales 3.29 and 1.5.
        {false, false, {3.1575, -0.9266, -0.8603, 1.2287, 0, 0}, 2.0 * std::hypot(0.8603, 1.2287)},
        {true, false, {1, 0, 0, 4, 0, 0}, 8.0},            // vertical mode: the y axis
        {false, true, {1, 0, 0, 4, 0, 0}, 2.0},            // horizontal mode: the x axis
        {false, true, {4, 0, 0, 1, 0, 0}, 8.0},
        {true, true, {10, 0, 0, 10, 0, 0}, 2.0},           // no scaling: pixels stay pixels
        {false, false, {0, 0, 0, 0, 0, 0}, 0.0},           // collapsed
        {false, false, {nan, 0, 0, 1, 0, 0}, 0.0},         // broken numbers draw a hairline
    };
    for (const auto& k : cases) {
        swf::LineStyle line;
        line.width = 40;
        line.noHScale = k.noHScale;
        line.noVScale = k.noVScale;
        // The clip's matrix on a stage of 20 twips a pixel.
        swf::Matrix toDevice = k.matrix;
        for (double* v : {&toDevice.a, &toDevice.b, &toDevice.c, &toDevice.d})
            *v /= swf::kTwipsPerPixel;
        EXPECT_NEAR(render::strokeWidthPixels(line, toDevice), k.pixels, 1e-9)
            << k.noHScale << k.noVScale << " " << k.matrix.a << "," << k.matrix.d;
    }
}
