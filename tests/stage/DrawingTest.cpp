// The pen methods: what a drawing records, and a scripted drawing as the
// player measures and draws it.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "Assembler.h"
#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/swf/Drawing.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"

using namespace player;

namespace {

// Where the pen stands after the records, and the edges that carry a line.
struct Walk {
    std::int32_t x = 0, y = 0;
    int stroked = 0, unstroked = 0;
};

Walk walk(const swf::Shape& shape)
{
    Walk w;
    std::uint32_t line = 0;
    for (const auto& record : shape.records) {
        if (const auto* change = std::get_if<swf::StyleChange>(&record)) {
            if (change->moveX) w.x = *change->moveX;
            if (change->moveY) w.y = *change->moveY;
            if (change->line) line = *change->line;
        } else if (const auto* edge = std::get_if<swf::StraightEdge>(&record)) {
            w.x += edge->dx;
            w.y += edge->dy;
            ++(line ? w.stroked : w.unstroked);
        } else if (const auto* curve = std::get_if<swf::CurvedEdge>(&record)) {
            w.x += curve->controlDx + curve->anchorDx;
            w.y += curve->controlDy + curve->anchorDy;
            ++(line ? w.stroked : w.unstroked);
        }
    }
    return w;
}

}  // namespace

TEST(Drawing, AFillClosesBackToItsStartInTheLineOfTheMoment)
{
    swf::Drawing d;
    swf::LineStyle line;
    line.width = 80;
    d.lineStyle(line);
    d.moveTo(100, 100);
    d.beginFill(swf::FillStyle{});
    d.lineTo(500, 100);
    d.curveTo(600, 300, 500, 500);
    // Read while open: the picture shows it closed, and the pen stays put.
    Walk open = walk(d.shape());
    EXPECT_EQ(open.x, 500);
    EXPECT_EQ(open.y, 500);
    EXPECT_EQ(open.stroked, 3);
    d.lineTo(100, 500);
    // Moving the pen ends that outline; the fill goes on from the new point.
    d.moveTo(1000, 1000);
    d.lineTo(1200, 1000);
    d.endFill();
    d.lineStyle(std::nullopt);
    d.lineTo(1200, 1200);
    Walk done = walk(d.shape());
    EXPECT_EQ(done.stroked, 4 + 2);
    EXPECT_EQ(done.unstroked, 1);
    EXPECT_EQ(done.x, 1200);
    EXPECT_EQ(done.y, 1200);
    // Bounds cover edges and control points, each with the whole width of
    // the stroke it was drawn in.
    ASSERT_TRUE(d.bounds());
    EXPECT_EQ(*d.bounds(), (swf::Rect{20, 1280, 20, 1200}));

    const auto before = d.revision();
    d.clear();
    EXPECT_TRUE(d.empty());
    EXPECT_FALSE(d.bounds());
    EXPECT_NE(d.revision(), before);
    d.moveTo(5, 5);
    EXPECT_FALSE(d.bounds()) << "a move alone draws nothing";
}

// Closing a fill draws its last edge but leaves the pen: a fill begun next
// starts where the pen was, so two triangles drawn corner to corner do not
// become one square.
TEST(Drawing, AClosedFillLeavesThePenWhereTheScriptPutIt)
{
    swf::Drawing d;
    d.beginFill(swf::FillStyle{});
    d.moveTo(0, 0);
    d.lineTo(0, 1000);
    d.lineTo(1000, 1000);
    d.beginFill(swf::FillStyle{});
    d.lineTo(1000, 0);
    d.lineTo(1000, 1000);
    d.endFill();
    swf::Shape shape = d.shape();
    // Every edge of the second fill runs along x = 1000.
    std::uint32_t fill = 0;
    std::int32_t x = 0;
    int secondFillEdges = 0;
    for (const auto& record : shape.records) {
        if (const auto* change = std::get_if<swf::StyleChange>(&record)) {
            if (change->moveX) x = *change->moveX;
            if (change->fill1) fill = *change->fill1;
        } else if (const auto* edge = std::get_if<swf::StraightEdge>(&record)) {
            if (fill == 2) {
                ++secondFillEdges;
                EXPECT_EQ(x, 1000);
                EXPECT_EQ(edge->dx, 0);
            }
            x += edge->dx;
        }
    }
    EXPECT_EQ(secondFillEdges, 2);
}

TEST(Drawing, ARunawayDrawingStopsGrowing)
{
    swf::Drawing d;
    for (std::size_t i = 0; i < swf::Drawing::kMaxRecords + 10; ++i)
        d.lineTo(static_cast<std::int32_t>(i % 2), 0);
    EXPECT_LT(d.shape().records.size(), swf::Drawing::kMaxRecords);
}

TEST(Drawing, ScriptsDrawBeneathChildrenAndMeasureWithTheirStrokes)
{
    // mc = createEmptyMovieClip("mc", 1); a red square 10..50 with a 4 pixel
    // black line, its last side left to the fill's own closing edge.
    const std::string source = R"(
        Push 1, "mc", 2, "_root"
        GetVariable
        Push "createEmptyMovieClip"
        CallMethod
        Pop
        Push 100, 0, 4, 3, "mc"
        GetVariable
        Push "lineStyle"
        CallMethod
        Pop
        Push 16711680, 1, "mc"
        GetVariable
        Push "beginFill"
        CallMethod
        Pop
        Push 10, 10, 2, "mc"
        GetVariable
        Push "moveTo"
        CallMethod
        Pop
        Push 10, 50, 2, "mc"
        GetVariable
        Push "lineTo"
        CallMethod
        Pop
        Push 50, 50, 2, "mc"
        GetVariable
        Push "lineTo"
        CallMethod
        Pop
        Push 50, 10, 2, "mc"
        GetVariable
        Push "lineTo"
        CallMethod
        Pop
        Push 0, "mc"
        GetVariable
        Push "endFill"
        CallMethod
        Pop
        Push "mc"
        GetVariable
        Push "_width"
        GetMember
        Trace
        Push 0, "mc"
        GetVariable
        Push "getBounds"
        CallMethod
        Push "xMin"
        GetMember
        Trace
    )";
    swf::TagWriter tags;
    tags.doAction(swf::DoAction{avm1test::assemble(source)});
    tags.showFrame();
    swf::MovieWriterHeader header;
    header.version = 8;
    header.stage = {0, 100 * 20, 0, 100 * 20};
    auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, tags)));
    display::Player player(movie);
    std::vector<std::string> lines;
    player.setTraceHandler([&](const std::string& line) { lines.push_back(line); });
    player.tick();
    EXPECT_EQ(lines, (std::vector<std::string>{"48", "6"}));

    render::QPainterRenderer target(100, 100);
    target.setAntialiasing(false);
    render::DisplayRenderer renderer(movie);
    renderer.render(player, target);
    const QImage image = target.image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(10, 30), qRgb(0, 0, 0)) << "the closing edge is stroked";
    EXPECT_EQ(image.pixel(30, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(70, 30), qRgb(255, 255, 255));
}
