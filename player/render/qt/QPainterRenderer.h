#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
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
    bool antialiased() const override { return antialiasing_; }
    // Keeps pictures of shapes drawn repeatedly with the same transform
    // (up to whole-pixel moves) and colour, and blits them after that.
    void setShapeCaching(bool on) { caching_ = on; }
    // Draws every system-font text with this family instead of the one the
    // movie names (empty: as named), for pictures that must not depend on
    // the fonts of the machine.
    void setDeviceFontFamily(const QString& family) { deviceFamily_ = family; }

    void beginFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps) override;
    std::uint64_t framesBegun() const override { return framesBegun_; }
    void beginPartialFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps,
                           const std::vector<DeviceRect>& areas) override;
    void drawShape(const ShapeGeometry& shape, const swf::Matrix& toDevice,
                   const swf::ColorTransform& color) override;
    void drawDeviceText(const DeviceText& text, const swf::Matrix& toDevice,
                        const swf::ColorTransform& color) override;
    void drawImage(const DeviceImage& image, const swf::Matrix& toDevice,
                   const swf::ColorTransform& color) override;
    void beginMask() override;
    void endMask() override;
    void popMask() override;
    void beginLayer() override;
    void endLayer(swf::BlendMode mode) override;
    void beginFilters(const std::vector<swf::Filter>& filters, double scale) override;
    void endFilters(const std::vector<swf::Filter>& filters, double scale) override;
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

    void paint(const ShapeGeometry& shape, Paths& derived, const QTransform& transform,
               const swf::ColorTransform& color);
    bool drawCached(const ShapeGeometry& shape, Paths& derived, const swf::Matrix& toDevice,
                    const swf::ColorTransform& color, const QRectF& bounds);
    QBrush brush(const swf::FillStyle& fill, const swf::ColorTransform& color,
                 CachedStops* cache = nullptr, const bitmap::Bitmap* pixels = nullptr);
    // pixels, when given, stand in for the bitmap the id names.
    QImage bitmapImage(std::uint16_t id, const swf::ColorTransform& color, const bitmap::Bitmap* pixels);
    static QImage tintedImage(const bitmap::Bitmap& source, const swf::ColorTransform& color);
    void fillPath(const QPainterPath& path, const swf::FillStyle& fill,
                  const swf::ColorTransform& color, CachedStops& cache, const bitmap::Bitmap* pixels);
    void strokePath(const QPainterPath& path, const swf::LineStyle& line,
                    const swf::ColorTransform& color, const QTransform& transform);
    // A frame over the whole image (empty region) or only over `region`.
    void startFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps, const QRegion& region);
    void startPainter(QImage& surface, QPoint origin);
    // Whether a drawing that misses the areas being redrawn can be left
    // out: not inside a filter, whose result reaches past what it covers.
    bool mayCull() const;
    // Whether a drawing covering bounds (device pixels) can be left out:
    // outside what is redrawn, or off the surface. Records it as drawn
    // into the open layer either way once it is in the redrawn part.
    bool skipOutside(const QRectF& bounds);
    // Maps shape twips to the pixels of the surface drawn on now.
    QTransform onSurface(const swf::Matrix& toDevice) const;
    QTransform surfaceOffset() const;
    void endSurface();
    void pushLayer(bool filtered, int margin = 0);
    std::unique_ptr<QImage> takeImage(QSize size);
    static void blendManually(QImage& below, const QImage& layer, const QRect& area,
                              swf::BlendMode mode);

    // Something drawn apart and then put onto the surface below: a blended
    // layer (the size of the surface below), or the content under a mask,
    // only as large as the mask's bounds and laid on below through the
    // mask's outline as a clip. Masks work this way rather than as clips
    // of every shape beneath them because a clipped draw goes through the
    // paint engine's slow per-row path, one draw under a clip per mask is
    // cheap, and shapes drawn unclipped blit fast.
    struct Surface {
        std::unique_ptr<QImage> image;  // null for an empty mask
        QPoint origin;                  // device pixel of the image's corner
        std::unique_ptr<QPainter> painterBelow;
        QImage* below = nullptr;
        QPoint originBelow;
        QRectF boundsBelow;  // what had been drawn below (blended layers)
        bool mask = false;
        bool filtered = false;
        QPainterPath outline;  // device pixels, for a mask
    };
    // Takes the top surface off and goes back to drawing on the one below.
    Surface popSurface();

    QImage image_;
    std::unique_ptr<QPainter> painter_;
    // Surfaces above the image, innermost last; each keeps the painter of
    // the one below (and so its state) while it is drawn.
    std::vector<Surface> surfaces_;
    QImage* surface_ = nullptr;
    QPoint origin_;
    // Device area drawn on the current blended layer so far; blending
    // covers only this area, as an object blends within its own bounds.
    QRectF drawnBounds_;
    bitmap::BitmapSource* bitmaps_ = nullptr;
    bool antialiasing_ = true;
    bool caching_ = true;
    QString deviceFamily_;
    std::map<RasterKey, Raster> rasters_;
    std::set<RasterKey> seen_;
    std::size_t cachedPixels_ = 0;
    std::unordered_map<std::uint64_t, Paths> paths_;
    // Images of finished surfaces, by size, for the next ones.
    std::multimap<std::pair<int, int>, std::unique_ptr<QImage>> spareImages_;
    int buildingMask_ = 0;
    QPainterPath pendingMask_;
    bool pendingEmpty_ = true;
    std::uint64_t framesBegun_ = 0;
    // The areas a partial frame redraws (empty: the whole image), as
    // rectangles that do not overlap, and their bounding box.
    QRegion redrawn_;
    QRect redrawnBox_;
};

}  // namespace player::render
