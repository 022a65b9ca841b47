/*
 * Implements Renderer on one QImage through QPainter. Layers, filter groups and masks each push a
 * Surface holding an offscreen image together with the painter, surface and origin it interrupted.
 * Popping it composites the image onto the surface below and restores those, so begin and end
 * calls must nest. drawShape turns geometry into QPainterPaths cached by geometry id and culls by
 * device bounds against the current surface and, in partial frames, the redrawn region. Shapes
 * drawn twice alike may come from a cached raster. While a mask is being built, drawing only
 * unions device-space outlines into a pending path. Caches are trimmed as each frame starts.
 */
#include "player/render/qt/QPainterRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "player/bitmap/BitmapSource.h"
#include "player/render/Filters.h"
#include "player/render/GradientFocus.h"
#include "player/render/GradientTable.h"
#include "player/render/StrokeWidth.h"

namespace player::render {

namespace {

// Derived paths of this many shapes are kept between frames.
constexpr std::size_t kMaxCachedShapes = 8192;
// Images of finished layers kept for reuse.
constexpr std::size_t kMaxSpareImages = 64;
// Pixels of drawn shapes kept for reuse (4 bytes each).
constexpr std::size_t kMaxCachedPixels = 16u << 20;
// Half the side of the gradient square, in gradient space.
constexpr double kGradientHalf = 16384.0;

// The fields pass straight into QTransform's order (m11, m12, m21, m22, dx, dy); a, b is where the
// x axis goes.
QTransform toQt(const swf::Matrix& m) { return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty); }

QColor toQt(swf::Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

// Replays segments into a QPainterPath. For strokes, `closed` holds one flag per subpath, and a
// flagged subpath is closed so its last corner gets a join rather than two caps. Fills pass
// nullptr, since filling closes subpaths anyway.
QPainterPath buildPath(const Path& segments, const std::vector<bool>* closed)
{
    QPainterPath path;
    std::size_t subpath = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& s = segments[i];
        switch (s.kind) {
        case PathSegment::Kind::Move:
            path.moveTo(s.to.x, s.to.y);
            break;
        case PathSegment::Kind::Line:
            path.lineTo(s.to.x, s.to.y);
            break;
        case PathSegment::Kind::Quad:
            path.quadTo(s.control.x, s.control.y, s.to.x, s.to.y);
            break;
        }
        // A subpath ends before the next Move or at the last segment. A Move with nothing after it
        // is not counted, so only drawn subpaths use up flags.
        bool endOfSubpath = i + 1 == segments.size() || segments[i + 1].kind == PathSegment::Kind::Move;
        if (endOfSubpath && s.kind != PathSegment::Kind::Move) {
            if (closed != nullptr && subpath < closed->size() && (*closed)[subpath])
                path.closeSubpath();
            ++subpath;
        }
    }
    return path;
}

// Whether a transform scales evenly, perhaps turning or mirroring too.
bool keepsShapes(const QTransform& t)
{
    // The tolerance grows with the matrix's size, so the test holds at any zoom. A rotation with
    // even scale has m11 = m22 and m12 = -m21, and its mirror image has m11 = -m22 and m12 = m21.
    // E.g. uniform scale 2 passes as turned, while scale (2, 1) fails both tests.
    const double size = std::abs(t.m11()) + std::abs(t.m12()) + std::abs(t.m21()) + std::abs(t.m22());
    const double tolerance = 1e-9 * size;
    const bool turned = std::abs(t.m11() - t.m22()) <= tolerance && std::abs(t.m12() + t.m21()) <= tolerance;
    const bool mirrored = std::abs(t.m11() + t.m22()) <= tolerance && std::abs(t.m12() - t.m21()) <= tolerance;
    return turned || mirrored;
}

// Moves the points of a thin line's outline onto pixel centres, one
// subpath at a time. A subpath of straight pieces that slants is left where
// it lies: moving its ends by up to half a pixel would tilt the whole line
// across the pixels it should darken. Level and upright pieces, and curves,
// whose many short pieces gain from sitting on whole pixels, are moved.
void snapToPixelCentres(QPainterPath& path)
{
    constexpr double kLevel = 1e-6;
    const int count = path.elementCount();
    int start = 0;
    while (start < count) {
        // Each pass covers one subpath, from its MoveTo to just before the next MoveTo.
        int end = start + 1;
        bool curved = false;
        bool slanted = false;
        for (; end < count && path.elementAt(end).type != QPainterPath::MoveToElement; ++end) {
            const auto& e = path.elementAt(end);
            const auto& before = path.elementAt(end - 1);
            // Anything other than a LineTo (curve data) marks the subpath curved. A LineTo counts
            // as slanted only when it moves on both axes.
            if (e.type != QPainterPath::LineToElement)
                curved = true;
            else if (std::abs(e.x - before.x) > kLevel && std::abs(e.y - before.y) > kLevel)
                slanted = true;
        }
        if (curved || !slanted) {
            for (int i = start; i < end; ++i) {
                const auto& e = path.elementAt(i);
                // ceil(x) - 0.5 is the centre of the pixel spanning (ceil(x) - 1, ceil(x)]: 3.2
                // and 4.0 both become 3.5.
                path.setElementPositionAt(i, std::ceil(e.x) - 0.5, std::ceil(e.y) - 0.5);
            }
        }
        start = end;
    }
}

QGradientStops gradientStops(const swf::Gradient& gradient, const swf::ColorTransform& color)
{
    // gradientTable applies the colour transform; entry i becomes a stop at i / 255, so a
    // 256-entry table runs from 0 to 1.
    auto table = gradientTable(gradient, color);
    QGradientStops stops;
    stops.reserve(256);
    for (std::size_t i = 0; i < table.size(); ++i)
        stops.append({static_cast<double>(i) / 255.0, toQt(table[i])});
    return stops;
}

}  // namespace

