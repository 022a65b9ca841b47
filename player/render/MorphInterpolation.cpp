/*
 * Builds the still shape a morph shows at a given ratio, where 0 is the start shape and 1 the end
 * shape. Fill and line styles blend field by field. Colours, widths, stop ratios and coordinates
 * round to the nearest integer. Edges pair up by order: the start records are walked while an
 * index into the end records skips style changes, so the nth start edge meets the nth end edge. A
 * straight edge paired with a curve becomes a curve, and a start edge with no end partner is kept
 * unchanged.
 */
#include "player/render/MorphInterpolation.h"

#include <cmath>
#include <variant>

namespace player::render {

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

std::int32_t lerpInt(std::int32_t a, std::int32_t b, double t)
{
    // lround rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<std::int32_t>(std::lround(lerp(a, b, t)));
}

std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, double t)
{
    return static_cast<std::uint8_t>(std::lround(lerp(a, b, t)));
}

swf::Rgba lerpColor(swf::Rgba a, swf::Rgba b, double t)
{
    return {lerpByte(a.r, b.r, t), lerpByte(a.g, b.g, t), lerpByte(a.b, b.b, t),
            lerpByte(a.a, b.a, t)};
}

swf::Matrix lerpMatrix(const swf::Matrix& a, const swf::Matrix& b, double t)
{
    return {lerp(a.a, b.a, t), lerp(a.b, b.b, t), lerp(a.c, b.c, t),
            lerp(a.d, b.d, t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)};
}

swf::FillStyle fillAt(const swf::MorphFillStyle& m, double t)
{
    swf::FillStyle fill;
    fill.type = m.type;
    fill.color = lerpColor(m.startColor, m.endColor, t);
    fill.matrix = lerpMatrix(m.startMatrix, m.endMatrix, t);
    fill.bitmapId = m.bitmapId;
    fill.gradient.spread = m.spread;
    fill.gradient.interpolation = m.interpolation;
    // Only the focal point's value is blended here; its limits are left to whoever draws the fill.
    fill.gradient.focalPoint = static_cast<float>(lerp(m.startFocalPoint, m.endFocalPoint, t));
    for (const auto& stop : m.stops)
        fill.gradient.stops.push_back({lerpByte(stop.start.ratio, stop.end.ratio, t),
                                       lerpColor(stop.start.color, stop.end.color, t)});
    return fill;
}

swf::LineStyle lineAt(const swf::MorphLineStyle& m, double t)
{
    swf::LineStyle line;
    // The blended width is rounded and stored as a 16-bit value.
    line.width = static_cast<std::uint16_t>(std::lround(lerp(m.startWidth, m.endWidth, t)));
    line.color = lerpColor(m.startColor, m.endColor, t);
    line.startCap = m.startCap;
    line.endCap = m.endCap;
    line.join = m.join;
    line.noHScale = m.noHScale;
    line.noVScale = m.noVScale;
    line.pixelHinting = m.pixelHinting;
    line.noClose = m.noClose;
    line.miterLimit = m.miterLimit;
    if (m.fill)
        line.fill = fillAt(*m.fill, t);
    return line;
}

swf::CurvedEdge asCurve(const swf::ShapeRecord& record)
{
    if (const auto* curve = std::get_if<swf::CurvedEdge>(&record))
        return *curve;
    const auto& edge = std::get<swf::StraightEdge>(record);
    // The control point sits at the midpoint and the anchor takes the rest, so the sum stays
    // exact: dx 7 splits into 3 and 4, and -7 splits into -3 and -4 because division truncates
    // toward zero.
    std::int32_t halfX = edge.dx / 2;
    std::int32_t halfY = edge.dy / 2;
    return {halfX, halfY, edge.dx - halfX, edge.dy - halfY};
}

}  // namespace

swf::Shape morphShapeAt(const swf::DefineMorphShape& morph, double ratio)
{
    swf::Shape shape;
    for (const auto& fill : morph.fills)
        shape.styles.fills.push_back(fillAt(fill, ratio));
    for (const auto& line : morph.lines)
        shape.styles.lines.push_back(lineAt(line, ratio));

    const auto& ends = morph.endRecords;
    std::size_t e = 0;
    for (const auto& record : morph.startRecords) {
        if (const auto* change = std::get_if<swf::StyleChange>(&record)) {
            swf::StyleChange out = *change;
            // Style lists come only from the morph's own fill and line arrays, so any new styles
            // carried in a start record are dropped.
            out.newStyles.reset();
            const swf::StyleChange* endChange =
                e < ends.size() ? std::get_if<swf::StyleChange>(&ends[e]) : nullptr;
            if (endChange != nullptr)
                ++e;
            if (change->moveX || change->moveY) {
                std::int32_t sx = change->moveX.value_or(0);
                std::int32_t sy = change->moveY.value_or(0);
                std::int32_t ex = sx;
                std::int32_t ey = sy;
                // An end move replaces the start move only if it has a coordinate. A missing
                // coordinate counts as 0 and is then written out. Example: start (100, 0) and end
                // (300, 40) at ratio 0.5 give (200, 20).
                if (endChange != nullptr && (endChange->moveX || endChange->moveY)) {
                    ex = endChange->moveX.value_or(0);
                    ey = endChange->moveY.value_or(0);
                }
                out.moveX = lerpInt(sx, ex, ratio);
                out.moveY = lerpInt(sy, ey, ratio);
            }
            shape.records.emplace_back(out);
            continue;
        }
        // Any end style changes left unmatched are skipped so edges still pair in order.
        while (e < ends.size() && std::holds_alternative<swf::StyleChange>(ends[e]))
            ++e;
        if (e >= ends.size()) {
            shape.records.push_back(record);  // no partner: keep the start edge
            continue;
        }
        const auto& partner = ends[e++];
        const auto* straight = std::get_if<swf::StraightEdge>(&record);
        const auto* straightEnd = std::get_if<swf::StraightEdge>(&partner);
        if (straight != nullptr && straightEnd != nullptr) {
            shape.records.emplace_back(swf::StraightEdge{lerpInt(straight->dx, straightEnd->dx, ratio),
                                                         lerpInt(straight->dy, straightEnd->dy, ratio)});
            continue;
        }
        // Mixed pairs, or two curves, blend as curves; a straight edge first becomes a curve with
        // its control point at the midpoint.
        swf::CurvedEdge a = asCurve(record);
        swf::CurvedEdge b = asCurve(partner);
        shape.records.emplace_back(swf::CurvedEdge{
            lerpInt(a.controlDx, b.controlDx, ratio), lerpInt(a.controlDy, b.controlDy, ratio),
            lerpInt(a.anchorDx, b.anchorDx, ratio), lerpInt(a.anchorDy, b.anchorDy, ratio)});
    }
    return shape;
}

}  // namespace player::render
