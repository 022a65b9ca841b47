// Pictures of small movies written in code, checked pixel by pixel where
// the answer is certain (inside areas, away from anti-aliased edges).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <zlib.h>

#include <cmath>

#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/render/qt/QtImageDecoder.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"

using namespace player;

// The system font library keeps caches for the life of the process; they
// are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace {

// Text needs the application object; no screen is involved.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[8] = "render";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr int kTwips = 20;

swf::DefineShape rectangle(std::uint16_t id, int x, int y, int w, int h, swf::FillStyle fill)
{
    swf::DefineShape def;
    def.id = id;
    def.version = 3;
    def.bounds = {x * kTwips, (x + w) * kTwips, y * kTwips, (y + h) * kTwips};
    def.shape.styles.fills = {fill};
    swf::StyleChange start;
    start.moveX = x * kTwips;
    start.moveY = y * kTwips;
    start.fill1 = 1;
    def.shape.records = {start, swf::StraightEdge{w * kTwips, 0}, swf::StraightEdge{0, h * kTwips},
                         swf::StraightEdge{-w * kTwips, 0}, swf::StraightEdge{0, -h * kTwips}};
    return def;
}

swf::FillStyle solid(swf::Rgba color)
{
    swf::FillStyle fill;
    fill.color = color;
    return fill;
}

swf::PlaceObject place(std::uint16_t depth, std::uint16_t id)
{
    swf::PlaceObject p;
    p.depth = depth;
    p.characterId = id;
    p.matrix = swf::Matrix{};
    return p;
}

// Plays one frame of the movie (stage 100 x 100 pixels) and draws it.
// A shape of one straight stroke from (x, y), in twips, in a 100 px box.
swf::DefineShape strokeShape(const swf::LineStyle& line, int xTwips, int yTwips, swf::StraightEdge edge)
{
    swf::DefineShape def;
    def.id = 1;
    def.version = 4;
    def.bounds = {0, 100 * kTwips, 0, 100 * kTwips};
    def.shape.styles.lines = {line};
    swf::StyleChange start;
    start.moveX = xTwips;
    start.moveY = yTwips;
    start.line = 1;
    def.shape.records = {start, edge};
    return def;
}

QImage draw(const swf::TagWriter& tags, int width = 100, int height = 100, bool antialias = false)
{
    swf::MovieWriterHeader header;
    header.stage = {0, 100 * kTwips, 0, 100 * kTwips};
    auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, tags)));
    display::Player player(movie);
    player.tick();
    render::QPainterRenderer target(width, height);
    target.setAntialiasing(antialias);
    render::DisplayRenderer renderer(movie);
    renderer.setImageDecoder(render::decodeWithQt);
    renderer.render(player, target);
    return target.image().convertToFormat(QImage::Format_ARGB32);
}

::testing::AssertionResult near(QRgb actual, swf::Rgba expected, int tolerance = 2)
{
    int d = std::max({std::abs(qRed(actual) - expected.r), std::abs(qGreen(actual) - expected.g),
                      std::abs(qBlue(actual) - expected.b)});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << qRed(actual) << "," << qGreen(actual) << ","
                                         << qBlue(actual) << ") wanted (" << int(expected.r) << ","
                                         << int(expected.g) << "," << int(expected.b) << ")";
}

const swf::Rgba kRed{255, 0, 0, 255};
const swf::Rgba kBlue{0, 0, 255, 255};
const swf::Rgba kWhite{255, 255, 255, 255};
const swf::Rgba kGrey{50, 50, 50, 255};

}  // namespace

TEST(QPainterRenderer, StageShowsAllCentredOnTheBackground)
{
    swf::TagWriter tags;
    tags.setBackgroundColor(kGrey);
    tags.defineShape(rectangle(1, 0, 0, 50, 100, solid(kRed)));
    tags.placeObject(place(1, 1));
    tags.showFrame();
    // A 300 x 100 window: the square stage scales to 100 x 100 and sits in
    // the middle, with the background colour around it too.
    QImage image = draw(tags, 300, 100);
    EXPECT_TRUE(near(image.pixel(10, 50), kGrey));
    EXPECT_TRUE(near(image.pixel(110, 50), kRed));
    EXPECT_TRUE(near(image.pixel(160, 50), kGrey));
    EXPECT_TRUE(near(image.pixel(290, 50), kGrey));
    // Twice the stage size: everything scales by two.
    QImage big = draw(tags, 200, 200);
    EXPECT_TRUE(near(big.pixel(95, 150), kRed));
    EXPECT_TRUE(near(big.pixel(105, 150), kGrey));
}