// A zero or negative size still makes a 1×1 image, so there is always a surface to paint on.
QPainterRenderer::QPainterRenderer(int width, int height)
    : image_(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied)
{
}

QPainterRenderer::~QPainterRenderer() = default;

// QRect(QPoint, QPoint) is inclusive, so the exclusive x1 and y1 drop by one: {0, 0, 10, 10}
// covers pixels 0 to 9.
void QPainterRenderer::beginPartialFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps,
                                         const std::vector<DeviceRect>& areas)
{
    QRegion region;
    for (const DeviceRect& r : areas)
        region += QRect(QPoint(r.x0, r.y0), QPoint(r.x1 - 1, r.y1 - 1));
    region &= image_.rect();
    // An empty region, or one covering the whole image, falls back to a full frame, which fills
    // the image instead of clipping.
    if (region.isEmpty() || region == QRegion(image_.rect())) {
        beginFrame(background, bitmaps);
        return;
    }
    startFrame(background, bitmaps, region);
}

void QPainterRenderer::beginFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps)
{
    startFrame(background, bitmaps, QRegion());
}

void QPainterRenderer::startFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps, const QRegion& region)
{
    ++framesBegun_;
    bitmaps_ = bitmaps;
    redrawn_ = region;
    redrawnBox_ = region.boundingRect();
    // The background is always drawn opaque, whatever its alpha.
    const QColor fill = toQt(swf::Rgba{background.r, background.g, background.b, 255});
    if (redrawn_.isEmpty()) {
        image_.fill(fill);
    } else {
        QPainter clear(&image_);
        // Source mode replaces the old pixels instead of blending the background over them.
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : redrawn_)
            clear.fillRect(r, fill);
    }
    // Any surfaces still open are discarded, not composited.
    surfaces_.clear();
    drawnBounds_ = QRectF();
    startPainter(image_, QPoint());
    buildingMask_ = 0;
    // Paths, rasters and the seen set are all keyed by geometry id, so an overgrown path cache
    // resets all three. The seen set and the spare images are also cut back on their own when they
    // grow too large.
    if (paths_.size() > kMaxCachedShapes) {
        paths_.clear();
        rasters_.clear();
        seen_.clear();
        cachedPixels_ = 0;
    }
    if (seen_.size() > kMaxCachedShapes)
        seen_.clear();
    if (spareImages_.size() > kMaxSpareImages)
        spareImages_.clear();
}

void QPainterRenderer::endFrame()
{
    // Open layers and masks are closed innermost first, each composited downwards so nothing drawn
    // inside them is lost.
    while (!surfaces_.empty())
        endSurface();
    // Releasing the painter ends painting on image_, so its pixels are complete once the frame
    // ends.
    painter_.reset();
    bitmaps_ = nullptr;
    redrawn_ = QRegion();
    redrawnBox_ = QRect();
}

void QPainterRenderer::startPainter(QImage& surface, QPoint origin)
{
    surface_ = &surface;
    origin_ = origin;
    painter_ = std::make_unique<QPainter>(&surface);
    // Every painter takes the same hints: the main one and those of layers, masks and cached
    // rasters.
    painter_->setRenderHint(QPainter::Antialiasing, antialiasing_);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Outside the areas of a partial frame the last picture stays.
    if (&surface == &image_ && !redrawn_.isEmpty())
        painter_->setClipRegion(redrawn_);
}

// Returns true when bounds (device pixels) miss what can show: the redrawn area when culling is
// allowed, or the current surface, which sits at device position origin_. Bounds that survive the
// first test are added to drawnBounds_ before the surface test, so endFilters also sees content
// that is off the surface.
bool QPainterRenderer::skipOutside(const QRectF& bounds)
{
    if (mayCull() && !bounds.intersects(redrawnBox_))
        return true;
    // A layer being drawn grows by what lands in it, even off the surface:
    // its filters may bring that back into view.
    if (!surfaces_.empty())
        drawnBounds_ |= bounds;
    return !bounds.intersects(QRectF(origin_, surface_->size()));
}

bool QPainterRenderer::mayCull() const
{
    // Inside a filtered layer nothing is culled by the redrawn area, since a blur or shadow can
    // carry content from outside it into it.
    return !redrawn_.isEmpty() &&
           std::none_of(surfaces_.begin(), surfaces_.end(), [](const Surface& s) { return s.filtered; });
}

QTransform QPainterRenderer::surfaceOffset() const
{
    // Drawing happens in device pixels; a surface whose top-left sits at device point origin_
    // shifts them by -origin_.
    return QTransform::fromTranslate(-origin_.x(), -origin_.y());
}

QTransform QPainterRenderer::onSurface(const swf::Matrix& toDevice) const
{
    return toQt(toDevice) * surfaceOffset();
}

std::unique_ptr<QImage> QPainterRenderer::takeImage(QSize size)
{
    // Spare images are matched by exact size, and a reused one is cleared to transparent like a
    // new one.
    auto it = spareImages_.find({size.width(), size.height()});
    std::unique_ptr<QImage> image;
    if (it != spareImages_.end()) {
        image = std::move(it->second);
        spareImages_.erase(it);
    } else {
        image = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
    }
    image->fill(Qt::transparent);
    return image;
}

