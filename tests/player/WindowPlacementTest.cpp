// The stage fitted into a window, and the pointer as an object's scripts see it.
#include <gtest/gtest.h>

#include "player/display/WindowPlacement.h"

using namespace player;
using player::display::pointerInObject;
using player::display::stageToWindow;

TEST(WindowPlacement, StageFitsWholeAndCentred)
{
    const swf::Rect stage{0, 11000, 0, 8000};  // 550 x 400
    struct Case {
        int width, height;
        double perTwip, tx, ty;
    } cases[] = {
        {0, 0, 0.05, 0, 0},         // no window: the stage's own pixels
        {1100, 800, 0.1, 0, 0},     // twice as large
        {1100, 1000, 0.1, 0, 100},  // taller: bands above and below
        {275, 400, 0.025, 0, 100},  // narrower: the width decides
    };
    for (const Case& c : cases) {
        swf::Matrix m = stageToWindow(stage, c.width, c.height);
        EXPECT_DOUBLE_EQ(m.a, c.perTwip) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(m.d, c.perTwip) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(m.tx, c.tx) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(m.ty, c.ty) << c.width << "x" << c.height;
    }
    // A stage whose corner is not the origin still starts at the window's.
    swf::Matrix shifted = stageToWindow(swf::Rect{200, 11200, -400, 7600}, 550, 400);
    EXPECT_DOUBLE_EQ(shifted.a * 200 + shifted.tx, 0.0);
    EXPECT_DOUBLE_EQ(shifted.d * -400 + shifted.ty, 0.0);
}

TEST(WindowPlacement, PointerInObjectKeepsWholeTwipsAndPixelOffsets)
{
    const swf::Matrix window = stageToWindow(swf::Rect{0, 11000, 0, 8000}, 0, 0);
    struct Case {
        swf::Matrix object;  // object to stage, twips
        double wx, wy, x, y;
    } cases[] = {
        // Offsets fall on whole pixels, ties to the even one: 125.5 -> 126, 320.25 -> 320.
        {{1, 0, 0, 1, 2510, 6405}, 308, 340, 182, 20},
        {{1, 0, 0, 1, 2530, 6410}, 308, 340, 182, 20},  // 126.5 -> 126, 320.5 -> 320
        // Scaled: whole twips, not the exact quotient (-133.33 would be -133.35).
        {{0.4199981689453125, 0, 0, 0.4199981689453125, 7286, 2842}, 308, 340, -133.3, 471.45},
        {{1.28466796875, 0.344207763671875, -0.344207763671875, 1.28466796875, 7667, 1242}, 309, 340, 0.35, 216.3},
        // Squashed flat: the window's pixels count as twips.
        {{0, 0, 0, 0, 0, 0}, 308, 339, 15.4, 16.95},
    };
    for (const Case& c : cases) {
        display::Point p = pointerInObject(window * c.object, c.wx, c.wy);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.object.tx << "," << c.object.ty;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.object.tx << "," << c.object.ty;
    }
    // In a window twice the stage's size the offset rounds in window pixels.
    const swf::Matrix twice = stageToWindow(swf::Rect{0, 11000, 0, 8000}, 1100, 800);
    display::Point p = pointerInObject(twice * swf::Matrix{1, 0, 0, 1, 2510, 6405}, 426, 623);
    EXPECT_DOUBLE_EQ(p.x, 87.5);   // 251 window pixels
    EXPECT_DOUBLE_EQ(p.y, -8.5);   // 640.5 -> 640
}