TEST(QPainterRenderer, ClipDepthMasksTheLayersAboveIt)
{
    swf::TagWriter tags;
    tags.defineShape(rectangle(1, 20, 20, 40, 40, solid(kBlue)));  // the mask
    tags.defineShape(rectangle(2, 0, 0, 100, 100, solid(kRed)));
    swf::PlaceObject mask = place(1, 1);
    mask.clipDepth = 2;
    tags.placeObject(mask);
    tags.placeObject(place(2, 2));    // masked
    tags.defineShape(rectangle(3, 70, 70, 20, 20, solid(kBlue)));
    tags.placeObject(place(3, 3));    // above the mask's reach
    tags.showFrame();
    QImage image = draw(tags);
    EXPECT_TRUE(near(image.pixel(40, 40), kRed));    // inside the mask
    EXPECT_TRUE(near(image.pixel(10, 10), kWhite));  // masked away; the mask itself is not drawn
    EXPECT_TRUE(near(image.pixel(80, 80), kBlue));
}

TEST(QPainterRenderer, MasksNestInsideSpritesAndBlendedLayers)
{
    // The stage's mask keeps x < 60; a sprite inside it, drawn on a blended
    // layer, has its own mask keeping y >= 30, over a red square. Red shows
    // only where both masks cover; a mask that covers nothing hides all.
    swf::TagWriter tags;
    tags.defineShape(rectangle(1, 0, 0, 60, 100, solid(kBlue)));
    tags.defineShape(rectangle(2, 0, 30, 100, 70, solid(kBlue)));
    tags.defineShape(rectangle(3, 10, 10, 80, 80, solid(kRed)));
    swf::DefineShape nothing = rectangle(4, 0, 0, 1, 1, solid(kBlue));
    nothing.shape.records.resize(1);  // a move and no edges: covers nothing
    tags.defineShape(nothing);
    swf::TagWriter inner;
    swf::PlaceObject innerMask = place(1, 2);
    innerMask.clipDepth = 2;
    inner.placeObject(innerMask);
    inner.placeObject(place(2, 3));
    inner.showFrame();
    tags.defineSprite(5, 1, inner);
    swf::PlaceObject outerMask = place(1, 1);
    outerMask.clipDepth = 2;
    tags.placeObject(outerMask);
    swf::PlaceObject sprite = place(2, 5);
    sprite.version = 3;
    sprite.blendMode = swf::BlendMode::Multiply;
    tags.placeObject(sprite);
    swf::PlaceObject empty = place(3, 4);
    empty.clipDepth = 4;
    tags.placeObject(empty);
    tags.placeObject(place(4, 3));  // hidden by the empty mask
    tags.showFrame();
    QImage image = draw(tags);
    EXPECT_TRUE(near(image.pixel(40, 50), kRed));    // inside both masks
    EXPECT_TRUE(near(image.pixel(70, 50), kWhite));  // outside the stage's mask
    EXPECT_TRUE(near(image.pixel(40, 20), kWhite));  // outside the sprite's mask
    EXPECT_TRUE(near(image.pixel(5, 5), kWhite));    // masks themselves never draw
}

TEST(QPainterRenderer, LineScaleModesPickTheAxisTheWidthFollows)
{
    // A 2-pixel black line, horizontal or vertical, placed stretched four
    // times along one axis; its thickness across tells which scale it took.
    // Lines that scale take the smaller axis scale, so the stretch leaves
    // them as they were.
    struct Case {
        bool horizontal;       // the line runs along x, and y is stretched
        bool noHScale;
        bool noVScale;
        int thickness;
    };
    const Case cases[] = {
        {true, false, false, 2},  {true, true, false, 8},  {true, false, true, 2},  {true, true, true, 2},
        {false, false, false, 2}, {false, true, false, 2}, {false, false, true, 8}, {false, true, true, 2},
    };
    for (const auto& c : cases) {
        swf::LineStyle line;
        line.width = 2 * kTwips;
        line.color = {0, 0, 0, 255};
        line.noHScale = c.noHScale;
        line.noVScale = c.noVScale;
        line.startCap = line.endCap = swf::CapStyle::None;
        swf::TagWriter tags;
        tags.defineShape(strokeShape(line, (c.horizontal ? 10 : 5) * kTwips, (c.horizontal ? 5 : 10) * kTwips,
                                     c.horizontal ? swf::StraightEdge{80 * kTwips, 0}
                                                  : swf::StraightEdge{0, 80 * kTwips}));
        swf::PlaceObject p = place(1, 1);
        p.matrix = c.horizontal ? swf::Matrix{1, 0, 0, 4, 0, 0} : swf::Matrix{4, 0, 0, 1, 0, 0};
        tags.placeObject(p);
        tags.showFrame();
        QImage image = draw(tags);
        int dark = 0;
        for (int i = 0; i < 100; ++i)
            if (qRed(c.horizontal ? image.pixel(50, i) : image.pixel(i, 50)) < 128)
                ++dark;
        EXPECT_EQ(dark, c.thickness) << c.horizontal << c.noHScale << c.noVScale;
    }
}

