// Masks and scroll rectangles that scripts give clips, as drawn.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "Assembler.h"
#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"

using namespace player;

namespace {

// Shape coordinates are given in pixels and stored times 20, so a 100 x 20 stage is the 100 x 100
// pixel target.
constexpr int kTwips = 20;
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// Builds a rectangle as one solid fill: fill1 = 1 selects the only fill style, and the four edges
// return to the start so the outline closes. For example, rectangle(3, 20, 0, 20, 100, ...) spans
// 400..800 twips across and 0..2000 down.
swf::DefineShape rectangle(std::uint16_t id, int x, int y, int w, int h, swf::Rgba color)
{
    swf::DefineShape def;
    def.id = id;
    def.version = 3;
    def.bounds = {x * kTwips, (x + w) * kTwips, y * kTwips, (y + h) * kTwips};
    swf::FillStyle fill;
    fill.color = color;
    def.shape.styles.fills = {fill};
    swf::StyleChange start;
    start.moveX = x * kTwips;
    start.moveY = y * kTwips;
    start.fill1 = 1;
    def.shape.records = {start, swf::StraightEdge{w * kTwips, 0}, swf::StraightEdge{0, h * kTwips},
                         swf::StraightEdge{-w * kTwips, 0}, swf::StraightEdge{0, -h * kTwips}};
    return def;
}

// Uses an identity matrix so shapes stay at their own coordinates; a name is set only when given.
swf::PlaceObject place(std::uint16_t depth, std::uint16_t id, const char* name = nullptr)
{
    swf::PlaceObject p;
    p.depth = depth;
    p.characterId = id;
    p.matrix = swf::Matrix{};
    if (name != nullptr)
        p.name = std::string(name);
    return p;
}

// A sprite `id` holding the shapes given, each on its own depth.
void sprite(swf::TagWriter& tags, std::uint16_t id, std::vector<std::uint16_t> shapes)
{
    swf::TagWriter inner;
    // Shape i goes on depth i + 1, so later shapes draw above earlier ones.
    for (std::size_t i = 0; i < shapes.size(); ++i)
        inner.placeObject(place(static_cast<std::uint16_t>(i + 1), shapes[i]));
    inner.showFrame();
    tags.defineSprite(id, 1, inner);
}

struct MaskedMovie {
    std::shared_ptr<const swf::Movie> movie;
    std::unique_ptr<display::Player> player;
    std::vector<std::string> trace;

    // Writes a version 8 movie with a 100 x 100 pixel stage and collects its traces. The trace
    // handler captures this, so the object must stay where it was built.
    explicit MaskedMovie(const swf::TagWriter& tags)
    {
        swf::MovieWriterHeader header;
        header.version = 8;
        header.stage = {0, 100 * kTwips, 0, 100 * kTwips};
        movie = std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, tags)));
        player = std::make_unique<display::Player>(movie);
        player->setTraceHandler([this](const std::string& line) { trace.push_back(line); });
    }
    // Each call advances one frame before drawing, so the first call shows the first frame's
    // script applied. Antialiasing is off and the image is converted to RGB32 so pixels compare
    // exactly with qRgb values.
    QImage frame()
    {
        player->tick();
        render::QPainterRenderer target(100, 100);
        target.setAntialiasing(false);
        render::DisplayRenderer renderer(movie);
        renderer.render(*player, target);
        return target.image().convertToFormat(QImage::Format_RGB32);
    }
};

// Adds one frame per call: the script, then its showFrame, so call order is frame order.
void script(swf::TagWriter& tags, const std::string& source)
{
    tags.doAction(swf::DoAction{avm1test::assemble(source)});
    tags.showFrame();
}

}  // namespace

