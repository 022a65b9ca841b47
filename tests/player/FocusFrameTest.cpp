// The keyboard focus shows as a yellow frame drawn over everything: around
// a button's hit area, shown by keys and hidden by the mouse.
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
constexpr int kTab = 9;
constexpr int kEscape = 27;

swf::DefineShape square(std::uint16_t id, int half, swf::Rgba color)
{
    swf::DefineShape def;
    def.id = id;
    def.version = 3;
    const int r = half * kTwips;
    def.bounds = {-r, r, -r, r};
    swf::FillStyle fill;
    fill.color = color;
    def.shape.styles.fills = {fill};
    swf::StyleChange start;
    start.moveX = -r;
    start.moveY = -r;
    start.fill1 = 1;
    def.shape.records = {start, swf::StraightEdge{2 * r, 0}, swf::StraightEdge{0, 2 * r},
                         swf::StraightEdge{-2 * r, 0}, swf::StraightEdge{0, -2 * r}};
    return def;
}

// A button at (50, 50) showing a 10 px square that is clicked anywhere in
// a 30 px one, over a blue backdrop.
std::shared_ptr<const swf::Movie> buttonMovie()
{
    swf::TagWriter tags;
    tags.setBackgroundColor({0, 0, 255, 255});
    tags.defineShape(square(1, 5, {255, 0, 0, 255}));
    tags.defineShape(square(2, 15, {0, 255, 0, 255}));
    swf::DefineButton button;
    button.id = 3;
    swf::ButtonRecord shown;
    shown.states = swf::kButtonUp | swf::kButtonOver | swf::kButtonDown;
    shown.characterId = 1;
    shown.depth = 1;
    swf::ButtonRecord hit;
    hit.states = swf::kButtonHitTest;
    hit.characterId = 2;
    hit.depth = 2;
    button.records = {shown, hit};
    tags.defineButton(button);
    swf::PlaceObject place;
    place.depth = 1;
    place.characterId = 3;
    place.matrix = swf::Matrix{1, 0, 0, 1, 50.0 * kTwips, 50.0 * kTwips};
    place.name = "b";
    tags.placeObject(place);
    tags.showFrame();
    tags.showFrame();
    swf::MovieWriterHeader header;
    header.version = 8;
    header.stage = {0, 100 * kTwips, 0, 100 * kTwips};
    return std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, tags)));
}

bool yellow(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 0); }

// Where the frame should be: 3 px inside the hit area's box 35..65, and
// nowhere just outside or inside that band.
void expectFrame(const QImage& image, const char* when)
{
    for (int i = 35; i < 65; ++i)
        for (int edge : {35, 37, 62, 64}) {
            EXPECT_TRUE(yellow(image, i, edge)) << when << " at " << i << "," << edge;
            EXPECT_TRUE(yellow(image, edge, i)) << when << " at " << edge << "," << i;
        }
    for (int i = 30; i < 70; ++i)
        for (int edge : {34, 65}) {
            EXPECT_FALSE(yellow(image, i, edge)) << when << " at " << i << "," << edge;
            EXPECT_FALSE(yellow(image, edge, i)) << when << " at " << edge << "," << i;
        }
    for (int i = 38; i < 62; ++i)
        for (int edge : {38, 61}) {
            EXPECT_FALSE(yellow(image, i, edge)) << when << " at " << i << "," << edge;
            EXPECT_FALSE(yellow(image, edge, i)) << when << " at " << edge << "," << i;
        }
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0)) << when;
}

long yellowPixels(const QImage& image)
{
    long count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += yellow(image, x, y);
    return count;
}

}  // namespace

TEST(FocusFrame, KeysShowItAroundTheHitAreaAndTheMouseHidesIt)
{
    auto movie = buttonMovie();
    display::Player player(movie);
    render::DisplayRenderer renderer(movie);
    // The same target all along: the frame must also go where only the
    // changed parts are drawn again.
    render::QPainterRenderer target(100, 100);
    target.setAntialiasing(false);
    player.tick();
    renderer.render(player, target);
    EXPECT_EQ(yellowPixels(target.image()), 0) << "before any key";

    player.keyDown(kTab, 0);
    player.keyUp(kTab, 0);
    player.tick();
    renderer.render(player, target);
    expectFrame(target.image(), "after Tab");
    EXPECT_EQ(yellowPixels(target.image()), 30 * 30 - 24 * 24);

    player.mouseMove(5, 5);
    player.tick();
    renderer.render(player, target);
    EXPECT_EQ(yellowPixels(target.image()), 0) << "after the mouse moved";

    // Any key brings it back while the focus stays.
    player.keyDown(kEscape, 27);
    player.tick();
    renderer.render(player, target);
    expectFrame(target.image(), "after Escape");
}
