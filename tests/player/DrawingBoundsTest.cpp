// The bounds scripts measure of what they drew with the pen.
#include <gtest/gtest.h>

#include "player/swf/Drawing.h"

using namespace player::swf;

namespace {

LineStyle pen(std::uint16_t widthTwips)
{
    LineStyle line;
    line.width = widthTwips;
    return line;
}

void expectRect(const std::optional<Rect>& r, std::int32_t xMin, std::int32_t xMax, std::int32_t yMin,
                std::int32_t yMax)
{
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->xMin, xMin);
    EXPECT_EQ(r->xMax, xMax);
    EXPECT_EQ(r->yMin, yMin);
    EXPECT_EQ(r->yMax, yMax);
}

TEST(DrawingBounds, EachEdgeCountsTheWholeWidthOfItsOwnStroke)
{
    Drawing d;
    EXPECT_FALSE(d.bounds().has_value());
    d.lineStyle(pen(400));
    d.moveTo(2000, 2000);
    d.lineTo(4000, 4000);
    expectRect(d.bounds(), 1600, 4400, 1600, 4400);
    // A hairline adds nothing, and the wide pen before it does not widen it.
    d.lineStyle(pen(0));
    d.moveTo(4400, 3600);
    d.lineTo(5600, 3600);
    expectRect(d.bounds(), 1600, 5600, 1600, 4400);
    // Without a line style the edges count bare.
    d.lineStyle(std::nullopt);
    d.lineTo(5600, 6000);
    expectRect(d.bounds(), 1600, 5600, 1600, 6000);
}

TEST(DrawingBounds, CurveControlPointAndClosingEdgeCount)
{
    Drawing d;
    d.lineStyle(pen(40));
    d.moveTo(1000, 1000);
    d.beginFill(FillStyle{});
    d.curveTo(400, 1200, 1000, 1400);
    expectRect(d.bounds(), 360, 1040, 960, 1440);
    // The fill closes with an edge in the pen of the moment.
    d.lineStyle(pen(200));
    d.endFill();
    expectRect(d.bounds(), 360, 1200, 800, 1600);
    d.clear();
    EXPECT_FALSE(d.bounds().has_value());
}

}  // namespace
