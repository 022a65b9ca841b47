/*
 * Encodes the records that the readers decode, choosing the narrowest bit widths that hold each
 * value and throwing when a field size cannot express a value. Bit-packed records wrap the
 * ByteWriter in a BitWriter. shapeRecords flushes back to whole bytes when a style change carries
 * new style arrays. The fill and line index widths come from styleBits and pass from
 * shapeWithStyle into shapeRecords, which replaces them whenever new styles appear, so records
 * must be written in order. Colours are RGB below shape version 3 and RGBA from 3 on; morph
 * records always use RGBA.
 */
#include "player/swf/RecordWriter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include "player/swf/BitWriter.h"

namespace player::swf::write {

namespace {

// Returns the largest signed width among the values, so every value fits a field of that many
// bits; an empty list gives 0.
unsigned widest(std::initializer_list<std::int32_t> values)
{
    unsigned bits = 0;
    for (auto v : values)
        bits = std::max(bits, BitWriter::signedBits(v));
    return bits;
}

// Rounds half away from zero, as std::lround does: 2.5 becomes 3 and -2.5 becomes -3.
std::int32_t rounded(double value) { return static_cast<std::int32_t>(std::lround(value)); }

void color(ByteWriter& out, Rgba c, int shapeVersion)
{
    if (shapeVersion >= 3)
        rgba(out, c);
    else
        rgb(out, c);
}

// Counts below 0xFF take one byte. 0xFF itself is the escape that tells the reader a 16-bit count
// follows, so 255 already needs the extended form. For example, 300 fills with extension allowed
// write 0xFF and then 300 as a u16. Without extension, or above 0xFFFF, the call throws.
void count(ByteWriter& out, std::size_t n, bool extendable)
{
    if (n < 0xFF) {
        out.u8(static_cast<std::uint8_t>(n));
    } else if (extendable && n <= 0xFFFF) {
        out.u8(0xFF);
        out.u16(static_cast<std::uint16_t>(n));
    } else {
        throw std::invalid_argument("too many styles");
    }
}

// Packs spread into bits 6-7, interpolation into bits 4-5 and the stop count into the low nibble.
// Spread value 1, interpolation 0 and 3 stops give 0x43. More than 15 stops cannot fit the nibble,
// so they throw.
std::uint8_t gradientHead(SpreadMode spread, InterpolationMode interpolation, std::size_t stops)
{
    if (stops > 15)
        throw std::invalid_argument("too many gradient stops");
    return static_cast<std::uint8_t>((static_cast<unsigned>(spread) << 6) |
                                     (static_cast<unsigned>(interpolation) << 4) | stops);
}

// Writes the 16 flag bits shared by plain and morph line styles: two start cap bits, two join
// bits, four single flags, five zero reserved bits, the no-close flag and two end cap bits. It is
// a template so that either style type can be passed.
template <typename Line>
void lineFlags(ByteWriter& out, const Line& line, bool hasFill)
{
    BitWriter bits(out);
    bits.ub(2, static_cast<unsigned>(line.startCap));
    bits.ub(2, static_cast<unsigned>(line.join));
    bits.flag(hasFill);
    bits.flag(line.noHScale);
    bits.flag(line.noVScale);
    bits.flag(line.pixelHinting);
    bits.ub(5, 0);
    bits.flag(line.noClose);
    bits.ub(2, static_cast<unsigned>(line.endCap));
}

// The record stores the width minus 2 in four bits, so widths run from 2 to 17. A narrower value
// is widened to 2; a wider delta throws instead of being split.
unsigned edgeBits(std::initializer_list<std::int32_t> values)
{
    unsigned bits = std::max(2u, widest(values));
    if (bits > 17)
        throw std::invalid_argument("edge too long for one record");
    return bits;
}

}  // namespace

// n is the widest of the four edges, so all four share the one 5-bit width field.
void rect(ByteWriter& out, const Rect& r)
{
    unsigned n = widest({r.xMin, r.xMax, r.yMin, r.yMax});
    BitWriter bits(out);
    bits.ub(5, n);
    bits.sb(n, r.xMin);
    bits.sb(n, r.xMax);
    bits.sb(n, r.yMin);
    bits.sb(n, r.yMax);
}

// The scale and rotate parts are left out when they hold identity values (1 for a and d, 0 for b
// and c); the reader turns their absence back into the same defaults. The translation is always
// written, rounded to whole units.
void matrix(ByteWriter& out, const Matrix& m)
{
    BitWriter bits(out);
    bool hasScale = m.a != 1.0 || m.d != 1.0;
    bits.flag(hasScale);
    if (hasScale) {
        auto a = BitWriter::toFixed(m.a);
        auto d = BitWriter::toFixed(m.d);
        unsigned n = widest({a, d});
        bits.ub(5, n);
        bits.sb(n, a);
        bits.sb(n, d);
    }
    bool hasRotate = m.b != 0.0 || m.c != 0.0;
    bits.flag(hasRotate);
    if (hasRotate) {
        auto b = BitWriter::toFixed(m.b);
        auto c = BitWriter::toFixed(m.c);
        unsigned n = widest({b, c});
        bits.ub(5, n);
        bits.sb(n, b);
        bits.sb(n, c);
    }
    auto tx = rounded(m.tx);
    auto ty = rounded(m.ty);
    unsigned n = widest({tx, ty});
    bits.ub(5, n);
    bits.sb(n, tx);
    bits.sb(n, ty);
}

void colorTransform(ByteWriter& out, const ColorTransform& cx, bool withAlpha)
{
    // Multiply terms become 8.8 fixed point (1.0 gives 256, 0.5 gives 128); add terms are rounded
    // to integers.
    auto mul = [](double v) { return rounded(v * 256.0); };
    std::int32_t muls[4] = {mul(cx.rMul), mul(cx.gMul), mul(cx.bMul), mul(cx.aMul)};
    std::int32_t adds[4] = {rounded(cx.rAdd), rounded(cx.gAdd), rounded(cx.bAdd),
                            rounded(cx.aAdd)};
    // Only the first three channels count when alpha is off, so a non-default alpha term is
    // dropped without error.
    std::size_t channels = withAlpha ? 4 : 3;
    bool hasMul = false;
    bool hasAdd = false;
    unsigned n = 0;
    // A group is written only if some channel differs from identity. If every multiplier is 256
    // and every add is 0, neither group is written, and only the two flags and a zero width
    // remain.
    for (std::size_t i = 0; i < channels; ++i) {
        hasMul = hasMul || muls[i] != 256;
        hasAdd = hasAdd || adds[i] != 0;
    }
    // One width covers both groups, taken only from the terms actually written. For example, with
    // rMul 0.5, rAdd 10 and all else identity, n is the widest of 128, 256, 10 and 0.
    for (std::size_t i = 0; i < channels; ++i) {
        if (hasMul)
            n = std::max(n, BitWriter::signedBits(muls[i]));
        if (hasAdd)
            n = std::max(n, BitWriter::signedBits(adds[i]));
    }
    // The width is stored in four bits, so 15 is the limit.
    if (n > 15)
        throw std::invalid_argument("colour transform term too large");
    BitWriter bits(out);
    // The add flag precedes the multiply flag, but multiply terms are written first, matching the
    // reader.
    bits.flag(hasAdd);
    bits.flag(hasMul);
    bits.ub(4, n);
    if (hasMul)
        for (std::size_t i = 0; i < channels; ++i)
            bits.sb(n, muls[i]);
    if (hasAdd)
        for (std::size_t i = 0; i < channels; ++i)
            bits.sb(n, adds[i]);
}

void rgb(ByteWriter& out, Rgba c)
{
    out.u8(c.r);
    out.u8(c.g);
    out.u8(c.b);
}

void rgba(ByteWriter& out, Rgba c)
{
    rgb(out, c);
    out.u8(c.a);
}

// Writes the type byte and then only the fields that type uses. Gradient fills put the matrix
// before the gradient head and stops, and only focal gradients add the focal point.
void fillStyle(ByteWriter& out, const FillStyle& fill, int shapeVersion)
{
    out.u8(static_cast<std::uint8_t>(fill.type));
    if (fill.type == FillType::Solid) {
        color(out, fill.color, shapeVersion);
    } else if (isGradient(fill.type)) {
        matrix(out, fill.matrix);
        const Gradient& g = fill.gradient;
        out.u8(gradientHead(g.spread, g.interpolation, g.stops.size()));
        for (const auto& stop : g.stops) {
            out.u8(stop.ratio);
            color(out, stop.color, shapeVersion);
        }
        if (fill.type == FillType::FocalGradient)
            out.fixed8(g.focalPoint);
    } else {
        // Any type that is neither solid nor a gradient is written as a bitmap fill: a 16-bit id,
        // then a matrix.
        out.u16(fill.bitmapId);
        matrix(out, fill.matrix);
    }
}

void lineStyle(ByteWriter& out, const LineStyle& line, int shapeVersion)
{
    out.u16(line.width);
    // Before version 4, a line style is just a width and a colour, with the colour size set by
    // shapeVersion.
    if (shapeVersion < 4) {
        color(out, line.color, shapeVersion);
        return;
    }
    // Version 4 adds the flag word. The miter limit follows only for miter joins, then either a
    // fill style or a colour, which here is always RGBA.
    lineFlags(out, line, line.fill.has_value());
    if (line.join == JoinStyle::Miter)
        out.fixed8(line.miterLimit);
    if (line.fill)
        fillStyle(out, *line.fill, shapeVersion);
    else
        rgba(out, line.color);
}

void styleArrays(ByteWriter& out, const StyleArrays& styles, int shapeVersion)
{
    // Fill counts can use the 0xFF escape only from shape version 2 on; line counts always can.
    count(out, styles.fills.size(), shapeVersion >= 2);
    for (const auto& fill : styles.fills)
        fillStyle(out, fill, shapeVersion);
    count(out, styles.lines.size(), true);
    for (const auto& line : styles.lines)
        lineStyle(out, line, shapeVersion);
}

namespace {

// The index widths are the unsigned bit widths of the style counts, so every index up to the count
// fits. They come back through the references and are packed with the fill width in the high
// nibble and the line width in the low nibble.
std::uint8_t styleBits(const StyleArrays& styles, unsigned& fillBits, unsigned& lineBits)
{
    fillBits = BitWriter::unsignedBits(static_cast<std::uint32_t>(styles.fills.size()));
    lineBits = BitWriter::unsignedBits(static_cast<std::uint32_t>(styles.lines.size()));
    return static_cast<std::uint8_t>((fillBits << 4) | lineBits);
}

}  // namespace

// fillBits and lineBits are local copies; a style change carrying new styles replaces them for
// every later record.
void shapeRecords(ByteWriter& out, const std::vector<ShapeRecord>& records, int shapeVersion,
                  unsigned fillBits, unsigned lineBits)
{
    BitWriter bits(out);
    for (const auto& record : records) {
        if (const auto* edge = std::get_if<StraightEdge>(&record)) {
            unsigned n = edgeBits({edge->dx, edge->dy});
            // Edge records start with a 1 bit; 11 marks a straight edge and 10 a curve.
            bits.ub(2, 0b11);
            bits.ub(4, n - 2);
            // A general edge stores both deltas. Otherwise one flag says vertical and only the
            // nonzero delta is written; a zero-length edge takes the vertical form with dy 0.
            bool general = edge->dx != 0 && edge->dy != 0;
            bits.flag(general);
            if (general) {
                bits.sb(n, edge->dx);
                bits.sb(n, edge->dy);
            } else {
                bool vertical = edge->dx == 0;
                bits.flag(vertical);
                bits.sb(n, vertical ? edge->dy : edge->dx);
            }
        } else if (const auto* curve = std::get_if<CurvedEdge>(&record)) {
            unsigned n = edgeBits({curve->controlDx, curve->controlDy, curve->anchorDx,
                                   curve->anchorDy});
            bits.ub(2, 0b10);
            bits.ub(4, n - 2);
            bits.sb(n, curve->controlDx);
            bits.sb(n, curve->controlDy);
            bits.sb(n, curve->anchorDx);
            bits.sb(n, curve->anchorDy);
        } else {
            const auto& change = std::get<StyleChange>(record);
            bool move = change.moveX.has_value() || change.moveY.has_value();
            unsigned flags = (change.newStyles ? 0x10u : 0u) | (change.line ? 0x08u : 0u) |
                             (change.fill1 ? 0x04u : 0u) | (change.fill0 ? 0x02u : 0u) |
                             (move ? 0x01u : 0u);
            if (flags == 0)
                continue;  // an empty change would read as the end record
            // A leading 0 bit marks a non-edge record. The five flags follow, from high bit to
            // low: new styles, line, fill1, fill0, move.
            bits.ub(1, 0);
            bits.ub(5, flags);
            if (move) {
                // A move with only one coordinate set writes the other as 0.
                std::int32_t x = change.moveX.value_or(0);
                std::int32_t y = change.moveY.value_or(0);
                unsigned n = widest({x, y});
                bits.ub(5, n);
                bits.sb(n, x);
                bits.sb(n, y);
            }
            if (change.fill0)
                bits.ub(fillBits, *change.fill0);
            if (change.fill1)
                bits.ub(fillBits, *change.fill1);
            if (change.line)
                bits.ub(lineBits, *change.line);
            if (change.newStyles) {
                // Style arrays are byte-aligned, so pending bits are flushed first. The new counts
                // byte then resets fillBits and lineBits for the records that follow.
                bits.flush();
                styleArrays(out, *change.newStyles, shapeVersion);
                out.u8(styleBits(*change.newStyles, fillBits, lineBits));
            }
        }
    }
    // Six zero bits (a non-edge marker plus empty flags) form the end record.
    bits.ub(6, 0);
}

// The counts byte written here carries the index widths that shapeRecords uses from the first
// record on.
void shapeWithStyle(ByteWriter& out, const Shape& shape, int shapeVersion)
{
    styleArrays(out, shape.styles, shapeVersion);
    unsigned fillBits = 0;
    unsigned lineBits = 0;
    out.u8(styleBits(shape.styles, fillBits, lineBits));
    shapeRecords(out, shape.records, shapeVersion, fillBits, lineBits);
}

void shape(ByteWriter& out, const std::vector<ShapeRecord>& records)
{
    // 0x11 sets both index widths to 1, matching the 1, 1 passed on. Shape version 1 makes any
    // colours in new styles RGB.
    out.u8(0x11);
    shapeRecords(out, records, 1, 1, 1);
}

// Morph fills mirror fillStyle, with a start and an end value for each field, and colours are
// always RGBA. Each gradient stop writes its start ratio and colour, then its end ratio and
// colour.
void morphFillStyle(ByteWriter& out, const MorphFillStyle& fill)
{
    out.u8(static_cast<std::uint8_t>(fill.type));
    if (fill.type == FillType::Solid) {
        rgba(out, fill.startColor);
        rgba(out, fill.endColor);
    } else if (isGradient(fill.type)) {
        matrix(out, fill.startMatrix);
        matrix(out, fill.endMatrix);
        out.u8(gradientHead(fill.spread, fill.interpolation, fill.stops.size()));
        for (const auto& stop : fill.stops) {
            out.u8(stop.start.ratio);
            rgba(out, stop.start.color);
            out.u8(stop.end.ratio);
            rgba(out, stop.end.color);
        }
        if (fill.type == FillType::FocalGradient) {
            out.fixed8(fill.startFocalPoint);
            out.fixed8(fill.endFocalPoint);
        }
    } else {
        out.u16(fill.bitmapId);
        matrix(out, fill.startMatrix);
        matrix(out, fill.endMatrix);
    }
}

// Version 1 writes the two widths and two RGBA colours. From version 2, the flag word and an
// optional miter limit follow. A fill style then ends the record; without one, control falls
// through to the same two colours.
void morphLineStyle(ByteWriter& out, const MorphLineStyle& line, int morphVersion)
{
    out.u16(line.startWidth);
    out.u16(line.endWidth);
    if (morphVersion >= 2) {
        lineFlags(out, line, line.fill.has_value());
        if (line.join == JoinStyle::Miter)
            out.fixed8(line.miterLimit);
        if (line.fill) {
            morphFillStyle(out, *line.fill);
            return;
        }
    }
    rgba(out, line.startColor);
    rgba(out, line.endColor);
}

// Every filter starts with its type byte, and the filter count itself must fit in one byte.
void filterList(ByteWriter& out, const std::vector<Filter>& filters)
{
    if (filters.size() > 0xFF)
        throw std::invalid_argument("too many filters");
    out.u8(static_cast<std::uint8_t>(filters.size()));
    for (const auto& f : filters) {
        out.u8(static_cast<std::uint8_t>(f.type));
        // Shared fields of the shadow, bevel and gradient filters: blurs, angle and distance as
        // fixed16 values, then strength as fixed8.
        auto blurAngleDistance = [&] {
            out.fixed16(f.blurX);
            out.fixed16(f.blurY);
            out.fixed16(f.angle);
            out.fixed16(f.distance);
            out.fixed8(f.strength);
        };
        // Packs inner, knockout and composite-source into the top three bits. Filters with an
        // on-top flag put it in bit 4 and leave 4 bits for passes; the others give passes 5 bits.
        // Inner with 3 passes and no on-top gives 0x83; higher pass bits are masked off.
        auto flags = [&](bool hasOnTop) {
            unsigned value = (f.inner ? 0x80u : 0u) | (f.knockout ? 0x40u : 0u) |
                             (f.compositeSource ? 0x20u : 0u);
            if (hasOnTop)
                value |= (f.onTop ? 0x10u : 0u) | (f.passes & 0x0Fu);
            else
                value |= f.passes & 0x1Fu;
            out.u8(static_cast<std::uint8_t>(value));
        };
        switch (f.type) {
        case FilterType::DropShadow:
            rgba(out, f.color);
            blurAngleDistance();
            flags(false);
            break;
        case FilterType::Blur:
            out.fixed16(f.blurX);
            out.fixed16(f.blurY);
            // Blur keeps passes in the top five bits and zeros in the low three, so 2 passes give
            // 0x10.
            out.u8(static_cast<std::uint8_t>((f.passes & 0x1F) << 3));
            break;
        // Glow has no angle or distance, so it writes its fields directly instead of using
        // blurAngleDistance.
        case FilterType::Glow:
            rgba(out, f.color);
            out.fixed16(f.blurX);
            out.fixed16(f.blurY);
            out.fixed8(f.strength);
            flags(false);
            break;
        case FilterType::Bevel:
            rgba(out, f.color);
            rgba(out, f.highlightColor);
            blurAngleDistance();
            flags(true);
            break;
        case FilterType::GradientGlow:
        case FilterType::GradientBevel:
            // Colours and ratios must pair up, and their count must fit one byte. All colours are
            // written before all ratios, not interleaved.
            if (f.gradientColors.size() != f.gradientRatios.size() || f.gradientColors.size() > 0xFF)
                throw std::invalid_argument("gradient filter colours and ratios differ");
            out.u8(static_cast<std::uint8_t>(f.gradientColors.size()));
            for (auto c : f.gradientColors)
                rgba(out, c);
            for (auto r : f.gradientRatios)
                out.u8(r);
            blurAngleDistance();
            flags(true);
            break;
        case FilterType::Convolution:
            // The kernel must hold exactly columns times rows values, computed in size_t; a 3 by 3
            // kernel needs 9 floats.
            if (f.matrix.size() != std::size_t{f.matrixColumns} * f.matrixRows)
                throw std::invalid_argument("convolution matrix size mismatch");
            out.u8(f.matrixColumns);
            out.u8(f.matrixRows);
            out.f32(f.divisor);
            out.f32(f.bias);
            for (float v : f.matrix)
                out.f32(v);
            rgba(out, f.color);
            // Clamp is bit 1 (value 2) and preserve-alpha is bit 0 (value 1).
            out.u8(static_cast<std::uint8_t>((f.clamp ? 2 : 0) | (f.preserveAlpha ? 1 : 0)));
            break;
        case FilterType::ColorMatrix:
            // The colour matrix is always 20 floats, the 4x5 layout of Filter::matrix.
            if (f.matrix.size() != 20)
                throw std::invalid_argument("colour matrix needs 20 values");
            for (float v : f.matrix)
                out.f32(v);
            break;
        }
    }
}

}  // namespace player::swf::write
