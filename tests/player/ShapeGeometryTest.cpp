// Edge records to filled contours and strokes.
#include <gtest/gtest.h>

#include "player/render/GradientTable.h"
#include "player/render/MorphInterpolation.h"
#include "player/render/ShapeGeometry.h"

using namespace player;
using render::PathPoint;
using render::PathSegment;

namespace {

swf::FillStyle solid(std::uint8_t r)
{
    swf::FillStyle fill;
    fill.color = {r, 0, 0, 255};
    return fill;
}

swf::StyleChange moveTo(std::int32_t x, std::int32_t y)
{
    swf::StyleChange change;
    change.moveX = x;
    change.moveY = y;
    return change;
}

swf::StyleChange styles(std::optional<std::uint32_t> fill0, std::optional<std::uint32_t> fill1,
                        std::optional<std::uint32_t> line = std::nullopt)
{
    swf::StyleChange change;
    change.fill0 = fill0;
    change.fill1 = fill1;
    change.line = line;
    return change;
}

// Contours of a path as lists of points, starting with each Move.
std::vector<std::vector<PathPoint>> contours(const render::Path& path)
{
    std::vector<std::vector<PathPoint>> result;
    for (const auto& segment : path) {
        if (segment.kind == PathSegment::Kind::Move)
            result.emplace_back();
        result.back().push_back(segment.to);
    }
    return result;
}

}  // namespace

TEST(ShapeGeometry, SharedEdgeBoundsBothFillsAndContoursClose)
{
    // Two 100-twip squares side by side, drawn the way authoring tools do:
    // outlines clockwise on screen with the fill on their right (fill 1),
    // the shared middle edge once, downwards, with the right square on its
    // left (fill 0) and the left square on its right (fill 1), pieces out of
    // order.
    swf::Shape shape;
    shape.styles.fills = {solid(1), solid(2)};
    auto first = moveTo(100, 0);
    first.fill0 = 2;
    first.fill1 = 1;
    shape.records = {first, swf::StraightEdge{0, 100},  // middle edge, downwards
                     moveTo(100, 100), styles(0, 1), swf::StraightEdge{-100, 0},
                     swf::StraightEdge{0, -100}, swf::StraightEdge{100, 0},
                     moveTo(100, 0), styles(0, 2), swf::StraightEdge{100, 0},
                     swf::StraightEdge{0, 100}, swf::StraightEdge{-100, 0}};
    auto geometry = render::buildGeometry(shape);
    ASSERT_EQ(geometry.fills.size(), 2u);
    EXPECT_EQ(geometry.fills[0].style.color.r, 1);
    for (const auto& fill : geometry.fills) {
        auto loops = contours(fill.path);
        ASSERT_EQ(loops.size(), 1u);
        ASSERT_EQ(loops[0].size(), 5u);  // move + four edges
        EXPECT_EQ(loops[0].front(), loops[0].back()) << "contour not closed";
    }
    // The right square runs through the middle edge upwards (taken reversed).
    auto right = contours(geometry.fills[1].path)[0];
    EXPECT_EQ(right[0], (PathPoint{100, 100}));
    EXPECT_EQ(right[1], (PathPoint{100, 0}));
    EXPECT_FALSE(geometry.nonZeroWinding);
}

