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

// What the display walker asks of a drawing backend. Matrices map shape
// twips to device pixels; masks nest: shapes drawn between beginMask and
// endMask form a mask that clips everything drawn until its popMask.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void beginFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps) = 0;
    virtual void drawShape(const ShapeGeometry& shape, const swf::Matrix& toDevice,
                           const swf::ColorTransform& color) = 0;
    virtual void drawDeviceText(const DeviceText& text, const swf::Matrix& toDevice,
                                const swf::ColorTransform& color) = 0;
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
    virtual void beginFilters() { beginLayer(); }
    virtual void endFilters(const std::vector<swf::Filter>& filters, double scale)
    {
        (void)filters;
        (void)scale;
        endLayer(swf::BlendMode::Normal);
    }
    virtual void endFrame() = 0;
};

}  // namespace player::render