TEST(QPainterRenderer, ThinLinesOnAPixelBoundaryTakeOneRowUnlessTheyAreSmoothedHairlines)
{
    // A black line along y = 10 pixels, the boundary between rows 9 and 10.
    // A pixel-wide line fills row 9; a thinner one, smoothed, shares its
    // darkness between both rows; without smoothing every thin line lights
    // one whole row.
    struct Case {
        int widthTwips;
        bool antialias;
        int row9;
        int row10;
    };
    const Case cases[] = {
        {20, true, 0, 255},  {2, true, 128, 128},  {0, true, 128, 128},
        {20, false, 0, 255}, {2, false, 0, 255},   {28, true, 0, 255},
    };
    for (const auto& c : cases) {
        swf::LineStyle line;
        line.width = static_cast<std::uint16_t>(c.widthTwips);
        line.color = {0, 0, 0, 255};
        swf::TagWriter tags;
        tags.defineShape(strokeShape(line, 10 * kTwips, 10 * kTwips, swf::StraightEdge{80 * kTwips, 0}));
        tags.placeObject(place(1, 1));
        tags.showFrame();
        QImage image = draw(tags, 100, 100, c.antialias);
        EXPECT_NEAR(qRed(image.pixel(50, 9)), c.row9, 3) << c.widthTwips << " " << c.antialias;
        EXPECT_NEAR(qRed(image.pixel(50, 10)), c.row10, 3) << c.widthTwips << " " << c.antialias;
    }
}

TEST(QPainterRenderer, SlantedThinLinesStayWhereTheyLie)
{
    // A pixel-wide line from (10, y) to (90, y + 40), smoothed, at y = 10
    // and a quarter pixel lower. Level lines of its width move onto pixel
    // centres, which would draw both alike; a slanted one keeps its place,
    // so its darkness down column 50 moves by the quarter pixel too.
    auto centre = [](int startTwips) {
        swf::LineStyle line;
        line.width = kTwips;
        line.color = {0, 0, 0, 255};
        swf::TagWriter tags;
        tags.defineShape(strokeShape(line, 10 * kTwips, startTwips, swf::StraightEdge{80 * kTwips, 40 * kTwips}));
        tags.placeObject(place(1, 1));
        tags.showFrame();
        QImage image = draw(tags, 100, 100, true);
        double dark = 0;
        double moment = 0;
        for (int y = 20; y < 40; ++y) {
            double d = (255 - qRed(image.pixel(50, y))) / 255.0;
            dark += d;
            moment += d * (y + 0.5);
        }
        return dark > 0.5 ? moment / dark : 0.0;
    };
    const double high = centre(10 * kTwips);
    EXPECT_GT(high, 29.0);
    EXPECT_NEAR(centre(10 * kTwips + 5) - high, 0.25, 0.08);
}

TEST(QPainterRenderer, ColourTransformsNestThroughSprites)
{
    swf::TagWriter tags;
    tags.defineShape(rectangle(1, 0, 0, 100, 100, solid({200, 100, 40, 255})));
    swf::TagWriter inner;
    swf::PlaceObject shape = place(1, 1);
    shape.colorTransform = swf::ColorTransform{0.5, 1, 1, 1, 0, 0, 20, 0};
    inner.placeObject(shape);
    inner.showFrame();
    tags.defineSprite(2, 1, inner);
    swf::PlaceObject sprite = place(1, 2);
    sprite.colorTransform = swf::ColorTransform{1, 0.5, 1, 1, 10, 0, 0, 0};
    tags.placeObject(sprite);
    tags.showFrame();
    QImage image = draw(tags);
    // red 200*0.5 then +10; green 100*0.5; blue 40+20.
    EXPECT_TRUE(near(image.pixel(50, 50), {110, 50, 60, 255}));
}

TEST(QPainterRenderer, GradientsSpanTheirSquareAndPadBeyond)
{
    swf::FillStyle fill;
    fill.type = swf::FillType::LinearGradient;
    // The 32768-unit gradient square scaled to 50 pixels, centred at x = 50.
    double scale = 50.0 * kTwips / 32768.0;
    fill.matrix = {scale, 0, 0, scale, 50.0 * kTwips, 50.0 * kTwips};
    fill.gradient.stops = {{0, kRed}, {255, kBlue}};
    swf::TagWriter tags;
    tags.defineShape(rectangle(1, 0, 0, 100, 100, fill));
    tags.placeObject(place(1, 1));
    tags.showFrame();
    QImage image = draw(tags);
    EXPECT_TRUE(near(image.pixel(10, 50), kRed));   // padded before the square
    EXPECT_TRUE(near(image.pixel(50, 50), {128, 0, 127, 255}, 6));
    EXPECT_TRUE(near(image.pixel(90, 50), kBlue));  // padded after
}

