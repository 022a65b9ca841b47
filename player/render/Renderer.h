#pragma once

#include <string>
#include <vector>

#include "player/render/ShapeGeometry.h"
#include "player/render/TextLayout.h"
#include "player/swf/CharacterTypes.h"
#include "player/swf/PlaceTypes.h"
#include "player/swf/Types.h"

namespace player::bitmap {
class BitmapSource;
struct Bitmap;
}

namespace player::render {

// Text a backend draws with a font of the system, laid out by TextLayout
// with the font's measures, in the field's frame (twips of its own space).
// Text outside the field's bounds is cut off.
struct DeviceText {
    std::string text;  // UTF-8, tags already taken out
    std::string fontName;
    bool bold = false;
    bool italic = false;
    double height = 240.0;  // twips: the font's em at the field's own scale
    swf::Rgba color{0, 0, 0, 255};
    TextFrame frame;
};

// A picture drawn whole, like a video's current frame: its pixels fill the
// rectangle (0, 0) to (width, height) twips of its own space.
struct DeviceImage {
    const bitmap::Bitmap* pixels = nullptr;
    // Changes whenever the pixels do.
    std::uint64_t serial = 0;
    double width = 0.0;
    double height = 0.0;
    bool smooth = false;
};

// Whole device pixels [x0, x1) x [y0, y1).
struct DeviceRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool operator==(const DeviceRect&) const = default;
};

// What the display walker asks of a drawing backend. Matrices map shape
// twips to device pixels; masks nest: shapes drawn between beginMask and
// endMask form a mask that clips everything drawn until its popMask.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void beginFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps) = 0;
    // A backend whose picture stays between frames counts the frames begun
    // on it, so a walker finding the count where it left it knows the
    // picture is still its own and may redraw only what changed. Zero: the
    // backend keeps nothing.
    virtual std::uint64_t framesBegun() const { return 0; }
    // Like beginFrame, but only `areas` are drawn again; outside them the
    // last frame's picture stays.
    virtual void beginPartialFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps,
                                   const std::vector<DeviceRect>& areas)
    {
        (void)areas;
        beginFrame(background, bitmaps);
    }
    virtual void drawShape(const ShapeGeometry& shape, const swf::Matrix& toDevice,
                           const swf::ColorTransform& color) = 0;
    virtual void drawDeviceText(const DeviceText& text, const swf::Matrix& toDevice,
                                const swf::ColorTransform& color) = 0;
    // A backend without pictures leaves them out.
    virtual void drawImage(const DeviceImage& image, const swf::Matrix& toDevice,
                           const swf::ColorTransform& color)
    {
        (void)image;
        (void)toDevice;
        (void)color;
    }
    virtual void beginMask() = 0;
    virtual void endMask() = 0;
    virtual void popMask() = 0;
    // Everything drawn between these goes to a transparent layer that is
    // then blended onto what lies below with the given mode.
    virtual void beginLayer() = 0;
    virtual void endLayer(swf::BlendMode mode) = 0;
    // Everything drawn between these is drawn through the filters, in
    // order; `scale` is device pixels per stage pixel. A backend without
    // filters draws the content as it is.
    virtual void beginFilters(const std::vector<swf::Filter>& filters, double scale)
    {
        (void)filters;
        (void)scale;
        beginLayer();
    }
    virtual void endFilters(const std::vector<swf::Filter>& filters, double scale)
    {
        (void)filters;
        (void)scale;
        endLayer(swf::BlendMode::Normal);
    }
    virtual void endFrame() = 0;
    // False for a backend that lights whole pixels only (low quality).
    virtual bool antialiased() const { return true; }
};

}  // namespace player::render
