#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QGradient>

#include <map>
#include <set>
#include <tuple>
#include <memory>
#include <unordered_map>
#include <vector>

#include "player/render/Renderer.h"

namespace player::render {

// Draws into a QImage with QPainter: the offscreen backend for tests,
// headless runs and, blitted to a window, for playing on screen.
class QPainterRenderer : public Renderer {
public:
    QPainterRenderer(int width, int height);
    ~QPainterRenderer() override;

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    const QImage& image() const { return image_; }
    void setAntialiasing(bool on) { antialiasing_ = on; }
    // Keeps pictures of shapes drawn repeatedly with the same transform
    // (up to whole-pixel moves) and colour, and blits them after that.
    void setShapeCaching(bool on) { caching_ = on; }

    void beginFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps) override;
    void drawShape(const ShapeGeometry& shape, const swf::Matrix& toDevice,
                   const swf::ColorTransform& color) override;
    void drawDeviceText(const DeviceText& text, const swf::Matrix& toDevice,
                        const swf::ColorTransform& color) override;
    void beginMask() override;
    void endMask() override;
    void popMask() override;
    void beginLayer() override;
    void endLayer(swf::BlendMode mode) override;
    void endFrame() override;

private:
    // Gradient colours of a fill under the colour transform last used.
    struct CachedStops {
        bool valid = false;
        swf::ColorTransform color;
        QGradientStops stops;
    };
    struct Paths {
        std::vector<QPainterPath> fills;
        std::vector<QPainterPath> strokes;
        std::vector<CachedStops> fillStops;
    };

    Paths& paths(const ShapeGeometry& shape);
    using RasterKey = std::tuple<std::uint64_t, double, double, double, double, int, int, double,
                                 double, double, double, double, double, double, double, bool>;
    struct Raster {
        QImage image;
        QPoint offset;  // from the whole-pixel translation
    };

    void paint(const ShapeGeometry& shape, Paths& derived, const swf::Matrix& toDevice,
               const swf::ColorTransform& color);
    bool drawCached(const ShapeGeometry& shape, Paths& derived, const swf::Matrix& toDevice,
                    const swf::ColorTransform& color, const QRectF& bounds);
    QBrush brush(const swf::FillStyle& fill, const swf::ColorTransform& color,
                 CachedStops* cache = nullptr);
    QImage bitmapImage(std::uint16_t id, const swf::ColorTransform& color);
    void fillPath(const QPainterPath& path, const swf::FillStyle& fill,
                  const swf::ColorTransform& color, CachedStops& cache);
    void strokePath(const QPainterPath& path, const swf::LineStyle& line,
                    const swf::ColorTransform& color, const swf::Matrix& toDevice);
    void applyClip();
    void startPainter(QImage& surface);
    static void blendManually(QImage& below, const QImage& layer, const QRect& area,
                              swf::BlendMode mode);

    // A layer's image stays at one address while painters point at it.
    struct Layer {
        std::unique_ptr<QImage> image;
        std::unique_ptr<QPainter> painter;  // of the surface below
        QRectF boundsBelow;                 // what had been drawn below
    };

    QImage image_;
    std::unique_ptr<QPainter> painter_;
    // Layers below the current one, innermost last; each keeps its painter
    // (and so its state) while a blended layer is drawn above it.
    std::vector<Layer> layers_;
    QImage* surface_ = nullptr;
    // Device area drawn on the current layer so far; blending covers only
    // this area, as an object blends within its own bounds.
    QRectF drawnBounds_;
    bitmap::BitmapSource* bitmaps_ = nullptr;
    bool antialiasing_ = true;
    bool caching_ = true;
    std::map<RasterKey, Raster> rasters_;
    std::set<RasterKey> seen_;
    std::size_t cachedPixels_ = 0;
    std::unordered_map<std::uint64_t, Paths> paths_;
    std::vector<QPainterPath> masks_;
    int buildingMask_ = 0;
    QPainterPath pendingMask_;
    bool pendingEmpty_ = true;
};

}  // namespace player::render