TEST(ShapeGeometry, StrokesFollowThePenAndNewStylesStartAGroup)
{
    swf::Shape shape;
    swf::LineStyle line;
    line.width = 20;
    shape.styles.lines = {line};
    shape.styles.fills = {solid(1)};
    swf::StyleChange restyle;
    swf::LineStyle wide;
    wide.width = 200;
    restyle.newStyles = swf::StyleArrays{{solid(9)}, {wide}};
    restyle.line = 1;
    restyle.fill1 = 1;
    shape.records = {moveTo(0, 0), styles(std::nullopt, std::nullopt, 1),
                     swf::StraightEdge{50, 0}, swf::CurvedEdge{25, 0, 0, 25},
                     moveTo(0, 100), swf::StraightEdge{10, 0},  // second polyline
                     restyle, swf::StraightEdge{10, 0}, swf::StraightEdge{0, 10},
                     swf::StraightEdge{-10, -10}};
    auto geometry = render::buildGeometry(shape, true);
    EXPECT_TRUE(geometry.nonZeroWinding);
    ASSERT_EQ(geometry.strokes.size(), 2u);
    EXPECT_EQ(geometry.strokes[0].style.width, 20);
    auto lines = contours(geometry.strokes[0].path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].back(), (PathPoint{75, 25}));
    EXPECT_EQ(geometry.strokes[0].path[2].kind, PathSegment::Kind::Quad);
    EXPECT_EQ(geometry.strokes[0].closed, (std::vector<bool>{false, false}));
    // The group after the new styles: its own fill, a closed triangle stroke.
    EXPECT_EQ(geometry.strokes[1].style.width, 200);
    EXPECT_EQ(geometry.strokes[1].closed, (std::vector<bool>{true}));
    ASSERT_EQ(geometry.fills.size(), 1u);
    EXPECT_EQ(geometry.fills[0].style.color.r, 9);
    // Style indices past the arrays are ignored rather than trusted.
    swf::Shape broken;
    broken.styles.fills = {solid(1)};
    broken.records = {styles(7, 9, 4), swf::StraightEdge{10, 10}};
    auto nothing = render::buildGeometry(broken);
    EXPECT_TRUE(nothing.fills.empty());
    EXPECT_TRUE(nothing.strokes.empty());
}

TEST(ShapeGeometry, MorphHalfwayBlendsEdgesAndStyles)
{
    swf::DefineMorphShape morph;
    swf::MorphFillStyle fill;
    fill.startColor = {0, 0, 0, 255};
    fill.endColor = {200, 100, 50, 255};
    morph.fills = {fill};
    auto start = moveTo(0, 0);
    start.fill1 = 1;
    morph.startRecords = {start, swf::StraightEdge{100, 0}, swf::StraightEdge{0, 100}};
    morph.endRecords = {moveTo(100, 100), swf::StraightEdge{300, 0},
                        swf::CurvedEdge{0, 100, 0, 100}};
    swf::Shape half = render::morphShapeAt(morph, 0.5);
    EXPECT_EQ(half.styles.fills[0].color, (swf::Rgba{100, 50, 25, 255}));
    auto move = std::get<swf::StyleChange>(half.records[0]);
    EXPECT_EQ(move.moveX, 50);
    EXPECT_EQ(std::get<swf::StraightEdge>(half.records[1]), (swf::StraightEdge{200, 0}));
    // Straight start and curved end meet as curves.
    EXPECT_EQ(std::get<swf::CurvedEdge>(half.records[2]), (swf::CurvedEdge{0, 75, 0, 75}));
}

TEST(GradientTable, RatiosAsMoviesUseThem)
{
    using swf::GradientStop;
    const swf::Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    swf::Gradient g;
    g.stops = {GradientStop{64, red}, GradientStop{192, blue}};
    auto table = render::gradientTable(g, {});
    EXPECT_EQ(table[0], red);     // before the first stop
    EXPECT_EQ(table[128], (swf::Rgba{128, 0, 128, 255}));
    EXPECT_EQ(table[255], blue);  // after the last

    // Equal ratios: a hard edge; falling ratios: only start the next blend.
    g.stops = {GradientStop{100, red}, GradientStop{100, green}, GradientStop{50, blue},
               GradientStop{200, red}};
    table = render::gradientTable(g, {});
    EXPECT_EQ(table[100], red);
    // Past 100 the next stop of at least that ratio is red at 200, blended
    // from the stop before it in file order: blue at 50.
    EXPECT_EQ(table[101], (swf::Rgba{87, 0, 168, 255}));
    EXPECT_EQ(table[255], red);

    // Linear-light blending is brighter halfway; colour transforms apply.
    g.stops = {GradientStop{0, {0, 0, 0, 255}}, GradientStop{255, {255, 255, 255, 255}}};
    g.interpolation = swf::InterpolationMode::Linear;
    table = render::gradientTable(g, swf::ColorTransform{1, 1, 0, 1, 0, 0, 10, 0});
    EXPECT_GT(table[128].r, 180);
    EXPECT_EQ(table[128].b, 10);
}