TEST(QPainterRenderer, FocalPointStopsMovingJustShortOfTheRim)
{
    // A red-to-blue focal gradient filling the stage, its circle 45 pixels
    // in radius. Focal ratios from 0.985 up (and down from -0.985) all draw
    // the picture of 252/256; 0.98 still draws a picture of its own.
    auto picture = [](float focal) {
        swf::FillStyle fill;
        fill.type = swf::FillType::FocalGradient;
        double scale = 90.0 * kTwips / 32768.0;
        fill.matrix = {scale, 0, 0, scale, 50.0 * kTwips, 50.0 * kTwips};
        fill.gradient.stops = {{0, kRed}, {255, kBlue}};
        fill.gradient.focalPoint = focal;
        swf::DefineShape shape = rectangle(1, 0, 0, 100, 100, fill);
        shape.version = 4;
        swf::TagWriter tags;
        tags.defineShape(shape);
        tags.placeObject(place(1, 1));
        tags.showFrame();
        return draw(tags);
    };
    const QImage limit = picture(252.0f / 256.0f);
    const QImage mirrored = picture(-252.0f / 256.0f);
    for (float focal : {0.985f, 0.99f, 0.995f, 1.0f, 1.5f})
        EXPECT_TRUE(picture(focal) == limit) << focal;
    for (float focal : {-0.985f, -0.995f, -1.0f})
        EXPECT_TRUE(picture(focal) == mirrored) << focal;
    EXPECT_FALSE(picture(0.98f) == limit);
    EXPECT_FALSE(mirrored == limit);
}

TEST(QPainterRenderer, BitmapFillsAndTextDraw)
{
    // A 2 x 1 lossless bitmap (red, blue) stretched over 40 x 20 pixels.
    std::vector<std::uint8_t> pixels{255, 255, 0, 0, 255, 0, 0, 255};
    uLongf size = compressBound(static_cast<uLong>(pixels.size()));
    std::vector<std::uint8_t> packed(size);
    compress2(packed.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()), 9);
    packed.resize(size);
    swf::DefineBitsLossless bitmap;
    bitmap.id = 5;
    bitmap.version = 2;
    bitmap.width = 2;
    bitmap.height = 1;
    bitmap.zlibData = packed;
    swf::FillStyle fill;
    fill.type = swf::FillType::ClippedBitmapHard;
    fill.bitmapId = 5;
    fill.matrix = {20.0 * kTwips, 0, 0, 20.0 * kTwips, 0, 0};

    // A font whose glyph 0 is a 512-unit square, drawn 40 pixels high in green.
    swf::DefineFont font;
    font.id = 6;
    font.version = 2;
    swf::Shape glyph;
    swf::StyleChange start;
    start.moveX = 0;
    start.moveY = -512;
    start.fill1 = 1;
    glyph.records = {start, swf::StraightEdge{512, 0}, swf::StraightEdge{0, 512},
                     swf::StraightEdge{-512, 0}, swf::StraightEdge{0, -512}};
    font.glyphs = {glyph};
    font.codes = {'A'};
    swf::DefineText text;
    text.id = 7;
    text.matrix = {1, 0, 0, 1, 0, 0};
    swf::TextRecord record;
    record.fontId = 6;
    record.color = swf::Rgba{0, 255, 0, 255};
    record.xOffset = 50 * kTwips;
    record.yOffset = 90 * kTwips;
    record.height = 40 * kTwips;
    record.glyphs = {{0, 25 * kTwips}};
    text.records = {record};

    swf::TagWriter tags;
    tags.defineBitsLossless(bitmap);
    tags.defineShape(rectangle(1, 0, 0, 40, 20, fill));
    tags.defineFont(font);
    tags.defineText(text);
    tags.placeObject(place(1, 1));
    tags.placeObject(place(2, 7));
    tags.showFrame();
    QImage image = draw(tags);
    EXPECT_TRUE(near(image.pixel(10, 10), kRed));
    EXPECT_TRUE(near(image.pixel(30, 10), kBlue));
    EXPECT_TRUE(near(image.pixel(60, 80), {0, 255, 0, 255}));  // inside the 20-pixel glyph
    EXPECT_TRUE(near(image.pixel(75, 80), kWhite));            // past it
}

