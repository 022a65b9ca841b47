#include "player/render/qt/QPainterRenderer.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "player/bitmap/BitmapSource.h"
#include "player/render/GradientTable.h"

namespace player::render {

namespace {

// Derived paths of this many shapes are kept between frames.
constexpr std::size_t kMaxCachedShapes = 8192;
// Half the side of the gradient square, in gradient space.
constexpr double kGradientHalf = 16384.0;

QTransform toQt(const swf::Matrix& m) { return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty); }

QColor toQt(swf::Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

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
        bool endOfSubpath = i + 1 == segments.size() || segments[i + 1].kind == PathSegment::Kind::Move;
        if (endOfSubpath && s.kind != PathSegment::Kind::Move) {
            if (closed != nullptr && subpath < closed->size() && (*closed)[subpath])
                path.closeSubpath();
            ++subpath;
        }
    }
    return path;
}

QGradientStops gradientStops(const swf::Gradient& gradient, const swf::ColorTransform& color)
{
    auto table = gradientTable(gradient, color);
    QGradientStops stops;
    stops.reserve(256);
    for (std::size_t i = 0; i < table.size(); ++i)
        stops.append({static_cast<double>(i) / 255.0, toQt(table[i])});
    return stops;
}

}  // namespace

QPainterRenderer::QPainterRenderer(int width, int height)
    : image_(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied)
{
}

QPainterRenderer::~QPainterRenderer() = default;

void QPainterRenderer::beginFrame(swf::Rgba background, bitmap::BitmapSource* bitmaps)
{
    bitmaps_ = bitmaps;
    image_.fill(toQt(swf::Rgba{background.r, background.g, background.b, 255}));
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, antialiasing_);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    masks_.clear();
    buildingMask_ = 0;
    if (paths_.size() > kMaxCachedShapes)
        paths_.clear();
}

void QPainterRenderer::endFrame()
{
    painter_.reset();
    bitmaps_ = nullptr;
}

const QPainterRenderer::Paths& QPainterRenderer::paths(const ShapeGeometry& shape)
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
    for (const auto& stroke : shape.strokes)
        built.strokes.push_back(buildPath(stroke.path, &stroke.closed));
    return paths_.emplace(shape.id, std::move(built)).first->second;
}