TEST(ScriptMask, AMaskShowsTheClipWhereItCoversAndIsNotDrawnItself)
{
    // "clip" is red all over; "m", above it, a blue band 20..40 wide.
    swf::TagWriter tags;
    tags.defineShape(rectangle(1, 0, 0, 100, 100, {255, 0, 0, 255}));
    sprite(tags, 2, {1});
    tags.defineShape(rectangle(3, 20, 0, 20, 100, {0, 0, 255, 255}));
    sprite(tags, 4, {3});
    tags.placeObject(place(1, 2, "clip"));
    tags.placeObject(place(2, 4, "m"));
    // Calls clip.setMask(m): the argument, the count 1, then the target and method name.
    script(tags, R"(
        Push "m"
        GetVariable
        Push 1, "clip"
        GetVariable
        Push "setMask"
        CallMethod
        Pop
    )");
    // The mask is taken away again: both draw as they are.
    script(tags, R"(
        Push null, 1, "clip"
        GetVariable
        Push "setMask"
        CallMethod
        Pop
    )");
    MaskedMovie run(tags);
    // Frame 1: the red clip shows only under the band at 20..40, and the blue mask itself is not
    // drawn.
    QImage masked = run.frame();
    EXPECT_EQ(masked.pixel(30, 50), kRed);
    EXPECT_EQ(masked.pixel(10, 50), kWhite);
    EXPECT_EQ(masked.pixel(60, 50), kWhite);
    // Frame 2: setMask(null) removes the mask, so blue draws over red at x = 30 and red shows
    // elsewhere.
    QImage plain = run.frame();
    EXPECT_EQ(plain.pixel(30, 50), kBlue);
    EXPECT_EQ(plain.pixel(10, 50), kRed);
    EXPECT_EQ(plain.pixel(60, 50), kRed);
}

TEST(ScriptMask, AMaskInsideTheClipItMasksIsDrawnOnce)
{
    // The mask is a child of the clip it masks: drawing the clip draws the
    // mask, which must not draw the clip again.
    swf::TagWriter tags;
    tags.defineShape(rectangle(1, 0, 0, 100, 100, {255, 0, 0, 255}));
    tags.defineShape(rectangle(2, 20, 0, 20, 100, {0, 0, 255, 255}));
    sprite(tags, 3, {2});
    swf::TagWriter inner;
    inner.placeObject(place(1, 1));
    inner.placeObject(place(2, 3, "m"));
    inner.showFrame();
    tags.defineSprite(4, 1, inner);
    tags.placeObject(place(1, 4, "clip"));
    script(tags, R"(
        Push "clip.m"
        GetVariable
        Push 1, "clip"
        GetVariable
        Push "setMask"
        CallMethod
        Pop
    )");
    MaskedMovie run(tags);
    QImage image = run.frame();
    // The clip and its mask child draw once: red inside the band, white at x = 10.
    EXPECT_EQ(image.pixel(30, 50), kRed);
    EXPECT_EQ(image.pixel(10, 50), kWhite);
}

TEST(ScrollRect, ShowsItsRectangleAtTheClipsOriginAndReadsBack)
{
    // Green all over with a red square at 50..60; the window 50..70 moves
    // to the clip's origin and nothing outside it shows.
    swf::TagWriter tags;
    tags.defineShape(rectangle(1, 0, 0, 100, 100, {0, 255, 0, 255}));
    tags.defineShape(rectangle(2, 50, 50, 10, 10, {255, 0, 0, 255}));
    sprite(tags, 3, {1, 2});
    tags.placeObject(place(1, 3, "s"));
    // InitObject with 4 pairs builds {x: 50, y: 50, width: 20, height: 20}; reading width back
    // traces "20".
    script(tags, R"(
        Push "s"
        GetVariable
        Push "scrollRect", "x", 50, "y", 50, "width", 20, "height", 20, 4
        InitObject
        SetMember
        Push "s"
        GetVariable
        Push "scrollRect"
        GetMember
        Push "width"
        GetMember
        Trace
    )");
    // Assigning null removes the rectangle, and reading it back gives undefined.
    script(tags, R"(
        Push "s"
        GetVariable
        Push "scrollRect", null
        SetMember
        Push "s"
        GetVariable
        Push "scrollRect"
        GetMember
        TypeOf
        Trace
    )");
    MaskedMovie run(tags);
    // The window at 50..70 is shifted to 0..20. The red 50..60 lands at 0..10 and green fills
    // 10..20. At 30,30 and 55,55 the pixels lie outside the window and stay white.
    QImage scrolled = run.frame();
    EXPECT_EQ(scrolled.pixel(5, 5), kRed);
    EXPECT_EQ(scrolled.pixel(15, 15), kGreen);
    EXPECT_EQ(scrolled.pixel(30, 30), kWhite);
    EXPECT_EQ(scrolled.pixel(55, 55), kWhite);
    // With the rectangle gone, the sprite draws in place and unclipped.
    QImage whole = run.frame();
    EXPECT_EQ(whole.pixel(55, 55), kRed);
    EXPECT_EQ(whole.pixel(30, 30), kGreen);
    EXPECT_EQ(run.trace, (std::vector<std::string>{"20", "undefined"}));
}