void QPainterRenderer::beginLayer() { pushLayer(false); }

void QPainterRenderer::beginFilters(const std::vector<swf::Filter>& filters, double scale)
{
    // What lies just off the picture still casts its shadow or glow into
    // it, so the layer reaches past the picture as far as the filters do,
    // up to a limit that keeps huge offsets from costing memory.
    constexpr int kMaxMargin = 256;
    // Filters::reach gives how far the filters spread in pixels, and the layer grows by that on
    // every side.
    pushLayer(true, std::clamp(Filters::reach(filters, scale), 0, kMaxMargin));
}

void QPainterRenderer::pushLayer(bool filtered, int margin)
{
    // While a mask is being built nothing is painted, so no layer opens; endLayer and endFilters
    // return early under the same condition.
    if (!painter_ || buildingMask_ > 0)
        return;
    Surface layer;
    layer.filtered = filtered;
    // The layer is the surface's size plus the margin on every side, and its origin moves out by
    // the margin so device coordinates still line up. E.g. an 800×600 surface at (0,0) with margin
    // 10 gives an 820×620 layer at (-10,-10).
    layer.image = takeImage(surface_->size() + QSize(2 * margin, 2 * margin));
    layer.origin = origin_ - QPoint(margin, margin);
    layer.painterBelow = std::move(painter_);
    layer.below = surface_;
    layer.originBelow = origin_;
    // drawnBounds_ restarts for the layer; the outer value is saved here and merged back when the
    // layer ends.
    layer.boundsBelow = drawnBounds_;
    drawnBounds_ = QRectF();
    surfaces_.push_back(std::move(layer));
    startPainter(*surfaces_.back().image, surfaces_.back().origin);
}

void QPainterRenderer::endSurface()
{
    // Closes the top surface by its kind. Filter groups are closed with no filters, so their
    // content goes down as drawn.
    Surface& top = surfaces_.back();
    if (top.mask)
        popMask();
    else if (top.filtered)
        endFilters({}, 1.0);
    else
        endLayer(swf::BlendMode::Normal);
}

QPainterRenderer::Surface QPainterRenderer::popSurface()
{
    // The layer's painter is released first, before its image is moved out; then the painter,
    // surface and origin saved at the push come back.
    painter_.reset();
    Surface top = std::move(surfaces_.back());
    surfaces_.pop_back();
    painter_ = std::move(top.painterBelow);
    surface_ = top.below;
    origin_ = top.originBelow;
    return top;
}

void QPainterRenderer::endFilters(const std::vector<swf::Filter>& filters, double scale)
{
    if (surfaces_.empty() || !surfaces_.back().filtered || buildingMask_ > 0)
        return;
    Surface top = popSurface();
    // The filters work on what was drawn and as far around it as they reach.
    const int reach = Filters::reach(filters, scale);
    // Only the drawn bounds grown by the reach are filtered, clipped to the layer image. E.g.
    // bounds 100..200 with reach 8 filter device pixels 92..208, less top.origin in layer pixels.
    const QRectF grown = drawnBounds_.isEmpty()
                             ? QRectF()
                             : drawnBounds_.adjusted(-reach, -reach, reach, reach);
    const QRect area = grown.toAlignedRect().translated(-top.origin).intersected(top.image->rect());
    // The outer bounds take in the grown area, since shadows and glows reach past the content.
    drawnBounds_ = top.boundsBelow | grown;
    if (!area.isEmpty()) {
        FilterImage pixels;
        pixels.width = area.width();
        pixels.height = area.height();
        pixels.pixels.resize(static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()));
        for (int y = 0; y < area.height(); ++y) {
            // Pixels are copied out row by row as premultiplied ARGB32 words, filtered, then
            // copied back into the same rectangle.
            const auto* row = reinterpret_cast<const std::uint32_t*>(top.image->constScanLine(area.y() + y)) + area.x();
            std::copy(row, row + area.width(), pixels.pixels.begin() + static_cast<std::ptrdiff_t>(y) * area.width());
        }
        Filters::apply(pixels, filters, scale);
        for (int y = 0; y < area.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(top.image->scanLine(area.y() + y)) + area.x();
            std::copy_n(pixels.pixels.begin() + static_cast<std::ptrdiff_t>(y) * area.width(), area.width(), row);
        }
        painter_->save();
        painter_->setTransform(surfaceOffset());
        // area is in layer pixels; adding the layer origin gives device pixels, and surfaceOffset
        // maps those onto the surface below.
        painter_->drawImage(area.topLeft() + top.origin, *top.image, area);
        painter_->restore();
    }
    // The image returns to the spare pool under its size, ready for the next layer of that size.
    spareImages_.emplace(std::make_pair(top.image->width(), top.image->height()), std::move(top.image));
}