TEST(QPainterRenderer, MorphsDrawAtTheirRatio)
{
    swf::DefineMorphShape morph;
    morph.id = 1;
    swf::MorphFillStyle fill;
    fill.startColor = kRed;
    fill.endColor = kBlue;
    morph.fills = {fill};
    swf::StyleChange start;
    start.moveX = 0;
    start.moveY = 0;
    start.fill1 = 1;
    swf::StyleChange endStart;
    endStart.moveX = 0;
    endStart.moveY = 0;
    auto edges = [](int w) {
        return std::vector<swf::ShapeRecord>{swf::StraightEdge{w * kTwips, 0}, swf::StraightEdge{0, 100 * kTwips},
                                             swf::StraightEdge{-w * kTwips, 0}, swf::StraightEdge{0, -100 * kTwips}};
    };
    morph.startRecords = {start};
    morph.endRecords = {endStart};
    for (const auto& e : edges(20))
        morph.startRecords.push_back(e);
    for (const auto& e : edges(80))
        morph.endRecords.push_back(e);
    swf::TagWriter tags;
    tags.defineMorphShape(morph);
    swf::PlaceObject p = place(1, 1);
    p.ratio = 32768;
    tags.placeObject(p);
    tags.showFrame();
    QImage image = draw(tags);
    EXPECT_TRUE(near(image.pixel(45, 50), {128, 0, 127, 255}, 3));  // 50 wide, half blue
    EXPECT_TRUE(near(image.pixel(55, 50), kWhite));
}

TEST(QPainterRenderer, BlendModesMixWithWhatLiesBelow)
{
    // Background red-grey square, then a sprite holding a square of colour
    // (100, 200, 255) placed with each mode; the pixel inside both tells.
    const swf::Rgba below{200, 100, 50, 255};
    struct Case {
        swf::BlendMode mode;
        swf::Rgba expected;
    };
    const Case cases[] = {
        {swf::BlendMode::Multiply, {78, 78, 50, 255}},
        {swf::BlendMode::Add, {255, 255, 255, 255}},
        {swf::BlendMode::Subtract, {100, 0, 0, 255}},
        {swf::BlendMode::Darken, {100, 100, 50, 255}},
        {swf::BlendMode::Difference, {100, 100, 205, 255}},
        {swf::BlendMode::Erase, below},  // no enclosing layer: leaves no trace
    };
    for (const auto& c : cases) {
        swf::TagWriter tags;
        tags.defineShape(rectangle(1, 0, 0, 100, 100, solid(below)));
        tags.defineShape(rectangle(2, 20, 20, 40, 40, solid({100, 200, 255, 255})));
        swf::TagWriter inner;
        inner.placeObject(place(1, 2));
        inner.showFrame();
        tags.defineSprite(3, 1, inner);
        tags.placeObject(place(1, 1));
        swf::PlaceObject blended = place(2, 3);
        blended.version = 3;
        blended.blendMode = c.mode;
        tags.placeObject(blended);
        tags.showFrame();
        QImage image = draw(tags);
        EXPECT_TRUE(near(image.pixel(40, 40), c.expected)) << static_cast<int>(c.mode);
        EXPECT_TRUE(near(image.pixel(80, 80), below)) << static_cast<int>(c.mode);
    }
}

TEST(QPainterRenderer, FiltersDrawAroundTheObjectAndScaleWithTheStage)
{
    // A red square with a sharp blue shadow 10 stage pixels right and down.
    swf::TagWriter tags;
    tags.defineShape(rectangle(1, 20, 20, 20, 20, solid(kRed)));
    swf::PlaceObject p = place(1, 1);
    p.version = 3;
    swf::Filter shadow;
    shadow.type = swf::FilterType::DropShadow;
    shadow.color = kBlue;
    shadow.blurX = shadow.blurY = 1;
    shadow.angle = std::atan(1.0);
    shadow.distance = 10 * std::sqrt(2.0);
    shadow.strength = 1;
    shadow.passes = 1;
    shadow.compositeSource = true;
    p.filters = std::vector<swf::Filter>{shadow};
    tags.placeObject(p);
    tags.showFrame();
    QImage image = draw(tags);
    EXPECT_TRUE(near(image.pixel(30, 30), kRed));
    EXPECT_TRUE(near(image.pixel(45, 45), kBlue));
    EXPECT_TRUE(near(image.pixel(55, 55), kWhite));
    // At twice the size the shadow moves twice as far.
    QImage big = draw(tags, 200, 200);
    EXPECT_TRUE(near(big.pixel(90, 90), kBlue));
    EXPECT_TRUE(near(big.pixel(105, 105), kWhite));
}

