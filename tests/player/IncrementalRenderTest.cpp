// A target that keeps its picture is redrawn only where the frame changed;
// every frame must still come out exactly as a full drawing of it.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"

using namespace player;

namespace {

constexpr int kTwips = 20;

swf::DefineShape disc(std::uint16_t id, int radius, const swf::FillStyle& fill, int lineWidth = 0)
{
    swf::DefineShape def;
    def.id = id;
    def.version = 3;
    const int r = radius * kTwips;
    def.bounds = {-r, r, -r, r};
    def.shape.styles.fills = {fill};
    swf::StyleChange start;
    start.moveX = r;
    start.moveY = 0;
    start.fill1 = 1;
    if (lineWidth > 0) {
        swf::LineStyle line;
        line.width = static_cast<std::uint16_t>(lineWidth * kTwips);
        line.color = {0, 0, 0, 255};
        line.join = swf::JoinStyle::Miter;
        def.shape.styles.lines = {line};
        start.line = 1;
    }
    def.shape.records = {start, swf::CurvedEdge{0, r, -r, 0}, swf::CurvedEdge{-r, 0, 0, -r},
                         swf::CurvedEdge{0, -r, r, 0}, swf::CurvedEdge{r, 0, 0, r}};
    return def;
}

swf::FillStyle solid(swf::Rgba color)
{
    swf::FillStyle fill;
    fill.color = color;
    return fill;
}

swf::FillStyle radial()
{
    swf::FillStyle fill;
    fill.type = swf::FillType::RadialGradient;
    fill.matrix = {0.002, 0, 0, 0.002, 0, 0};
    fill.gradient.stops = {{0, {255, 255, 0, 255}}, {255, {0, 0, 255, 160}}};
    return fill;
}

swf::PlaceObject at(std::uint16_t depth, double x, double y, std::optional<std::uint16_t> id = std::nullopt)
{
    swf::PlaceObject p;
    p.depth = depth;
    p.characterId = id;
    p.move = !id;
    p.matrix = swf::Matrix{1, 0, 0, 1, x * kTwips, y * kTwips};
    return p;
}

// Frames moving, recolouring, removing and adding shapes, masks, a blended
// and a filtered one, with still frames between them.
swf::TagWriter animation()
{
    swf::TagWriter tags;
    tags.setBackgroundColor({230, 240, 250, 255});
    tags.defineShape(disc(1, 20, solid({200, 30, 30, 255}), 3));
    tags.defineShape(disc(2, 25, radial()));
    tags.defineShape(disc(3, 18, solid({0, 0, 0, 255})));
    tags.placeObject(at(1, 30, 30, 1));
    tags.placeObject(at(2, 60, 40, 2));
    swf::PlaceObject mask = at(3, 100, 80, 3);
    mask.clipDepth = 5;
    tags.placeObject(mask);
    tags.placeObject(at(4, 110, 85, 2));
    swf::PlaceObject shadowed = at(6, 150, 40, 1);
    swf::Filter shadow;
    shadow.type = swf::FilterType::DropShadow;
    shadow.color = {0, 0, 0, 200};
    shadow.blurX = shadow.blurY = 4;
    shadow.distance = 6;
    shadow.angle = 0.7;
    shadow.strength = 1;
    shadow.passes = 1;
    shadow.compositeSource = true;
    shadowed.filters = std::vector<swf::Filter>{shadow};
    tags.placeObject(shadowed);
    swf::PlaceObject multiplied = at(7, 70, 120, 2);
    multiplied.blendMode = swf::BlendMode::Multiply;
    tags.placeObject(multiplied);
    tags.placeObject(at(9, 185, 150, 1));
    tags.showFrame();
    // 2: one shape moves by a fraction of a pixel and more.
    tags.placeObject(at(1, 34.5, 31.25));
    tags.showFrame();
    // 3: nothing changes.
    tags.showFrame();
    // 4: the mask moves over what it masks.
    tags.placeObject(at(3, 108, 86));
    tags.showFrame();
    // 5: a masked shape changes colour.
    swf::PlaceObject tinted;
    tinted.depth = 4;
    tinted.move = true;
    tinted.colorTransform = swf::ColorTransform{0.5, 1, 1, 1, 0, 60, 0, 0};
    tags.placeObject(tinted);
    tags.showFrame();
    // 6: one goes, the filtered one moves.
    tags.removeObject(swf::RemoveObject{2, std::nullopt});
    tags.placeObject(at(6, 140, 50));
    tags.showFrame();
    // 7: the blended one moves.
    tags.placeObject(at(7, 80, 110));
    tags.showFrame();
    // 8: a new one on top of the others.
    tags.placeObject(at(8, 75, 100, 1));
    tags.showFrame();
    // 9: nothing changes.
    tags.showFrame();
    // 10: two far corners change at once, a mask and what it shows lying
    // between them, outside both.
    tags.placeObject(at(1, 36, 32));
    tags.placeObject(at(9, 183, 148));
    tags.showFrame();
    return tags;
}

std::shared_ptr<const swf::Movie> animatedMovie()
{
    swf::MovieWriterHeader header;
    header.stage = {0, 200 * kTwips, 0, 160 * kTwips};
    return std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, animation())));
}

long pixelsDiffering(const QImage& a, const QImage& b)
{
    long count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

}  // namespace

TEST(IncrementalRender, EveryFrameMatchesAFullDrawingAndStillFramesDrawNothing)
{
    auto movie = animatedMovie();
    display::Player player(movie);
    render::DisplayRenderer kept(movie);
    render::DisplayRenderer fresh(movie);
    fresh.setIncremental(false);
    // Not a whole multiple of the stage, so shapes land between pixels.
    render::QPainterRenderer target(333, 271);
    // Kept pictures of shapes land on quarter pixels, which a fresh target
    // would not use: compare drawings made the same way.
    target.setShapeCaching(false);
    const render::DeviceRect whole{0, 0, 333, 271};
    for (int frame = 1; frame <= 10; ++frame) {
        player.tick();
        kept.render(player, target);
        render::QPainterRenderer full(333, 271);
        full.setShapeCaching(false);
        fresh.render(player, full);
        EXPECT_EQ(pixelsDiffering(target.image(), full.image()), 0) << "frame " << frame;
        const auto& changed = kept.changedAreas();
        if (frame == 3 || frame == 9) {
            EXPECT_TRUE(changed.empty()) << "frame " << frame;
        } else if (frame >= 4) {
            // Small changes redraw a part of the picture only.
            ASSERT_FALSE(changed.empty()) << "frame " << frame;
            EXPECT_FALSE(changed.size() == 1 && changed.front() == whole) << "frame " << frame;
        }
    }
}

TEST(IncrementalRender, ANewTargetOrAnotherRenderersPictureIsDrawnWhole)
{
    auto movie = animatedMovie();
    display::Player player(movie);
    render::DisplayRenderer first(movie);
    render::DisplayRenderer second(movie);
    render::QPainterRenderer target(200, 160);
    const render::DeviceRect whole{0, 0, 200, 160};
    player.tick();
    first.render(player, target);
    first.render(player, target);
    player.tick();
    // The other renderer has never drawn on this target.
    second.render(player, target);
    ASSERT_EQ(second.changedAreas().size(), 1u);
    EXPECT_EQ(second.changedAreas().front(), whole);
    // And the first one finds its picture painted over since.
    player.tick();
    first.render(player, target);
    ASSERT_EQ(first.changedAreas().size(), 1u);
    EXPECT_EQ(first.changedAreas().front(), whole);
}