void QPainterRenderer::endLayer(swf::BlendMode mode)
{
    if (surfaces_.empty() || surfaces_.back().mask || surfaces_.back().filtered || buildingMask_ > 0)
        return;
    Surface top = popSurface();
    // An unblended layer has the size and origin of the surface below, so its pixel coordinates
    // serve directly there, with the transform reset.
    const QRect area = drawnBounds_.toAlignedRect()
                           .translated(-top.origin)
                           .intersected(top.image->rect());
    // What the layer drew now counts as drawn on the surface below.
    drawnBounds_ = top.boundsBelow | drawnBounds_;
    // Alpha and erase act on the layer below only when that is a blended
    // layer of its own; without one there is nothing for them to act on,
    // and the object leaves no trace.
    bool insideLayer = std::any_of(surfaces_.begin(), surfaces_.end(),
                                   [](const Surface& s) { return !s.mask && !s.filtered; });
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    bool skip = false;
    switch (mode) {
    case swf::BlendMode::Multiply: composition = QPainter::CompositionMode_Multiply; break;
    case swf::BlendMode::Screen: composition = QPainter::CompositionMode_Screen; break;
    case swf::BlendMode::Lighten: composition = QPainter::CompositionMode_Lighten; break;
    case swf::BlendMode::Darken: composition = QPainter::CompositionMode_Darken; break;
    case swf::BlendMode::Difference: composition = QPainter::CompositionMode_Difference; break;
    case swf::BlendMode::Add: composition = QPainter::CompositionMode_Plus; break;
    case swf::BlendMode::Overlay: composition = QPainter::CompositionMode_Overlay; break;
    case swf::BlendMode::HardLight: composition = QPainter::CompositionMode_HardLight; break;
    // DestinationIn keeps what lies below only where the layer covers, scaled by its alpha;
    // DestinationOut removes it there instead.
    case swf::BlendMode::Alpha:
        skip = !insideLayer;
        composition = QPainter::CompositionMode_DestinationIn;
        break;
    case swf::BlendMode::Erase:
        skip = !insideLayer;
        composition = QPainter::CompositionMode_DestinationOut;
        break;
    // QPainter has no composition mode for these two, so the painter ends, the pixels are written
    // directly, and the painter begins again on the same surface with the same hints and clip.
    case swf::BlendMode::Subtract:
    case swf::BlendMode::Invert:
        // The layer has the size and place of the surface below.
        painter_->end();
        if (surface_ == &image_ && !redrawn_.isEmpty()) {
            // In a partial frame only the redrawn rectangles are touched, matching the clip that
            // painting would have had.
            for (const QRect& r : redrawn_)
                blendManually(*surface_, *top.image, area & r, mode);
        } else {
            blendManually(*surface_, *top.image, area, mode);
        }
        painter_->begin(surface_);
        painter_->setRenderHint(QPainter::Antialiasing, antialiasing_);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (surface_ == &image_ && !redrawn_.isEmpty())
            painter_->setClipRegion(redrawn_);
        // The layer has already been blended, so it must not also be drawn over the surface below.
        skip = true;
        break;
    default:
        break;
    }
    if (!skip) {
        painter_->save();
        painter_->resetTransform();
        painter_->setCompositionMode(composition);
        painter_->drawImage(area.topLeft(), *top.image, area);
        painter_->restore();
    }
    spareImages_.emplace(std::make_pair(top.image->width(), top.image->height()), std::move(top.image));
}

void QPainterRenderer::blendManually(QImage& below, const QImage& layer, const QRect& area,
                                     swf::BlendMode mode)
{
    // area's right and bottom are inclusive as QRect reports them, and both images are addressed
    // with the same coordinates.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(below.scanLine(y));
        const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            QRgb s = src[x];
            int a = qAlpha(s);
            if (a == 0)
                continue;
            QRgb d = dst[x];
            // over mixes a blended channel with the original by the layer's alpha: a = 128 with
            // red 200 below gives (55 × 128 + 200 × 127) / 255 = 127.
            auto over = [a](int blended, int under) { return (blended * a + under * (255 - a)) / 255; };
            int r;
            int g;
            int b;
            if (mode == swf::BlendMode::Subtract) {
                // Layer colour (premultiplied) taken from what lies below.
                r = std::max(0, qRed(d) - qRed(s));
                g = std::max(0, qGreen(d) - qGreen(s));
                b = std::max(0, qBlue(d) - qBlue(s));
                // Each channel is clamped at 0, and the alpha below is kept.
                dst[x] = qRgba(r, g, b, qAlpha(d));
                continue;
            }
            // Invert: where the layer covers, what lies below turns negative.
            r = over(255 - qRed(d), qRed(d));
            g = over(255 - qGreen(d), qGreen(d));
            b = over(255 - qBlue(d), qBlue(d));
            // Channels are capped at the alpha below, so they stay valid premultiplied values.
            dst[x] = qRgba(std::min(r, qAlpha(d)), std::min(g, qAlpha(d)), std::min(b, qAlpha(d)), qAlpha(d));
        }
    }
}

// Built once per geometry id, then returned from paths_ for every later draw of that geometry.
QPainterRenderer::Paths& QPainterRenderer::paths(const ShapeGeometry& shape)
{
    auto it = paths_.find(shape.id);
    if (it != paths_.end())
        return it->second;
    Paths built;
    for (const auto& fill : shape.fills) {
        QPainterPath path = buildPath(fill.path, nullptr);
        path.setFillRule(shape.nonZeroWinding ? Qt::WindingFill : Qt::OddEvenFill);
        built.fills.push_back(std::move(path));
    }
    // One stop cache per fill, filled when brush first needs it.
    built.fillStops.resize(shape.fills.size());
    for (const auto& stroke : shape.strokes)
        built.strokes.push_back(buildPath(stroke.path, &stroke.closed));
    return paths_.emplace(shape.id, std::move(built)).first->second;
}

