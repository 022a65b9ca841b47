// Frames per second of playing and drawing at 1920 x 1080, for three movies
// written here: simple shapes, 500 gradient shapes under masks, and large
// bitmaps. CPU time counts every thread of the process (the paint engine
// hands work to helper threads), so it is the cost on one core; "fps" is
// derived from it.
//
// BM_PlainQPainterGradientMasks is the peer for the masked gradients: the
// same circles, gradients and clips drawn with QPainter calls directly and
// nothing of ours in between, so results can be read as a ratio against it
// measured in the same run on the same machine.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"

using namespace player;

namespace {

constexpr int kTwips = 20;

// A circle of four quadratic curves around (0, 0).
std::vector<swf::ShapeRecord> circle(int radius, std::uint32_t fill)
{
    swf::StyleChange start;
    start.moveX = radius;
    start.moveY = 0;
    start.fill1 = fill;
    int r = radius;
    return {start,
            swf::CurvedEdge{0, r, -r, 0}, swf::CurvedEdge{-r, 0, 0, -r},
            swf::CurvedEdge{0, -r, r, 0}, swf::CurvedEdge{r, 0, 0, r}};
}

swf::DefineShape shapeOf(std::uint16_t id, int radius, swf::FillStyle fill)
{
    swf::DefineShape def;
    def.id = id;
    def.version = 3;
    def.bounds = {-radius, radius, -radius, radius};
    def.shape.styles.fills = {fill};
    def.shape.records = circle(radius, 1);
    return def;
}

swf::PlaceObject placeAt(std::uint16_t depth, std::uint16_t id, double x, double y, double scale = 1)
{
    swf::PlaceObject p;
    p.depth = depth;
    p.characterId = id;
    p.matrix = swf::Matrix{scale, 0, 0, scale, x * kTwips, y * kTwips};
    return p;
}

swf::TagWriter simpleMovie()
{
    swf::TagWriter tags;
    tags.setBackgroundColor({240, 240, 255, 255});
    for (std::uint16_t i = 0; i < 20; ++i) {
        swf::FillStyle fill;
        fill.color = {static_cast<std::uint8_t>(i * 12), 100, static_cast<std::uint8_t>(255 - i * 12), 255};
        auto def = shapeOf(static_cast<std::uint16_t>(i + 1), 30 * kTwips, fill);
        swf::LineStyle line;
        line.width = 40;
        def.shape.styles.lines = {line};
        std::get<swf::StyleChange>(def.shape.records[0]).line = 1;
        tags.defineShape(def);
        tags.placeObject(placeAt(static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 1),
                                 40 + (i % 5) * 110, 60 + (i / 5) * 90));
    }
    tags.showFrame();
    for (std::uint16_t i = 0; i < 20; ++i) {
        swf::PlaceObject move;
        move.depth = static_cast<std::uint16_t>(i + 1);
        move.move = true;
        move.matrix = swf::Matrix{1, 0, 0, 1, (50.0 + (i % 5) * 110) * kTwips, (60.0 + (i / 5) * 90) * kTwips};
        tags.placeObject(move);
    }
    tags.showFrame();
    return tags;
}

// With `moving`, a second frame shifts one of the fifty masked groups, so
// playing alternates between two pictures that differ in one small place:
// the typical frame of an animation over a still scene.
swf::TagWriter gradientMaskMovie(bool moving = false)
{
    swf::TagWriter tags;
    swf::FillStyle gradient;
    gradient.type = swf::FillType::RadialGradient;
    gradient.matrix = {0.004, 0, 0, 0.004, 0, 0};
    gradient.gradient.stops = {{0, {255, 255, 0, 255}}, {128, {255, 0, 128, 200}}, {255, {0, 0, 255, 255}}};
    tags.defineShape(shapeOf(1, 60 * kTwips, gradient));
    swf::FillStyle solid;
    solid.color = {0, 0, 0, 255};
    tags.defineShape(shapeOf(2, 50 * kTwips, solid));
    // 50 masks, each clipping the ten gradient circles above it.
    std::uint16_t depth = 1;
    for (int m = 0; m < 50; ++m) {
        double mx = 30 + (m % 10) * 52;
        double my = 40 + (m / 10) * 80;
        swf::PlaceObject mask = placeAt(depth, 2, mx, my);
        mask.clipDepth = static_cast<std::uint16_t>(depth + 10);
        tags.placeObject(mask);
        ++depth;
        for (int s = 0; s < 10; ++s)
            tags.placeObject(placeAt(depth++, 1, mx + std::cos(s) * 20, my + std::sin(s) * 20, 0.5 + s * 0.05));
    }
    tags.showFrame();
    if (moving) {
        for (std::uint16_t d = 2; d <= 11; ++d) {
            swf::PlaceObject move = placeAt(d, 1, 33 + std::cos(d) * 20, 43 + std::sin(d) * 20, 0.5 + d * 0.05);
            move.characterId.reset();
            move.move = true;
            tags.placeObject(move);
        }
        tags.showFrame();
    }
    return tags;
}

