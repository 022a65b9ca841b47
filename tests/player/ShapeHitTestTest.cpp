// Point tests against shape outlines: fill rules, style groups, strokes, curves.
#include <gtest/gtest.h>

#include "player/display/ShapeHitTest.h"

using namespace player;

namespace {

swf::StyleChange styleAt(std::int32_t x, std::int32_t y, std::uint32_t fill1, std::uint32_t line = 0)
{
    swf::StyleChange change;
    change.moveX = x;
    change.moveY = y;
    change.fill0 = 0;
    change.fill1 = fill1;
    change.line = line;
    return change;
}

// A clockwise square contour with the fill on its right (inside).
void square(swf::Shape& shape, std::int32_t x, std::int32_t y, std::int32_t size, std::uint32_t fill1,
            std::uint32_t line = 0)
{
    shape.records.push_back(styleAt(x, y, fill1, line));
    shape.records.push_back(swf::StraightEdge{size, 0});
    shape.records.push_back(swf::StraightEdge{0, size});
    shape.records.push_back(swf::StraightEdge{-size, 0});
    shape.records.push_back(swf::StraightEdge{0, -size});
}

swf::Shape squareWithInnerSquare()
{
    swf::Shape shape;
    shape.styles.fills.resize(1);
    square(shape, 0, 0, 1000, 1);
    square(shape, 250, 250, 500, 1);
    return shape;
}

}  // namespace

TEST(ShapeHitTest, FillRulesDecideInnerContours)
{
    swf::Shape shape = squareWithInnerSquare();
    struct Case {
        double x, y;
        bool evenOdd, nonZero;
    };
    for (const Case& c : {Case{100, 100, true, true}, Case{500, 500, false, true}, Case{1500, 500, false, false},
                          Case{-1, 500, false, false}}) {
        EXPECT_EQ(display::shapeContains(shape, c.x, c.y, false), c.evenOdd) << c.x << "," << c.y;
        EXPECT_EQ(display::shapeContains(shape, c.x, c.y, true), c.nonZero) << c.x << "," << c.y;
    }
}

TEST(ShapeHitTest, EdgesWithTheSameFillOnBothSidesBoundNothing)
{
    swf::Shape shape;
    shape.styles.fills.resize(1);
    swf::StyleChange change = styleAt(0, 0, 1);
    change.fill0 = 1;
    shape.records.push_back(change);
    shape.records.push_back(swf::StraightEdge{0, 1000});
    EXPECT_FALSE(display::shapeContains(shape, -10, 500, true));
}

TEST(ShapeHitTest, StylesOfANewGroupAreCountedApart)
{
    // The second square names fill 1 of new arrays: it must not cancel the
    // first square's fill 1 where they overlap.
    swf::Shape shape;
    shape.styles.fills.resize(1);
    square(shape, 0, 0, 1000, 1);
    swf::StyleChange change = styleAt(0, 0, 1);
    change.newStyles = swf::StyleArrays{};
    change.newStyles->fills.resize(1);
    shape.records.push_back(change);
    shape.records.push_back(swf::StraightEdge{1000, 0});
    shape.records.push_back(swf::StraightEdge{0, 1000});
    shape.records.push_back(swf::StraightEdge{-1000, 0});
    shape.records.push_back(swf::StraightEdge{0, -1000});
    EXPECT_TRUE(display::shapeContains(shape, 500, 500, false));
}

TEST(ShapeHitTest, StrokesAndCurvesCount)
{
    swf::Shape stroke;
    swf::LineStyle thick;
    thick.width = 100;
    stroke.styles.lines.push_back(thick);
    stroke.records.push_back(styleAt(0, 0, 0, 1));
    stroke.records.push_back(swf::StraightEdge{1000, 0});
    EXPECT_TRUE(display::shapeContains(stroke, 500, 40, false));
    EXPECT_FALSE(display::shapeContains(stroke, 500, 60, false));
    EXPECT_FALSE(display::shapeContains(stroke, 1100, 0, false));

    // A bulge below a straight base: the point under the base but inside
    // the curve is filled; one below the curve's lowest point is not.
    swf::Shape bulge;
    bulge.styles.fills.resize(1);
    bulge.records.push_back(styleAt(0, 0, 1));
    bulge.records.push_back(swf::StraightEdge{1000, 0});
    bulge.records.push_back(swf::CurvedEdge{-500, 1000, -500, -1000});
    EXPECT_TRUE(display::shapeContains(bulge, 500, 400, false));
    EXPECT_FALSE(display::shapeContains(bulge, 500, 600, false));
}