void QPainterRenderer::drawShape(const ShapeGeometry& shape, const swf::Matrix& toDevice,
                                 const swf::ColorTransform& color)
{
    if (!painter_)
        return;
    Paths& derived = paths(shape);
    const QTransform transform = toQt(toDevice);
    if (buildingMask_ > 0) {
        // Masks take the covered area only: fills, in device space. A mask
        // met inside a mask's content (text cut to its field, a masked
        // layer) shapes nothing: what it would clip counts whole.
        if (buildingMask_ > 1)
            return;
        // Only fills count: each is mapped to device space and united into the pending mask, and
        // strokes add nothing.
        for (const auto& path : derived.fills) {
            QPainterPath mapped = transform.map(path);
            if (pendingEmpty_) {
                pendingMask_ = mapped;
                pendingEmpty_ = false;
            } else {
                pendingMask_ = pendingMask_.united(mapped);
            }
        }
        return;
    }
    // Bounds are in device pixels; each stroke widens them by its pixel width plus 2, so the pen's
    // spread lies inside.
    QRectF bounds;
    for (const auto& path : derived.fills)
        bounds |= transform.mapRect(path.boundingRect());
    for (std::size_t i = 0; i < derived.strokes.size(); ++i) {
        double margin = strokeWidthPixels(shape.strokes[i].style, toDevice) + 2.0;
        bounds |= transform.mapRect(derived.strokes[i].boundingRect())
                      .adjusted(-margin, -margin, margin, margin);
    }
    if (skipOutside(bounds))
        return;
    // When raster caching is on and the shape qualifies, the cached picture is drawn instead of
    // the paths.
    if (caching_ && drawCached(shape, derived, toDevice, color, bounds))
        return;
    paint(shape, derived, onSurface(toDevice), color);
}

void QPainterRenderer::paint(const ShapeGeometry& shape, Paths& derived, const QTransform& transform,
                             const swf::ColorTransform& color)
{
    // transform maps shape twips to the current surface's pixels; fills go down before strokes,
    // each in style order.
    painter_->setTransform(transform);
    for (std::size_t i = 0; i < shape.fills.size(); ++i)
        fillPath(derived.fills[i], shape.fills[i].style, color, derived.fillStops[i], shape.fills[i].pixels);
    for (std::size_t i = 0; i < shape.strokes.size(); ++i)
        strokePath(derived.strokes[i], shape.strokes[i].style, color, transform);
}

bool QPainterRenderer::drawCached(const ShapeGeometry& shape, Paths& derived,
                                  const swf::Matrix& toDevice, const swf::ColorTransform& color,
                                  const QRectF& bounds)
{
    // Worth it for mid-sized shapes only: small ones draw fast anyway, and
    // big ones would hold too much memory.
    const QRect area = bounds.toAlignedRect();
    if (area.width() < 16 || area.height() < 16 || area.width() > 1024 || area.height() > 1024)
        return false;
    // Whole-pixel moves reuse the picture; the fraction is kept to a
    // quarter pixel. Without anti-aliasing an edge lights a pixel or not
    // by where it lies against the pixel's centre, so any rounding of the
    // fraction would move whole rows: there it is kept as it is.
    const double steps = antialiasing_ ? 4.0 : 65536.0;
    double wholeX = std::floor(toDevice.tx);
    double wholeY = std::floor(toDevice.ty);
    // E.g. tx = 10.3 with anti-aliasing: the whole part is 10 and the fraction lround(1.2) = 1, so
    // the picture is made for 10.25.
    int fractionX = static_cast<int>(std::lround((toDevice.tx - wholeX) * steps));
    int fractionY = static_cast<int>(std::lround((toDevice.ty - wholeY) * steps));
    // The key holds everything that changes the pixels except the whole-pixel move: the linear
    // part, the rounded fraction, the colour transform and anti-aliasing.
    RasterKey key{shape.id, toDevice.a, toDevice.b, toDevice.c, toDevice.d, fractionX, fractionY,
                  color.rMul, color.gMul, color.bMul, color.aMul, color.rAdd, color.gAdd,
                  color.bAdd, color.aAdd, antialiasing_};
    auto it = rasters_.find(key);
    if (it == rasters_.end()) {
        // Only what is drawn a second time the same way is kept.
        if (seen_.insert(key).second)
            return false;
        // The snapped translation is the whole part plus the rounded fraction.
        swf::Matrix snapped = toDevice;
        snapped.tx = wholeX + fractionX / steps;
        snapped.ty = wholeY + fractionY / steps;
        // The region is the bounds shifted by the snapping. offset keeps its place relative to the
        // whole-pixel point, so later draws at other whole positions only shift the picture.
        QRect region = bounds.translated(snapped.tx - toDevice.tx, snapped.ty - toDevice.ty)
                           .toAlignedRect();
        Raster raster{QImage(region.size(), QImage::Format_ARGB32_Premultiplied),
                      region.topLeft() - QPoint(static_cast<int>(wholeX), static_cast<int>(wholeY))};
        raster.image.fill(Qt::transparent);
        // The surface painter is set aside while the shape paints into the raster, then restored;
        // local moves the region's corner to the raster's (0,0).
        auto saved = std::move(painter_);
        painter_ = std::make_unique<QPainter>(&raster.image);
        painter_->setRenderHint(QPainter::Antialiasing, antialiasing_);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
        swf::Matrix local = snapped;
        local.tx -= region.x();
        local.ty -= region.y();
        paint(shape, derived, toQt(local), color);
        painter_ = std::move(saved);
        cachedPixels_ += static_cast<std::size_t>(region.width()) * static_cast<std::size_t>(region.height());
        // Past the pixel budget every raster stored so far is dropped before this one is added.
        if (cachedPixels_ > kMaxCachedPixels) {
            rasters_.clear();
            cachedPixels_ = 0;
        }
        it = rasters_.emplace(key, std::move(raster)).first;
    }
    // Rasters are already in device pixels, so only the surface offset applies.
    painter_->setTransform(surfaceOffset());
    painter_->drawImage(QPoint(static_cast<int>(wholeX), static_cast<int>(wholeY)) + it->second.offset,
                        it->second.image);
    return true;
}