void QPainterRenderer::drawShape(const ShapeGeometry& shape, const swf::Matrix& toDevice,
                                 const swf::ColorTransform& color)
{
    if (!painter_)
        return;
    const Paths& derived = paths(shape);
    QTransform transform = toQt(toDevice);
    if (buildingMask_ > 0) {
        // Masks take the covered area only: fills, in device space.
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
    painter_->setTransform(transform);
    for (std::size_t i = 0; i < shape.fills.size(); ++i)
        fillPath(derived.fills[i], shape.fills[i].style, color);
    for (std::size_t i = 0; i < shape.strokes.size(); ++i)
        strokePath(derived.strokes[i], shape.strokes[i].style, color, toDevice);
}

void QPainterRenderer::fillPath(const QPainterPath& path, const swf::FillStyle& fill,
                                const swf::ColorTransform& color)
{
    painter_->setPen(Qt::NoPen);
    if (swf::isBitmap(fill.type)) {
        bool smooth = fill.type == swf::FillType::RepeatingBitmap ||
                      fill.type == swf::FillType::ClippedBitmap;
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }
    painter_->setBrush(brush(fill, color));
    painter_->drawPath(path);
}

void QPainterRenderer::strokePath(const QPainterPath& path, const swf::LineStyle& line,
                                  const swf::ColorTransform& color,
                                  const swf::Matrix& toDevice)
{
    QPen pen;
    if (line.fill)
        pen.setBrush(brush(*line.fill, color));
    else
        pen.setColor(toQt(color.apply(line.color)));
    // Lines never get thinner than one device pixel.
    double scale = std::sqrt(std::abs(toDevice.a * toDevice.d - toDevice.b * toDevice.c));
    bool fixedWidth = line.noHScale && line.noVScale;
    double devicePixels = fixedWidth ? line.width / swf::kTwipsPerPixel : line.width * scale;
    if (devicePixels < 1.0 || fixedWidth) {
        pen.setCosmetic(true);
        pen.setWidthF(std::max(1.0, devicePixels));
    } else {
        pen.setWidthF(line.width);
    }
    // Lines about a pixel wide land on whole pixels instead of straddling two.
    bool snap = std::max(1.0, devicePixels) < 1.5;
    if (snap)
        painter_->setTransform(toQt(toDevice) * QTransform::fromTranslate(-0.5, -0.5));
    static constexpr Qt::PenCapStyle caps[] = {Qt::RoundCap, Qt::FlatCap, Qt::SquareCap};
    static constexpr Qt::PenJoinStyle joins[] = {Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};
    pen.setCapStyle(caps[static_cast<int>(line.startCap)]);
    pen.setJoinStyle(joins[static_cast<int>(line.join)]);
    if (line.join == swf::JoinStyle::Miter)
        pen.setMiterLimit(line.miterLimit);
    painter_->setBrush(Qt::NoBrush);
    painter_->setPen(pen);
    painter_->drawPath(path);
    if (snap)
        painter_->setTransform(toQt(toDevice));
}

QBrush QPainterRenderer::brush(const swf::FillStyle& fill, const swf::ColorTransform& color)
{
    if (fill.type == swf::FillType::Solid)
        return QBrush(toQt(color.apply(fill.color)));
    if (swf::isGradient(fill.type)) {
        const swf::Gradient& g = fill.gradient;
        QGradient gradient;
        if (fill.type == swf::FillType::LinearGradient) {
            gradient = QLinearGradient(-kGradientHalf, 0, kGradientHalf, 0);
        } else {
            double focal = fill.type == swf::FillType::FocalGradient
                               ? std::clamp(static_cast<double>(g.focalPoint), -0.998, 0.998)
                               : 0.0;
            gradient = QRadialGradient(QPointF(0, 0), kGradientHalf,
                                       QPointF(focal * kGradientHalf, 0));
        }
        static constexpr QGradient::Spread spreads[] = {QGradient::PadSpread, QGradient::ReflectSpread,
                                                        QGradient::RepeatSpread};
        gradient.setSpread(spreads[std::min<int>(static_cast<int>(g.spread), 2)]);
        gradient.setStops(gradientStops(g, color));
        QBrush result(gradient);
        result.setTransform(toQt(fill.matrix));
        return result;
    }
    QImage image = bitmapImage(fill.bitmapId, color);
    if (image.isNull())
        return QBrush(Qt::NoBrush);
    QBrush result(image);
    result.setTransform(toQt(fill.matrix));
    return result;
}

QImage QPainterRenderer::bitmapImage(std::uint16_t id, const swf::ColorTransform& color)
{
    const bitmap::Bitmap* source = bitmaps_ != nullptr ? bitmaps_->bitmap(id) : nullptr;
    if (source == nullptr)
        return {};
    QImage image(reinterpret_cast<const uchar*>(source->pixels.data()), source->width,
                 source->height, QImage::Format_ARGB32_Premultiplied);
    if (color.isIdentity())
        return image;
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

void QPainterRenderer::beginMask()
{
    if (buildingMask_++ == 0) {
        pendingMask_ = QPainterPath();
        pendingEmpty_ = true;
    }
}

void QPainterRenderer::endMask()
{
    if (buildingMask_ == 0 || --buildingMask_ > 0)
        return;  // a mask inside a mask's content adds nothing of its own
    masks_.push_back(pendingMask_);
    applyClip();
}

void QPainterRenderer::popMask()
{
    if (buildingMask_ > 0 || masks_.empty())
        return;
    masks_.pop_back();
    applyClip();
}

void QPainterRenderer::applyClip()
{
    if (!painter_)
        return;
    painter_->resetTransform();
    if (masks_.empty()) {
        painter_->setClipping(false);
        return;
    }
    painter_->setClipPath(masks_.front(), Qt::ReplaceClip);
    for (std::size_t i = 1; i < masks_.size(); ++i)
        painter_->setClipPath(masks_[i], Qt::IntersectClip);
}

}  // namespace player::render