swf::TagWriter bitmapMovie()
{
    swf::TagWriter tags;
    const int size = 1024;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = 255;
            p[1] = static_cast<std::uint8_t>(x);
            p[2] = static_cast<std::uint8_t>(y);
            p[3] = static_cast<std::uint8_t>(x ^ y);
        }
    uLongf packedSize = compressBound(static_cast<uLong>(pixels.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, pixels.data(), static_cast<uLong>(pixels.size()), 6);
    packed.resize(packedSize);
    for (std::uint16_t b = 0; b < 4; ++b) {
        swf::DefineBitsLossless bitmap;
        bitmap.id = static_cast<std::uint16_t>(100 + b);
        bitmap.version = 2;
        bitmap.width = bitmap.height = size;
        bitmap.zlibData = packed;
        tags.defineBitsLossless(bitmap);
        swf::FillStyle fill;
        fill.type = swf::FillType::ClippedBitmap;
        fill.bitmapId = bitmap.id;
        fill.matrix = {kTwips * 0.3, 0, 0, kTwips * 0.3, 0, 0};
        swf::DefineShape def;
        def.id = static_cast<std::uint16_t>(b + 1);
        def.version = 3;
        int side = static_cast<int>(size * 0.3 * kTwips);
        def.bounds = {0, side, 0, side};
        def.shape.styles.fills = {fill};
        swf::StyleChange start;
        start.moveX = 0;
        start.moveY = 0;
        start.fill1 = 1;
        def.shape.records = {start, swf::StraightEdge{side, 0}, swf::StraightEdge{0, side},
                             swf::StraightEdge{-side, 0}, swf::StraightEdge{0, -side}};
        tags.defineShape(def);
        swf::PlaceObject p = placeAt(static_cast<std::uint16_t>(b + 1), def.id, 10 + b * 130, 20 + b * 20);
        p.matrix->b = 0.1 * b;
        tags.placeObject(p);
    }
    tags.showFrame();
    return tags;
}

void startQt()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
}

void renderMovie(benchmark::State& state, const swf::TagWriter& tags, int width = 1920,
                 int height = 1080, bool incremental = false)
{
    startQt();
    auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie({}, tags)));
    display::Player player(movie);
    render::DisplayRenderer renderer(movie);
    // Every frame drawn whole unless the benchmark is about drawing only
    // what changed.
    renderer.setIncremental(incremental);
    render::QPainterRenderer target(width, height);
    player.tick();
    renderer.render(player, target);  // first frame builds caches and decodes bitmaps
    for (auto _ : state) {
        player.tick();
        renderer.render(player, target);
        benchmark::DoNotOptimize(target.image().constBits());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

QPainterPath circlePath(double radius)
{
    QPainterPath path;
    double r = radius;
    path.moveTo(r, 0);
    path.quadTo(r, r, 0, r);
    path.quadTo(-r, r, -r, 0);
    path.quadTo(-r, -r, 0, -r);
    path.quadTo(r, -r, r, 0);
    path.closeSubpath();
    return path;
}

// The masked gradient movie's picture drawn straight with QPainter.
void plainQPainterGradientMasks(benchmark::State& state, int width, int height)
{
    startQt();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const swf::Matrix m = render::DisplayRenderer::stageTransform({0, 550 * kTwips, 0, 400 * kTwips},
                                                                   image.width(), image.height());
    const QTransform stage(m.a, m.b, m.c, m.d, m.tx, m.ty);
    const QPainterPath disc = circlePath(60 * kTwips);
    const QPainterPath maskDisc = circlePath(50 * kTwips);
    QRadialGradient gradient(QPointF(0, 0), 16384.0);
    gradient.setStops({{0.0, QColor(255, 255, 0, 255)}, {128 / 255.0, QColor(255, 0, 128, 200)},
                       {1.0, QColor(0, 0, 255, 255)}});
    QBrush brush(gradient);
    brush.setTransform(QTransform(0.004, 0, 0, 0.004, 0, 0));
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        for (int mask = 0; mask < 50; ++mask) {
            double mx = 30 + (mask % 10) * 52;
            double my = 40 + (mask / 10) * 80;
            painter.resetTransform();
            painter.setClipPath((QTransform::fromTranslate(mx * kTwips, my * kTwips) * stage).map(maskDisc));
            for (int s = 0; s < 10; ++s) {
                double scale = 0.5 + s * 0.05;
                painter.setTransform(QTransform(scale, 0, 0, scale, (mx + std::cos(s) * 20) * kTwips,
                                                (my + std::sin(s) * 20) * kTwips) *
                                     stage);
                painter.drawPath(disc);
            }
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

void BM_PlainQPainterGradientMasks(benchmark::State& state)
{
    plainQPainterGradientMasks(state, 1920, 1080);
}
void BM_PlainQPainterGradientMasksAtStageSize(benchmark::State& state)
{
    plainQPainterGradientMasks(state, 550, 400);
}

void BM_SimpleShapes(benchmark::State& state) { renderMovie(state, simpleMovie()); }
void BM_GradientShapesWithMasks(benchmark::State& state) { renderMovie(state, gradientMaskMovie()); }
// At the movie's own stage size, 550 x 400.
void BM_GradientShapesWithMasksAtStageSize(benchmark::State& state)
{
    renderMovie(state, gradientMaskMovie(), 550, 400);
}
void BM_LargeBitmaps(benchmark::State& state) { renderMovie(state, bitmapMovie()); }
// One masked group of the fifty moving each frame: drawn whole, and drawn
// only where it changed on a target that keeps its picture.
void BM_GradientMasksOneMovingWhole(benchmark::State& state)
{
    renderMovie(state, gradientMaskMovie(true));
}
void BM_GradientMasksOneMovingIncremental(benchmark::State& state)
{
    renderMovie(state, gradientMaskMovie(true), 1920, 1080, true);
}

}  // namespace

BENCHMARK(BM_SimpleShapes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GradientShapesWithMasks)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PlainQPainterGradientMasks)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GradientShapesWithMasksAtStageSize)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PlainQPainterGradientMasksAtStageSize)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LargeBitmaps)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GradientMasksOneMovingWhole)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GradientMasksOneMovingIncremental)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