void QPainterRenderer::drawDeviceText(const DeviceText& text, const swf::Matrix& toDevice,
                                      const swf::ColorTransform& color)
{
    // While a mask is being built, text is still handled without a painter, since it only adds to
    // the pending outline.
    if (text.text.empty() || (!painter_ && buildingMask_ == 0))
        return;
    // Device pixels per twip of the field: the font is made at the size
    // the text has on screen, so it is hinted and measured for that size
    // rather than scaled from another.
    const double scale = std::sqrt(std::abs(toDevice.a * toDevice.d - toDevice.b * toDevice.c));
    // The negated comparisons also reject NaN.
    if (!(scale > 0.0) || !(text.height > 0.0))
        return;
    // The player's generic names stand for the system's usual faces.
    static const std::pair<const char*, const char*> generic[] = {
        {"_sans", "Sans Serif"}, {"_serif", "Serif"}, {"_typewriter", "Monospace"}};
    QString family = QString::fromStdString(text.fontName);
    for (const auto& [name, face] : generic)
        if (text.fontName == name)
            family = QString::fromLatin1(face);
    if (family.isEmpty())
        family = QStringLiteral("Serif");
    // deviceFamily_, when set, replaces every requested or generic name.
    if (!deviceFamily_.isEmpty())
        family = deviceFamily_;
    QFont font(family);
    // E.g. height 240 twips at 0.05 pixels per twip gives a 12-pixel font; the size is kept within
    // 1..4096.
    const int pixels = std::clamp(static_cast<int>(std::lround(text.height * scale)), 1, 4096);
    font.setPixelSize(pixels);
    font.setBold(text.bold);
    font.setItalic(text.italic);
    // Font pixels per twip of the field's space.
    const double fontScale = pixels / text.height;
    const QFontMetricsF measures(font);
    FontMetrics metrics{measures.ascent() / fontScale, measures.descent() / fontScale};
    // Advances are measured once per character in each call.
    std::map<char32_t, double> widths;
    auto advance = [&](char32_t c) {
        auto it = widths.find(c);
        if (it == widths.end())
            it = widths.emplace(c, measures.horizontalAdvance(QString::fromUcs4(&c, 1)) / fontScale).first;
        return it->second;
    };
    const auto lines = TextLayout::layout(TextLayout::decodeUtf8(text.text), text.frame, metrics, advance);
    const QRectF box(text.frame.bounds.xMin, text.frame.bounds.yMin,
                     std::max(0, text.frame.bounds.width()), std::max(0, text.frame.bounds.height()));
    auto lineTransform = [&](const TextLine& line) {
        // Glyphs laid out in font pixels are scaled down to twips, moved to the line's start and
        // baseline, then mapped to the device.
        return QTransform::fromScale(1.0 / fontScale, 1.0 / fontScale) *
               QTransform::fromTranslate(line.x, line.baseline) * toQt(toDevice);
    };
    // Inside a mask's content, text adds nothing.
    if (buildingMask_ > 1)
        return;
    if (buildingMask_ > 0) {
        // As a mask the glyphs' outlines count, cut to the field.
        QPainterPath area;
        for (const auto& line : lines) {
            QPainterPath glyphs;
            glyphs.addText(0, 0, font, QString::fromUcs4(line.text.data(), static_cast<qsizetype>(line.text.size())));
            area.addPath(lineTransform(line).map(glyphs));
        }
        QPainterPath field;
        field.addRect(box);
        area = area.intersected(toQt(toDevice).map(field));
        if (pendingEmpty_) {
            pendingMask_ = area;
            pendingEmpty_ = false;
        } else {
            pendingMask_ = pendingMask_.united(area);
        }
        return;
    }
    // Inside a layer the whole field box counts as drawn, whether or not glyphs cover it.
    if (!surfaces_.empty())
        drawnBounds_ |= toQt(toDevice).mapRect(box);
    painter_->save();
    painter_->setTransform(onSurface(toDevice));
    // The clip is the field box in its own space; IntersectClip keeps any clip already set, such
    // as a partial frame's region.
    painter_->setClipRect(box, Qt::IntersectClip);
    painter_->setFont(font);
    painter_->setPen(toQt(color.apply(text.color)));
    painter_->setBrush(Qt::NoBrush);
    for (const auto& line : lines) {
        if (line.text.empty())
            continue;
        // The clip set above is held in device terms, so changing the transform for each line
        // leaves it in place.
        painter_->setTransform(lineTransform(line) * surfaceOffset());
        painter_->drawText(QPointF(0, 0), QString::fromUcs4(line.text.data(), static_cast<qsizetype>(line.text.size())));
    }
    painter_->restore();
}