TEST(QPainterRenderer, AliasedEdgesLightTheSamePixelsWhenAPictureIsReused)
{
    // Three copies of one square with their top edge at 10.45 pixels: the
    // later ones come from the kept picture of the first, which must not
    // round the edge onto row 10's centre and drop the row.
    swf::TagWriter tags;
    tags.defineShape(rectangle(1, 0, 0, 20, 20, solid(kRed)));
    for (std::uint16_t i = 0; i < 3; ++i) {
        swf::PlaceObject p = place(static_cast<std::uint16_t>(i + 1), 1);
        p.matrix = swf::Matrix{1.0, 0.0, 0.0, 1.0, 30.0 * i * kTwips, 209.0};
        tags.placeObject(p);
    }
    tags.showFrame();
    QImage image = draw(tags);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(image.pixel(30 * i + 5, 9), kWhite)) << i;
        EXPECT_TRUE(near(image.pixel(30 * i + 5, 10), kRed)) << i;
        EXPECT_TRUE(near(image.pixel(30 * i + 5, 29), kRed)) << i;
        EXPECT_TRUE(near(image.pixel(30 * i + 5, 30), kWhite)) << i;
    }
}

TEST(QPainterRenderer, ObjectsJustOffThePictureCastShadowsIntoIt)
{
    // A square above the stage's top edge, its sharp shadow 25 pixels down:
    // the shadow shows whole though nothing of the square does.
    swf::TagWriter tags;
    tags.defineShape(rectangle(1, 20, -20, 20, 15, solid(kRed)));
    swf::PlaceObject p = place(1, 1);
    p.version = 3;
    swf::Filter shadow;
    shadow.type = swf::FilterType::DropShadow;
    shadow.color = kBlue;
    shadow.blurX = shadow.blurY = 1;
    shadow.angle = std::acos(0.0);
    shadow.distance = 25;
    shadow.strength = 1;
    shadow.passes = 1;
    shadow.compositeSource = true;
    p.filters = std::vector<swf::Filter>{shadow};
    tags.placeObject(p);
    tags.showFrame();
    for (bool antialias : {false, true}) {
        QImage image = draw(tags, 100, 100, antialias);
        EXPECT_TRUE(near(image.pixel(30, 2), kWhite)) << antialias;
        EXPECT_TRUE(near(image.pixel(30, 10), kBlue)) << antialias;
        EXPECT_TRUE(near(image.pixel(30, 18), kBlue)) << antialias;
        EXPECT_TRUE(near(image.pixel(30, 23), kWhite)) << antialias;
        EXPECT_TRUE(near(image.pixel(10, 10), kWhite)) << antialias;
    }
}

TEST(QPainterRenderer, PngDataInBitmapTagsDecodes)
{
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    swf::DefineBitsJpeg bitmap;
    bitmap.id = 5;
    bitmap.version = 2;
    bitmap.imageData.assign(png.begin(), png.end());
    swf::FillStyle fill;
    fill.type = swf::FillType::RepeatingBitmap;
    fill.bitmapId = 5;
    fill.matrix = {kTwips, 0, 0, kTwips, 0, 0};
    swf::TagWriter tags;
    tags.defineBitsJpeg(bitmap);
    tags.defineShape(rectangle(1, 0, 0, 50, 50, fill));
    tags.placeObject(place(1, 1));
    tags.showFrame();
    QImage image = draw(tags);
    EXPECT_TRUE(near(image.pixel(25, 25), {10, 200, 30, 255}));
    EXPECT_TRUE(near(image.pixel(75, 75), kWhite));
}

