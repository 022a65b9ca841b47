/*
 * Converts between a script filter object's settings (ScriptFilter) and the movie's swf::Filter
 * record a clip draws with. The constructor sets per-kind defaults over the member defaults. toSwf
 * finds the file type through kTypes and packs colours, alphas, gradient stops and the matrix into
 * the record. fromSwf reads a record back, picking the kind by the same table. A bevel's two
 * colours swap places in both directions. trace marks the displacement map bitmap for the
 * collector.
 */
#include "player/avm1/builtins/ScriptFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "player/avm1/Heap.h"

namespace player::avm1 {

namespace {

using swf::FilterType;

// Script kinds and the file's filter types that draw them.
struct KindType {
    FilterKind kind;
    FilterType type;
};

// DisplacementMap has no entry, so toSwf gives nothing for it.
constexpr KindType kTypes[] = {
    {FilterKind::DropShadow, FilterType::DropShadow},
    {FilterKind::Blur, FilterType::Blur},
    {FilterKind::Glow, FilterType::Glow},
    {FilterKind::Bevel, FilterType::Bevel},
    {FilterKind::GradientGlow, FilterType::GradientGlow},
    {FilterKind::Convolution, FilterType::Convolution},
    {FilterKind::ColorMatrix, FilterType::ColorMatrix},
    {FilterKind::GradientBevel, FilterType::GradientBevel},
};

// Clamps and then truncates: 300 becomes 255, 12.9 becomes 12, and -4 becomes 0.
std::uint8_t byte(double v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

swf::Rgba rgba(double rgb, double alpha)
{
    return swf::Rgba::fromRgb(static_cast<std::uint32_t>(rgb), byte(alpha));
}

// Packs the channels as 0xRRGGBB, dropping alpha: r=0x12, g=0x34, b=0x56 gives 0x123456.
double rgbOf(const swf::Rgba& c)
{
    return static_cast<double>((static_cast<std::uint32_t>(c.r) << 16) | (c.g << 8) | c.b);
}

// Bevel and gradient types: inner 0, outer 1, full 2; full draws on both sides.
void setType(swf::Filter& f, double type)
{
    // Type 0 sets inner, 2 sets onTop, and 1 or any other value clears both (outer).
    f.inner = type == 0;
    f.onTop = type == 2;
}

// onTop wins over inner, so a record with both set reads back as full (2).
double typeOf(const swf::Filter& f)
{
    return f.onTop ? 2 : f.inner ? 0 : 1;
}

}  // namespace

ScriptFilter::ScriptFilter(FilterKind k) : kind(k)
{
    switch (kind) {
    case FilterKind::Glow:
        color = 0xff0000;
        blurX = blurY = 6;
        strength = 2;
        break;
    case FilterKind::ColorMatrix:
        // Identity colour matrix: four rows of five values with 1 at indexes 0, 6, 12 and 18, and
        // zero offsets.
        matrix.assign(20, 0.0);
        for (int i = 0; i < 4; ++i) matrix[static_cast<std::size_t>(i * 6)] = 1;
        break;
    case FilterKind::Convolution:
    case FilterKind::DisplacementMap:
        alpha = 0;
        break;
    default:
        break;
    }
}

// mapBitmap is the only member holding a script value, so it is the only member to mark.
void ScriptFilter::trace(Marker& marker)
{
    marker.mark(mapBitmap);
}

void ScriptFilter::fitMatrix()
{
    auto wanted = static_cast<std::size_t>(matrixX * matrixY);
    // Only grows the matrix, padding with zeros (a 3 x 3 kernel holding 5 values gets four zeros
    // added); a longer matrix is kept.
    if (matrix.size() < wanted) matrix.resize(wanted, 0.0);
}

std::optional<swf::Filter> ScriptFilter::toSwf() const
{
    const KindType* entry = std::find_if(std::begin(kTypes), std::end(kTypes),
                                         [&](const KindType& t) { return t.kind == kind; });
    // Kinds with no table entry give no record.
    if (entry == std::end(kTypes)) return std::nullopt;
    swf::Filter f;
    f.type = entry->type;
    f.color = rgba(color, alpha);
    f.highlightColor = rgba(highlightColor, highlightAlpha);
    // A bevel record holds the colour scripts call the highlight first.
    if (kind == FilterKind::Bevel) std::swap(f.color, f.highlightColor);
    f.blurX = blurX;
    f.blurY = blurY;
    f.angle = angle;
    f.distance = distance;
    f.strength = static_cast<float>(strength);
    f.inner = inner;
    f.knockout = knockout;
    // Inverted: hideObject true means the source is not composited.
    f.compositeSource = !hideObject;
    f.passes = static_cast<std::uint8_t>(quality);
    // For these kinds, setType overrides the inner flag copied just above.
    if (kind == FilterKind::Bevel || kind == FilterKind::GradientBevel || kind == FilterKind::GradientGlow)
        setType(f, type);
    // Each stop's colour and alpha become one Rgba, and each ratio is clamped to a byte.
    for (int i = 0; i < stops; ++i) {
        f.gradientColors.push_back(rgba(colors[static_cast<std::size_t>(i)], alphas[static_cast<std::size_t>(i)]));
        f.gradientRatios.push_back(byte(ratios[static_cast<std::size_t>(i)]));
    }
    for (double m : matrix) f.matrix.push_back(static_cast<float>(m));
    f.matrixColumns = static_cast<std::uint8_t>(matrixX);
    f.matrixRows = static_cast<std::uint8_t>(matrixY);
    f.divisor = static_cast<float>(divisor);
    f.bias = static_cast<float>(bias);
    f.clamp = clamp;
    f.preserveAlpha = preserveAlpha;
    return f;
}

ScriptFilter ScriptFilter::fromSwf(const swf::Filter& f)
{
    // A record type missing from the table reads back as Blur.
    FilterKind kind = FilterKind::Blur;
    for (const KindType& t : kTypes)
        if (t.type == f.type) kind = t.kind;
    ScriptFilter s(kind);
    s.color = rgbOf(f.color);
    s.alpha = f.color.a;
    s.highlightColor = rgbOf(f.highlightColor);
    s.highlightAlpha = f.highlightColor.a;
    // Colours and alphas swap as a pair, undoing the swap made in toSwf.
    if (kind == FilterKind::Bevel) {
        std::swap(s.color, s.highlightColor);
        std::swap(s.alpha, s.highlightAlpha);
    }
    s.blurX = f.blurX;
    s.blurY = f.blurY;
    s.angle = f.angle;
    s.distance = f.distance;
    s.strength = f.strength;
    s.quality = f.passes;
    s.inner = f.inner;
    s.knockout = f.knockout;
    s.hideObject = !f.compositeSource;
    s.type = typeOf(f);
    // At most kMaxGradientStops stops are read; a stop without a ratio gets 0.
    s.stops = static_cast<int>(std::min<std::size_t>(f.gradientColors.size(), kMaxGradientStops));
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.stops); ++i) {
        s.colors[i] = rgbOf(f.gradientColors[i]);
        s.alphas[i] = f.gradientColors[i].a;
        s.ratios[i] = i < f.gradientRatios.size() ? f.gradientRatios[i] : 0;
    }
    if (kind == FilterKind::ColorMatrix || kind == FilterKind::Convolution) {
        s.matrix.assign(f.matrix.begin(), f.matrix.end());
        // A colour matrix is always 20 values, padded with zeros or cut short.
        if (kind == FilterKind::ColorMatrix) s.matrix.resize(20, 0.0);
    }
    s.matrixX = f.matrixColumns;
    s.matrixY = f.matrixRows;
    s.divisor = f.divisor;
    s.bias = f.bias;
    s.clamp = f.clamp;
    s.preserveAlpha = f.preserveAlpha;
    // Makes sure a convolution kernel holds at least matrixX * matrixY values after the sizes are
    // copied from the record.
    s.fitMatrix();
    return s;
}

}  // namespace player::avm1