void QPainterRenderer::fillPath(const QPainterPath& path, const swf::FillStyle& fill,
                                const swf::ColorTransform& color, CachedStops& cache, const bitmap::Bitmap* pixels)
{
    painter_->setPen(Qt::NoPen);
    if (swf::isBitmap(fill.type)) {
        // Only the repeating and clipped bitmap types are smoothed; any other bitmap type is drawn
        // without smoothing.
        bool smooth = fill.type == swf::FillType::RepeatingBitmap ||
                      fill.type == swf::FillType::ClippedBitmap;
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }
    painter_->setBrush(brush(fill, color, &cache, pixels));
    painter_->drawPath(path);
}

void QPainterRenderer::strokePath(const QPainterPath& path, const swf::LineStyle& line,
                                  const swf::ColorTransform& color, const QTransform& transform)
{
    QPen pen;
    if (line.fill)
        pen.setBrush(brush(*line.fill, color));
    else
        pen.setColor(toQt(color.apply(line.color)));
    // Lines never get thinner than one device pixel, and are stroked in
    // device space so the pen stays round under any transform. Where the
    // transform keeps shapes (turns and even scaling) the shape's own pen
    // gives the same outline and is the quicker one to draw.
    const double devicePixels =
        strokeWidthPixels(line, {transform.m11(), transform.m12(), transform.m21(), transform.m22(), 0.0, 0.0});
    // Only lines that scale both ways can use the shape's own pen; one-way or unscaled lines
    // always take a cosmetic pen at the computed pixel width.
    const bool scales = !line.noHScale && !line.noVScale;
    // E.g. a uniform scale of 0.1 on a 40-twip line gives 4 pixels, so the 40-twip pen is drawn
    // under the transform; at 0.01 it would be 0.4 pixels and a cosmetic 1-pixel pen is used.
    if (scales && devicePixels >= 1.0 && keepsShapes(transform)) {
        pen.setWidthF(line.width);
    } else {
        pen.setCosmetic(true);
        pen.setWidthF(std::max(1.0, devicePixels));
    }
    static constexpr Qt::PenCapStyle caps[] = {Qt::RoundCap, Qt::FlatCap, Qt::SquareCap};
    static constexpr Qt::PenJoinStyle joins[] = {Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};
    // The style values index these arrays directly: 0, 1, 2 give round, flat and square caps, and
    // round, bevel and miter joins. Only the start cap is used.
    pen.setCapStyle(caps[static_cast<int>(line.startCap)]);
    pen.setJoinStyle(joins[static_cast<int>(line.join)]);
    if (line.join == swf::JoinStyle::Miter)
        pen.setMiterLimit(line.miterLimit);
    painter_->setBrush(Qt::NoBrush);
    painter_->setPen(pen);
    // A line about a pixel wide is moved onto the pixel whose centre is
    // nearest below its own position, so it fills one pixel row or column
    // instead of straddling two. A hairline, thinner than a pixel and only
    // widened to one, stays where it lies when edges are smoothed: there it
    // shares its darkness between the pixels it straddles.
    const bool hairline = devicePixels < 1.0;
    // E.g. 1.2 pixels snaps, 1.5 does not, and 0.4 snaps only without anti-aliasing.
    const bool snap = std::max(1.0, devicePixels) < 1.5 && !(hairline && antialiasing_);
    if (snap) {
        // Snapping works in device pixels: the path is mapped first and drawn untransformed with a
        // cosmetic 1-pixel pen, then the shape's transform is set back for the next stroke.
        QPainterPath snapped = transform.map(path);
        snapToPixelCentres(snapped);
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
        painter_->setPen(pen);
        painter_->resetTransform();
        painter_->drawPath(snapped);
        painter_->setTransform(transform);
        return;
    }
    painter_->drawPath(path);
}

QBrush QPainterRenderer::brush(const swf::FillStyle& fill, const swf::ColorTransform& color,
                               CachedStops* cache, const bitmap::Bitmap* pixels)
{
    if (fill.type == swf::FillType::Solid)
        return QBrush(toQt(color.apply(fill.color)));
    if (swf::isGradient(fill.type)) {
        const swf::Gradient& g = fill.gradient;
        QGradient gradient;
        if (fill.type == swf::FillType::LinearGradient) {
            // Gradients span a square of ±kGradientHalf in gradient space, and fill.matrix places
            // that square on the shape.
            gradient = QLinearGradient(-kGradientHalf, 0, kGradientHalf, 0);
        } else {
            // focalRatio turns the focal point into a fraction of the radius; the focus then sits
            // that far along the x axis.
            double focal = fill.type == swf::FillType::FocalGradient
                               ? focalRatio(g.focalPoint)
                               : 0.0;
            gradient = QRadialGradient(QPointF(0, 0), kGradientHalf,
                                       QPointF(focal * kGradientHalf, 0));
        }
        static constexpr QGradient::Spread spreads[] = {QGradient::PadSpread, QGradient::ReflectSpread,
                                                        QGradient::RepeatSpread};
        // Spread values above 2 fall back to repeat.
        gradient.setSpread(spreads[std::min<int>(static_cast<int>(g.spread), 2)]);
        // Without a cache (line fills) the stops are rebuilt each call; with one they are rebuilt
        // only when the colour transform changes.
        if (cache == nullptr) {
            gradient.setStops(gradientStops(g, color));
        } else {
            if (!cache->valid || !(cache->color == color)) {
                cache->stops = gradientStops(g, color);
                cache->color = color;
                cache->valid = true;
            }
            gradient.setStops(cache->stops);
        }
        QBrush result(gradient);
        result.setTransform(toQt(fill.matrix));
        return result;
    }
    QImage image = bitmapImage(fill.bitmapId, color, pixels);
    // With no bitmap found the brush is empty, so the fill paints nothing.
    if (image.isNull())
        return QBrush(Qt::NoBrush);
    QBrush result(image);
    result.setTransform(toQt(fill.matrix));
    return result;
}