TEST(QPainterRenderer, EditTextWithASystemFontDrawsInsideItsBox)
{
    swf::DefineEditText edit;
    edit.id = 1;
    edit.bounds = {10 * kTwips, 90 * kTwips, 10 * kTwips, 50 * kTwips};
    edit.fontClass = "_sans";
    edit.fontHeight = 30 * kTwips;
    edit.textColor = swf::Rgba{0, 0, 255, 255};
    edit.html = true;
    edit.initialText = "<p align=\"left\"><b>HH&amp;</b></p>";
    swf::TagWriter tags;
    tags.defineEditText(edit);
    tags.placeObject(place(1, 1));
    tags.showFrame();
    QImage image = draw(tags);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            bool ink = qBlue(image.pixel(x, y)) > 150 && qRed(image.pixel(x, y)) < 100;
            bool inBox = x >= 10 && x < 90 && y >= 10 && y < 50;
            (inBox ? inside : outside) += ink ? 1 : 0;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST(QPainterRenderer, FieldBorderLightsWholePixelsAndLeavesItsLastCornerOut)
{
    // Bounds 10 pixels square placed at 5.5 pixels: the edges fall on pixels
    // 5 and 15 (halves round down) and are drawn crisp even anti-aliased.
    swf::DefineEditText edit;
    edit.id = 1;
    edit.bounds = {0, 10 * kTwips, 0, 10 * kTwips};
    edit.border = true;
    swf::TagWriter tags;
    tags.setBackgroundColor({0, 0, 255, 255});
    tags.defineEditText(edit);
    swf::PlaceObject at = place(1, 1);
    at.matrix->tx = 110;
    at.matrix->ty = 110;
    tags.placeObject(at);
    tags.showFrame();
    const QImage image = draw(tags, 100, 100, true);
    const swf::Rgba black{0, 0, 0, 255};
    for (auto [x, y] : {std::pair{5, 5}, {15, 5}, {5, 15}, {10, 5}, {5, 10}, {15, 10}, {10, 15}})
        EXPECT_TRUE(near(image.pixel(x, y), black)) << x << "," << y;
    for (auto [x, y] : {std::pair{10, 10}, {6, 6}, {14, 14}})
        EXPECT_TRUE(near(image.pixel(x, y), kWhite)) << x << "," << y;
    for (auto [x, y] : {std::pair{15, 15}, {4, 10}, {16, 10}, {10, 4}, {10, 16}})
        EXPECT_TRUE(near(image.pixel(x, y), kBlue)) << x << "," << y;
}

// A field in a device font cannot be drawn turned: a turn, a flip or a
// slant hides it, box and all, while a lean of a fraction of a degree still
// shows it square. Set to embedded outlines, a quarter turn keeps its box
// on the pixel grid.
TEST(QPainterRenderer, TurnedFieldsShowOnlyWithEmbeddedOutlines)
{
    struct Case {
        const char* name;
        swf::Matrix matrix;  // the field's 10 pixel square box lands on 10..20 by 5..15
        bool outlines;
        bool shown;
    };
    const double p = kTwips;
    const Case cases[] = {
        {"upright", {1, 0, 0, 1, 10 * p, 5 * p}, false, true},
        {"leaning", {1, 0.005, -0.005, 1, 10 * p, 5 * p}, false, true},
        {"quarter turn", {0, 1, -1, 0, 20 * p, 5 * p}, false, false},
        {"flipped", {-1, 0, 0, -1, 20 * p, 15 * p}, false, false},
        {"slanted", {1, 0, 0.5, 1, 10 * p, 5 * p}, false, false},
        {"quarter turn, outlines", {0, 1, -1, 0, 20 * p, 5 * p}, true, true},
    };
    for (const Case& c : cases) {
        swf::DefineEditText edit;
        edit.id = 1;
        edit.bounds = {0, 10 * kTwips, 0, 10 * kTwips};
        edit.border = true;
        edit.useOutlines = c.outlines;
        swf::TagWriter tags;
        tags.setBackgroundColor({0, 0, 255, 255});
        tags.defineEditText(edit);
        swf::PlaceObject at = place(1, 1);
        at.matrix = c.matrix;
        tags.placeObject(at);
        tags.showFrame();
        const QImage image = draw(tags, 100, 100, true);
        const swf::Rgba black{0, 0, 0, 255};
        if (!c.shown) {
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x)
                    ASSERT_TRUE(near(image.pixel(x, y), kBlue)) << c.name << " " << x << "," << y;
            continue;
        }
        for (auto [x, y] : {std::pair{10, 5}, {20, 5}, {10, 15}, {15, 5}, {10, 10}, {20, 10}, {15, 15}})
            EXPECT_TRUE(near(image.pixel(x, y), black)) << c.name << " " << x << "," << y;
        EXPECT_TRUE(near(image.pixel(15, 10), kWhite)) << c.name;
        for (auto [x, y] : {std::pair{9, 10}, {21, 10}, {15, 4}, {15, 16}})
            EXPECT_TRUE(near(image.pixel(x, y), kBlue)) << c.name << " " << x << "," << y;
    }
}

TEST(QPainterRenderer, EditTextSizeFollowsFontHeightAndTransform)
{
    // "H" in a 36-pixel sans font stands about 26 pixels tall (its cap
    // height); placed at twice the size, twice that. Right-aligned, its
    // ink ends near the field's right edge less the gutter.
    struct Case {
        double scale;
        swf::TextAlign align;
    };
    for (const Case c : {Case{1.0, swf::TextAlign::Left}, Case{2.0, swf::TextAlign::Right}}) {
        swf::DefineEditText edit;
        edit.id = 1;
        edit.bounds = {0, 45 * kTwips, 0, 48 * kTwips};
        edit.fontClass = "_sans";
        edit.fontHeight = 36 * kTwips;
        edit.hasLayout = true;
        edit.align = c.align;
        edit.initialText = "H";
        swf::TagWriter tags;
        tags.defineEditText(edit);
        swf::PlaceObject p = place(1, 1);
        p.matrix = swf::Matrix{c.scale, 0, 0, c.scale, 2 * kTwips, 2 * kTwips};
        tags.placeObject(p);
        tags.showFrame();
        QImage image = draw(tags);
        int top = 100, bottom = -1, right = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (qRed(image.pixel(x, y)) < 100) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    right = std::max(right, x);
                }
        const double height = bottom - top + 1;
        EXPECT_GT(height, 22 * c.scale) << c.scale;
        EXPECT_LT(height, 30 * c.scale) << c.scale;
        if (c.align == swf::TextAlign::Right) {
            EXPECT_LE(right, 2 + (45 - 2) * c.scale);
            EXPECT_GE(right, 2 + (45 - 2) * c.scale - 8);
        }
    }
}

