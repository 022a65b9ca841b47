// Shape, style and morph records of RecordReader.h.
#include "player/swf/BitReader.h"
#include "player/swf/RecordReader.h"

namespace player::swf::read {

namespace {

// Colours are RGBA from shape version 3 on and RGB before.
Rgba color(ByteCursor& in, int shapeVersion) { return shapeVersion >= 3 ? rgba(in) : rgb(in); }

// 0xFF escapes to a following 16-bit count only when extension is allowed; otherwise it is read as
// 255.
std::size_t count(ByteCursor& in, bool extendable)
{
    std::size_t n = in.u8();
    if (n == 0xFF && extendable)
        n = in.u16();
    return n;
}

// Only these type bytes are accepted. Any other makes fillType fail the cursor instead of casting
// an unknown value into FillType.
bool knownFillType(std::uint8_t type)
{
    switch (type) {
    case 0x00: case 0x10: case 0x12: case 0x13:
    case 0x40: case 0x41: case 0x42: case 0x43:
        return true;
    default:
        return false;
    }
}

FillType fillType(ByteCursor& in)
{
    std::uint8_t type = in.u8();
    if (!knownFillType(type))
        in.fail("unknown fill style type " + std::to_string(type));
    return static_cast<FillType>(type);
}

// The head byte splits into spread (bits 6-7), interpolation (bits 4-5) and the stop count (low
// nibble), so a gradient has at most 15 stops. For example, 0x43 gives spread 1, interpolation 0
// and 3 stops.
Gradient gradient(ByteCursor& in, int shapeVersion, bool focal)
{
    Gradient g;
    std::uint8_t head = in.u8();
    g.spread = static_cast<SpreadMode>(head >> 6);
    g.interpolation = static_cast<InterpolationMode>((head >> 4) & 3);
    unsigned stops = head & 0x0F;
    g.stops.reserve(stops);
    for (unsigned i = 0; i < stops; ++i) {
        GradientStop stop;
        stop.ratio = in.u8();
        stop.color = color(in, shapeVersion);
        g.stops.push_back(stop);
    }
    if (focal)
        g.focalPoint = in.fixed8();
    return g;
}

// Decoded form of the 16-bit flag word shared by plain and morph line styles of the later
// versions.
struct LineFlags {
    CapStyle startCap;
    JoinStyle join;
    bool hasFill;
    bool noHScale;
    bool noVScale;
    bool pixelHinting;
    bool noClose;
    CapStyle endCap;
};

// Cap values above 2 fail the cursor.
CapStyle cap(ByteCursor& in, std::uint32_t value)
{
    if (value > 2)
        in.fail("unknown cap style");
    return static_cast<CapStyle>(value);
}

// Reads two start cap bits, two join bits, four single flags, five reserved bits that are
// discarded, the no-close flag and two end cap bits. Join values above 2 fail the cursor.
LineFlags lineFlags(ByteCursor& in)
{
    BitReader bits(in);
    LineFlags f{};
    f.startCap = cap(in, bits.ub(2));
    std::uint32_t join = bits.ub(2);
    if (join > 2)
        in.fail("unknown join style");
    f.join = static_cast<JoinStyle>(join);
    f.hasFill = bits.flag();
    f.noHScale = bits.flag();
    f.noVScale = bits.flag();
    f.pixelHinting = bits.flag();
    bits.ub(5);
    f.noClose = bits.flag();
    f.endCap = cap(in, bits.ub(2));
    return f;
}

}  // namespace

FillStyle fillStyle(ByteCursor& in, int shapeVersion)
{
    FillStyle fill;
    fill.type = fillType(in);
    if (fill.type == FillType::Solid) {
        fill.color = color(in, shapeVersion);
    } else if (isGradient(fill.type)) {
        fill.matrix = matrix(in);
        fill.gradient = gradient(in, shapeVersion, fill.type == FillType::FocalGradient);
    } else {
        // Any accepted type that is neither solid nor a gradient is read as a bitmap fill: a
        // 16-bit id, then a matrix.
        fill.bitmapId = in.u16();
        fill.matrix = matrix(in);
    }
    return fill;
}

LineStyle lineStyle(ByteCursor& in, int shapeVersion)
{
    LineStyle line;
    line.width = in.u16();
    // Before version 4, only the width and a version-sized colour are present; the other fields
    // keep LineStyle's defaults.
    if (shapeVersion < 4) {
        line.color = color(in, shapeVersion);
        return line;
    }
    LineFlags f = lineFlags(in);
    line.startCap = f.startCap;
    line.endCap = f.endCap;
    line.join = f.join;
    line.noHScale = f.noHScale;
    line.noVScale = f.noVScale;
    line.pixelHinting = f.pixelHinting;
    line.noClose = f.noClose;
    if (f.join == JoinStyle::Miter)
        line.miterLimit = in.fixed8();
    // With a fill, no colour is stored at all; without one, the colour is always RGBA in version
    // 4.
    if (f.hasFill)
        line.fill = fillStyle(in, shapeVersion);
    else
        line.color = rgba(in);
    return line;
}

// Fill counts may use the 0xFF escape only from shape version 2; line counts always may.
StyleArrays styleArrays(ByteCursor& in, int shapeVersion)
{
    StyleArrays styles;
    std::size_t fills = count(in, shapeVersion >= 2);
    for (std::size_t i = 0; i < fills; ++i)
        styles.fills.push_back(fillStyle(in, shapeVersion));
    std::size_t lines = count(in, true);
    for (std::size_t i = 0; i < lines; ++i)
        styles.lines.push_back(lineStyle(in, shapeVersion));
    return styles;
}

std::vector<ShapeRecord> shapeRecords(ByteCursor& in, int shapeVersion, unsigned fillBits,
                                      unsigned lineBits)
{
    std::vector<ShapeRecord> records;
    BitReader bits(in);
    for (;;) {
        // A set first bit marks an edge, and the second bit picks straight or curved. The four-bit
        // width field holds the width minus 2, so a stored 0 means 2-bit deltas.
        if (bits.flag()) {
            bool straight = bits.flag();
            unsigned n = bits.ub(4) + 2;
            if (straight) {
                StraightEdge edge;
                // General edges carry both deltas. Otherwise a flag picks vertical (dy only) or
                // horizontal (dx only), and the missing delta keeps its default.
                if (bits.flag()) {
                    edge.dx = bits.sb(n);
                    edge.dy = bits.sb(n);
                } else if (bits.flag()) {
                    edge.dy = bits.sb(n);
                } else {
                    edge.dx = bits.sb(n);
                }
                records.emplace_back(edge);
            } else {
                CurvedEdge edge;
                edge.controlDx = bits.sb(n);
                edge.controlDy = bits.sb(n);
                edge.anchorDx = bits.sb(n);
                edge.anchorDy = bits.sb(n);
                records.emplace_back(edge);
            }
            continue;
        }
        // After a 0 type bit come five flags. All five clear is the end record, which stops the
        // loop and is not added to the list.
        std::uint32_t flags = bits.ub(5);
        if (flags == 0)
            break;
        StyleChange change;
        // Fields appear in the order move, fill0, fill1, line, new styles. Each is read only when
        // its flag is set, using the current fillBits and lineBits as index widths.
        if (flags & 0x01) {
            unsigned n = bits.ub(5);
            change.moveX = bits.sb(n);
            change.moveY = bits.sb(n);
        }
        if (flags & 0x02)
            change.fill0 = bits.ub(fillBits);
        if (flags & 0x04)
            change.fill1 = bits.ub(fillBits);
        if (flags & 0x08)
            change.line = bits.ub(lineBits);
        if (flags & 0x10) {
            // New style arrays start on a byte boundary. The counts byte after them replaces the
            // index widths for every record that follows.
            bits.align();
            change.newStyles = styleArrays(in, shapeVersion);
            std::uint8_t counts = in.u8();
            fillBits = counts >> 4;
            lineBits = counts & 0x0F;
        }
        records.emplace_back(std::move(change));
    }
    return records;
}

Shape shapeWithStyle(ByteCursor& in, int shapeVersion)
{
    Shape result;
    result.styles = styleArrays(in, shapeVersion);
    // The fill index width is in the high nibble and the line index width in the low nibble.
    std::uint8_t counts = in.u8();
    result.records = shapeRecords(in, shapeVersion, counts >> 4, counts & 0x0Fu);
    return result;
}

std::vector<ShapeRecord> shape(ByteCursor& in)
{
    std::uint8_t counts = in.u8();
    // Version 1 is passed, so any new styles within the records read RGB colours.
    return shapeRecords(in, 1, counts >> 4, counts & 0x0Fu);
}

// Mirrors fillStyle with start and end values, always reading RGBA colours. Each gradient stop is
// read as start ratio, start colour, end ratio, end colour.
MorphFillStyle morphFillStyle(ByteCursor& in)
{
    MorphFillStyle fill;
    fill.type = fillType(in);
    if (fill.type == FillType::Solid) {
        fill.startColor = rgba(in);
        fill.endColor = rgba(in);
    } else if (isGradient(fill.type)) {
        fill.startMatrix = matrix(in);
        fill.endMatrix = matrix(in);
        std::uint8_t head = in.u8();
        fill.spread = static_cast<SpreadMode>(head >> 6);
        fill.interpolation = static_cast<InterpolationMode>((head >> 4) & 3);
        unsigned stops = head & 0x0F;
        for (unsigned i = 0; i < stops; ++i) {
            MorphGradientStop stop;
            stop.start.ratio = in.u8();
            stop.start.color = rgba(in);
            stop.end.ratio = in.u8();
            stop.end.color = rgba(in);
            fill.stops.push_back(stop);
        }
        if (fill.type == FillType::FocalGradient) {
            fill.startFocalPoint = in.fixed8();
            fill.endFocalPoint = in.fixed8();
        }
    } else {
        fill.bitmapId = in.u16();
        fill.startMatrix = matrix(in);
        fill.endMatrix = matrix(in);
    }
    return fill;
}

// Version 1 has only the two widths and two RGBA colours. Later versions read the shared flag
// word, a miter limit for miter joins, and then either a morph fill or the two colours.
MorphLineStyle morphLineStyle(ByteCursor& in, int morphVersion)
{
    MorphLineStyle line;
    line.startWidth = in.u16();
    line.endWidth = in.u16();
    if (morphVersion < 2) {
        line.startColor = rgba(in);
        line.endColor = rgba(in);
        return line;
    }
    LineFlags f = lineFlags(in);
    line.startCap = f.startCap;
    line.endCap = f.endCap;
    line.join = f.join;
    line.noHScale = f.noHScale;
    line.noVScale = f.noVScale;
    line.pixelHinting = f.pixelHinting;
    line.noClose = f.noClose;
    if (f.join == JoinStyle::Miter)
        line.miterLimit = in.fixed8();
    if (f.hasFill) {
        line.fill = morphFillStyle(in);
    } else {
        line.startColor = rgba(in);
        line.endColor = rgba(in);
    }
    return line;
}

}  // namespace player::swf::read