QImage QPainterRenderer::bitmapImage(std::uint16_t id, const swf::ColorTransform& color,
                                     const bitmap::Bitmap* pixels)
{
    // A script's pixels take precedence over the bitmap source; with neither, the result is a null
    // image.
    const bitmap::Bitmap* source = pixels != nullptr ? pixels : bitmaps_ != nullptr ? bitmaps_->bitmap(id) : nullptr;
    if (source == nullptr)
        return {};
    return tintedImage(*source, color);
}

QImage QPainterRenderer::tintedImage(const bitmap::Bitmap& source, const swf::ColorTransform& color)
{
    // The QImage wraps the bitmap's memory without copying it, reading each pixel as a
    // premultiplied ARGB32 word; with an identity transform that wrapper is returned as is.
    QImage image(reinterpret_cast<const uchar*>(source.pixels.data()), source.width,
                 source.height, QImage::Format_ARGB32_Premultiplied);
    if (color.isIdentity())
        return image;
    // The colour transform acts on straight colours, so the copy is converted out of premultiplied
    // form first and stays plain ARGB32.
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < tinted.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < tinted.width(); ++x) {
            QRgb p = row[x];
            swf::Rgba c = color.apply({static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
                                       static_cast<std::uint8_t>(qBlue(p)), static_cast<std::uint8_t>(qAlpha(p))});
            row[x] = qRgba(c.r, c.g, c.b, c.a);
        }
    }
    return tinted;
}

void QPainterRenderer::drawImage(const DeviceImage& image, const swf::Matrix& toDevice,
                                 const swf::ColorTransform& color)
{
    const bitmap::Bitmap* source = image.pixels;
    if (!painter_ || source == nullptr || source->width <= 0 || source->height <= 0)
        return;
    const QRectF box(0.0, 0.0, image.width, image.height);
    const QTransform transform = toQt(toDevice);
    if (buildingMask_ > 0) {
        // As a mask a picture covers its rectangle.
        if (buildingMask_ > 1)
            return;
        QPainterPath outline;
        outline.addRect(box);
        QPainterPath mapped = transform.map(outline);
        pendingMask_ = pendingEmpty_ ? mapped : pendingMask_.united(mapped);
        pendingEmpty_ = false;
        return;
    }
    // One pixel of slack on each side covers smoothing at the edges.
    const QRectF bounds = transform.mapRect(box).adjusted(-1.0, -1.0, 1.0, 1.0);
    if (skipOutside(bounds))
        return;
    painter_->save();
    painter_->setTransform(onSurface(toDevice));
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, image.smooth);
    painter_->drawImage(box, tintedImage(*source, color));
    painter_->restore();
}

void QPainterRenderer::beginMask()
{
    // Only the outermost beginMask starts a new pending outline; nested calls just deepen the
    // count, and drawing at depth 2 or more adds nothing.
    if (buildingMask_++ == 0) {
        pendingMask_ = QPainterPath();
        pendingEmpty_ = true;
    }
}

void QPainterRenderer::endMask()
{
    if (buildingMask_ == 0 || --buildingMask_ > 0)
        return;  // a mask inside a mask's content adds nothing of its own
    Surface layer;
    layer.mask = true;
    // The outline is in device pixels and clips the content when popMask composites it.
    layer.outline = pendingMask_;
    layer.painterBelow = std::move(painter_);
    layer.below = surface_;
    layer.originBelow = origin_;
    // Content shows only inside the mask's bounds and what is visible below.
    QRect area = pendingMask_.boundingRect().toAlignedRect().intersected(QRect(origin_, surface_->size()));
    if (mayCull())
        area &= redrawnBox_;
    // Under an empty mask nothing shows, and so nothing of a mask inside it.
    if (layer.painterBelow && !pendingEmpty_ && !area.isEmpty()) {
        // With no image, the mask surface still goes on the stack so popMask pairs with it. But no
        // painter starts, so drawing calls return early until it is popped.
        layer.image = takeImage(area.size());
        layer.origin = area.topLeft();
    }
    surfaces_.push_back(std::move(layer));
    Surface& top = surfaces_.back();
    if (top.image)
        startPainter(*top.image, top.origin);
}

void QPainterRenderer::popMask()
{
    if (buildingMask_ > 0 || surfaces_.empty() || !surfaces_.back().mask)
        return;
    Surface top = popSurface();
    // An empty mask leaves nothing to composite; popSurface has already restored the painter
    // below.
    if (!top.image || !painter_)
        return;
    painter_->save();
    painter_->setTransform(surfaceOffset());
    // With surfaceOffset set, the device-space outline lines up with the surface below, and only
    // the content inside it is copied there.
    painter_->setClipPath(top.outline, Qt::IntersectClip);
    painter_->drawImage(top.origin, *top.image);
    painter_->restore();
    spareImages_.emplace(std::make_pair(top.image->width(), top.image->height()), std::move(top.image));
}

}  // namespace player::render
