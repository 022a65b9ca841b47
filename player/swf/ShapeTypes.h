/*
 * Plain value types for shapes, glyph outlines and morph shapes, as the tag parser fills them and
 * the tag writer reads them back. A DefineShape holds a Shape, which pairs its starting
 * StyleArrays with an ordered list of ShapeRecord variants. StyleChange records pick fill and line
 * styles by index or bring in a whole new StyleArrays. DefineMorphShape keeps start and end values
 * side by side in its own fill and line types, with two record lists that share one set of styles.
 * Each struct defaults operator==, so whole definitions compare member by member.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "player/swf/Types.h"

namespace player::swf {

enum class FillType : std::uint8_t {
    Solid = 0x00,
    LinearGradient = 0x10,
    RadialGradient = 0x12,
    FocalGradient = 0x13,
    RepeatingBitmap = 0x40,
    ClippedBitmap = 0x41,
    RepeatingBitmapHard = 0x42,
    ClippedBitmapHard = 0x43,
};

// isGradient checks the three gradient values one by one. isBitmap below only tests bit 0x40,
// which all four bitmap values set and which Solid and the gradients leave clear.
inline bool isGradient(FillType type)
{
    return type == FillType::LinearGradient || type == FillType::RadialGradient ||
           type == FillType::FocalGradient;
}
inline bool isBitmap(FillType type) { return (static_cast<unsigned>(type) & 0x40u) != 0; }

enum class SpreadMode : std::uint8_t { Pad = 0, Reflect = 1, Repeat = 2 };
enum class InterpolationMode : std::uint8_t { Normal = 0, Linear = 1 };

struct GradientStop {
    std::uint8_t ratio = 0;
    Rgba color;
    bool operator==(const GradientStop&) const = default;
};

struct Gradient {
    SpreadMode spread = SpreadMode::Pad;
    InterpolationMode interpolation = InterpolationMode::Normal;
    std::vector<GradientStop> stops;
    // -1..1 along the x axis of the gradient square; focal gradients only.
    float focalPoint = 0.0f;
    bool operator==(const Gradient&) const = default;
};

struct FillStyle {
    FillType type = FillType::Solid;
    Rgba color;
    // Gradient square or bitmap space to shape space.
    Matrix matrix;
    Gradient gradient;
    std::uint16_t bitmapId = 0;
    bool operator==(const FillStyle&) const = default;
};

enum class CapStyle : std::uint8_t { Round = 0, None = 1, Square = 2 };
enum class JoinStyle : std::uint8_t { Round = 0, Bevel = 1, Miter = 2 };

struct LineStyle {
    std::uint16_t width = 0;  // twips
    Rgba color;
    CapStyle startCap = CapStyle::Round;
    CapStyle endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    bool noHScale = false;
    bool noVScale = false;
    bool pixelHinting = false;
    bool noClose = false;
    float miterLimit = 3.0f;
    std::optional<FillStyle> fill;
    bool operator==(const LineStyle&) const = default;
};

struct StyleArrays {
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    bool operator==(const StyleArrays&) const = default;
};

// Style indices are 1-based into the current arrays; 0 means "none".
struct StyleChange {
    std::optional<std::int32_t> moveX;
    std::optional<std::int32_t> moveY;
    // Example: fill1 = 2 selects fills[1] of the current arrays, and fill1 = 0 selects no fill.
    std::optional<std::uint32_t> fill0;
    std::optional<std::uint32_t> fill1;
    std::optional<std::uint32_t> line;
    std::optional<StyleArrays> newStyles;
    bool operator==(const StyleChange&) const = default;
};

struct StraightEdge {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    bool operator==(const StraightEdge&) const = default;
};

struct CurvedEdge {
    std::int32_t controlDx = 0;
    std::int32_t controlDy = 0;
    std::int32_t anchorDx = 0;
    std::int32_t anchorDy = 0;
    bool operator==(const CurvedEdge&) const = default;
};

using ShapeRecord = std::variant<StyleChange, StraightEdge, CurvedEdge>;

// Glyph outlines reuse Shape with empty styles; the font parser fills only records.
struct Shape {
    StyleArrays styles;
    std::vector<ShapeRecord> records;
    bool operator==(const Shape&) const = default;
};

// On reading, version comes from the tag code; on writing, it picks DefineShape through
// DefineShape4. Only version 4 reads and writes edgeBounds and the three flags.
struct DefineShape {
    std::uint16_t id = 0;
    int version = 1;  // 1..4
    Rect bounds;
    Rect edgeBounds;  // version 4 only
    bool usesFillWindingRule = false;
    bool usesNonScalingStrokes = false;
    bool usesScalingStrokes = false;
    Shape shape;
    bool operator==(const DefineShape&) const = default;
};

// Each stop carries its start and end value as a pair, so the start and end gradients always have
// the same number of stops.
struct MorphGradientStop {
    GradientStop start;
    GradientStop end;
    bool operator==(const MorphGradientStop&) const = default;
};

// One type serves both states. Only colour, matrix, focal point and the stops have separate start
// and end values; type, spread, interpolation and bitmapId are shared.
struct MorphFillStyle {
    FillType type = FillType::Solid;
    Rgba startColor;
    Rgba endColor;
    Matrix startMatrix;
    Matrix endMatrix;
    SpreadMode spread = SpreadMode::Pad;
    InterpolationMode interpolation = InterpolationMode::Normal;
    std::vector<MorphGradientStop> stops;
    float startFocalPoint = 0.0f;
    float endFocalPoint = 0.0f;
    std::uint16_t bitmapId = 0;
    bool operator==(const MorphFillStyle&) const = default;
};

// Only width and colour differ between start and end; the caps, join, flags and miter limit apply
// to both states.
struct MorphLineStyle {
    std::uint16_t startWidth = 0;
    std::uint16_t endWidth = 0;
    Rgba startColor;
    Rgba endColor;
    CapStyle startCap = CapStyle::Round;
    CapStyle endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    bool noHScale = false;
    bool noVScale = false;
    bool pixelHinting = false;
    bool noClose = false;
    float miterLimit = 3.0f;
    std::optional<MorphFillStyle> fill;
    bool operator==(const MorphLineStyle&) const = default;
};

// When written, version 2 becomes DefineMorphShape2 and any other value becomes DefineMorphShape.
// The edge bounds and stroke flags travel only in version 2.
struct DefineMorphShape {
    std::uint16_t id = 0;
    int version = 1;  // 1 or 2
    Rect startBounds;
    Rect endBounds;
    Rect startEdgeBounds;
    Rect endEdgeBounds;
    bool usesNonScalingStrokes = false;
    bool usesScalingStrokes = false;
    std::vector<MorphFillStyle> fills;
    std::vector<MorphLineStyle> lines;
    // Edge records only: styles come from the morph arrays above. The end
    // records carry no style changes besides moves.
    std::vector<ShapeRecord> startRecords;
    std::vector<ShapeRecord> endRecords;
    bool operator==(const DefineMorphShape&) const = default;
};

}  // namespace player::swf