TEST(QPainterRenderer, EditTextWithAnEmbeddedFontIsLaidOutAndCutToItsBounds)
{
    // Glyph 'A' fills its whole 1024-unit em (ascent 1024, advance 1024):
    // at a font height of 10 pixels each A is a 10-pixel square.
    swf::DefineFont font;
    font.id = 2;
    font.version = 2;
    swf::Shape glyph;
    swf::StyleChange start;
    start.moveX = 0;
    start.moveY = -1024;
    start.fill1 = 1;
    glyph.records = {start, swf::StraightEdge{1024, 0}, swf::StraightEdge{0, 1024},
                     swf::StraightEdge{-1024, 0}, swf::StraightEdge{0, -1024}};
    font.glyphs = {glyph};
    font.codes = {'A'};
    font.hasLayout = true;
    font.ascent = 1024;
    font.descent = 0;
    font.advances = {1024};
    font.glyphBounds = {swf::Rect{0, 1024, -1024, 0}};

    struct Case {
        const char* text;
        swf::TextAlign align;
        bool wrap;
        int inkLeft, inkRight, inkBottom;  // expected ink extent, pixels
    };
    // The field spans x 10..64 and y 10..34: text from x 12 to 62 (two-pixel
    // gutters), first line's top at y 12.
    const Case cases[] = {
        {"AA", swf::TextAlign::Left, false, 12, 31, 21},
        {"AA", swf::TextAlign::Center, false, 27, 46, 21},
        {"AAAAAAA", swf::TextAlign::Left, true, 12, 61, 31},  // five on the first line, two below
        {"AAAAAAAAAA", swf::TextAlign::Left, false, 12, 63, 21},  // cut at the field's right edge
    };
    for (const auto& c : cases) {
        swf::DefineEditText edit;
        edit.id = 1;
        edit.bounds = {10 * kTwips, 64 * kTwips, 10 * kTwips, 34 * kTwips};
        edit.fontId = 2;
        edit.fontHeight = 10 * kTwips;
        edit.useOutlines = true;
        edit.multiline = true;
        edit.wordWrap = c.wrap;
        edit.hasLayout = true;
        edit.align = c.align;
        edit.textColor = kBlue;
        edit.initialText = c.text;
        swf::TagWriter tags;
        tags.defineFont(font);
        tags.defineEditText(edit);
        tags.placeObject(place(1, 1));
        tags.showFrame();
        QImage image = draw(tags);
        int left = 100, right = -1, bottom = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (qBlue(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) < 50) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, c.inkLeft) << c.text << " " << static_cast<int>(c.align);
        EXPECT_EQ(right, c.inkRight) << c.text << " " << static_cast<int>(c.align);
        EXPECT_EQ(bottom, c.inkBottom) << c.text << " " << static_cast<int>(c.align);
    }
}

TEST(DisplayRenderer, HtmlFieldTextLosesItsTags)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<p align=\"left\"><font face=\"Arial\">Hello</font></p>", "Hello"},
        {"<p>one</p><p>two</p>", "one\ntwo"},
        {"a<br>b &lt;c&gt; &amp; &quot;d&quot;", "a\nb <c> & \"d\""},
        {"broken <tag", "broken "},
    };
    for (const auto& [html, plain] : cases)
        EXPECT_EQ(render::DisplayRenderer::plainTextOfHtml(html), plain) << html;
    EXPECT_EQ(render::DisplayRenderer::latin1ToUtf8("caf\xe9"), "caf\xc3\xa9");
    // A field shows the text a script set, else its own; markup goes in
    // HTML fields, and old movies' Latin-1 turns to UTF-8.
    swf::DefineEditText field;
    field.html = true;
    field.initialText = "<p>first</p>";
    const std::string set = "<b>caf\xe9</b>";
    EXPECT_EQ(render::DisplayRenderer::shownText(field, nullptr, 8), "first");
    EXPECT_EQ(render::DisplayRenderer::shownText(field, &set, 5), "caf\xc3\xa9");
    field.html = false;
    EXPECT_EQ(render::DisplayRenderer::shownText(field, &set, 8), set);
}
