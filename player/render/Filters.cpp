#include "player/render/Filters.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "player/render/GradientTable.h"

namespace player::render {

namespace {

// Movies may ask for huge blurs; beyond this (device pixels) the picture
// is a wash anyway and the cost would not be.
constexpr double kMaxBlur = 255.0;
constexpr int kMaxPasses = 3;

float alphaOf(std::uint32_t p) { return static_cast<float>(p >> 24) / 255.0f; }

std::uint32_t pack(float a, float r, float g, float b)
{
    auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // Premultiplied: no colour channel above alpha.
    const std::uint32_t alpha = byte(a);
    return alpha << 24 | std::min(byte(r), alpha) << 16 | std::min(byte(g), alpha) << 8 |
           std::min(byte(b), alpha);
}

float channel(std::uint32_t p, int shift) { return static_cast<float>((p >> shift) & 0xFF) / 255.0f; }

// One box pass along a line of `count` values `step` apart. The box is
// centred on each value: an even width reaches half a value further each
// way, taking the two values at its ends at half weight, so that blurs of
// any width leave a shape where it was.
void boxLine(float* line, int count, int step, int box, std::vector<float>& scratch)
{
    const int reach = box / 2;
    const double endWeight = box % 2 == 0 ? 0.5 : 1.0;
    // The line with zeros past both ends, as values outside it count.
    const auto pad = static_cast<std::size_t>(reach) + 1;
    scratch.assign(static_cast<std::size_t>(count) + 2 * pad, 0.0f);
    float* padded = scratch.data() + pad;
    for (int i = 0; i < count; ++i)
        padded[i] = line[i * step];
    double sum = 0.0;  // of the whole window [i - reach, i + reach]
    for (int i = -reach; i <= reach; ++i)
        sum += padded[i];
    for (int i = 0; i < count; ++i) {
        const double ends = static_cast<double>(padded[i - reach]) + padded[i + reach];
        line[i * step] = static_cast<float>((sum - (1.0 - endWeight) * ends) / box);
        sum += static_cast<double>(padded[i + reach + 1]) - padded[i - reach];
    }
}

// A box of `blur` stage pixels spans blur - 1 pixel steps from its first
// value to its last; on a scaled screen those steps grow, the values at
// their ends do not.
double deviceBox(double blur, double scale) { return std::max(0.0, blur - 1.0) * scale + 1.0; }

int boxWidth(double blur) { return std::max(1, static_cast<int>(std::lround(std::min(blur, kMaxBlur)))); }

// The plane moved by (dx, dy) device pixels; what comes in is `outside`.
std::vector<float> shifted(const std::vector<float>& plane, int width, int height, int dx, int dy,
                           float outside)
{
    if (dx == 0 && dy == 0)
        return plane;
    std::vector<float> out(plane.size(), outside);
    for (int y = 0; y < height; ++y) {
        const int sy = y - dy;
        if (sy < 0 || sy >= height)
            continue;
        for (int x = 0; x < width; ++x) {
            const int sx = x - dx;
            if (sx >= 0 && sx < width)
                out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    plane[static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(sx)];
        }
    }
    return out;
}

// The colours of a gradient glow or bevel along its 256 steps, straight
// (not premultiplied).
std::array<swf::Rgba, 256> palette(const swf::Filter& filter)
{
    swf::Gradient gradient;
    const std::size_t stops = std::min(filter.gradientColors.size(), filter.gradientRatios.size());
    for (std::size_t i = 0; i < stops; ++i)
        gradient.stops.push_back(swf::GradientStop{filter.gradientRatios[i], filter.gradientColors[i]});
    if (gradient.stops.empty()) {
        std::array<swf::Rgba, 256> clear;
        clear.fill(swf::Rgba{0, 0, 0, 0});  // nothing to light with
        return clear;
    }
    return gradientTable(gradient, swf::ColorTransform{});
}

std::vector<float> alphaPlane(const FilterImage& image)
{
    std::vector<float> plane(image.pixels.size());
    for (std::size_t i = 0; i < plane.size(); ++i)
        plane[i] = alphaOf(image.pixels[i]);
    return plane;
}

}  // namespace

void Filters::blur(std::vector<float>& plane, int width, int height, double radiusX, double radiusY,
                   int passes)
{
    const int boxX = boxWidth(radiusX);
    const int boxY = boxWidth(radiusY);
    std::vector<float> scratch;
    for (int pass = 0; pass < passes; ++pass) {
        if (boxX > 1)
            for (int y = 0; y < height; ++y)
                boxLine(plane.data() + static_cast<std::ptrdiff_t>(y) * width, width, 1, boxX, scratch);
        if (boxY > 1)
            for (int x = 0; x < width; ++x)
                boxLine(plane.data() + x, height, width, boxY, scratch);
    }
}

swf::Matrix Filters::aliasedPlacement(const swf::Matrix& toDevice)
{
    // The recorded pictures put such an object a quarter pixel right of and
    // below the whole pixel its origin falls in, whatever fraction it
    // stood at; a quarter is also the step shape pictures are kept at.
    constexpr double kInset = 0.25;
    constexpr double kFar = 1e9;  // beyond this a fraction means nothing
    swf::Matrix m = toDevice;
    if (std::abs(m.tx) < kFar && std::abs(m.ty) < kFar) {
        m.tx = std::floor(m.tx) + kInset;
        m.ty = std::floor(m.ty) + kInset;
    }
    return m;
}

int Filters::reach(const std::vector<swf::Filter>& filters, double scale)
{
    double total = 0.0;
    for (const auto& f : filters) {
        const int passes = std::clamp<int>(f.passes, 1, kMaxPasses);
        total += std::min(std::max(f.blurX, f.blurY) * scale, kMaxBlur) * passes / 2.0 +
                 std::abs(f.distance) * scale + 1.0;
    }
    // Movie numbers can be anything; past the limit a reach means nothing.
    constexpr double kLimit = 1 << 20;
    return static_cast<int>(std::ceil(std::isfinite(total) ? std::min(total, kLimit) : kLimit));
}

void Filters::apply(FilterImage& image, const std::vector<swf::Filter>& filters, double scale)
{
    if (image.width <= 0 || image.height <= 0)
        return;
    for (const auto& filter : filters) {
        switch (filter.type) {
        case swf::FilterType::Blur: blurImage(image, filter, scale); break;
        case swf::FilterType::DropShadow:
        case swf::FilterType::Glow:
        case swf::FilterType::GradientGlow: shadow(image, filter, scale); break;
        case swf::FilterType::Bevel:
        case swf::FilterType::GradientBevel: bevel(image, filter, scale); break;
        case swf::FilterType::ColorMatrix: colorMatrix(image, filter); break;
        default: break;  // convolution: drawn unfiltered
        }
    }
}

void Filters::blurImage(FilterImage& image, const swf::Filter& filter, double scale)
{
    const int passes = std::clamp<int>(filter.passes, 1, kMaxPasses);
    std::vector<float> planes[4];
    for (int c = 0; c < 4; ++c) {
        planes[c].resize(image.pixels.size());
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            planes[c][i] = channel(image.pixels[i], 24 - 8 * c);
        blur(planes[c], image.width, image.height, deviceBox(filter.blurX, scale), deviceBox(filter.blurY, scale), passes);
    }
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = pack(planes[0][i], planes[1][i], planes[2][i], planes[3][i]);
}

void Filters::shadow(FilterImage& image, const swf::Filter& filter, double scale)
{
    // A glow is a shadow that stays where the object is; a gradient glow
    // moves like a shadow.
    const bool glow = filter.type == swf::FilterType::Glow;
    const int dx = glow ? 0 : static_cast<int>(std::lround(std::cos(filter.angle) * filter.distance * scale));
    const int dy = glow ? 0 : static_cast<int>(std::lround(std::sin(filter.angle) * filter.distance * scale));
    const std::vector<float> source = alphaPlane(image);
    std::vector<float> plane = source;
    // An inner shadow is cast by everything around the object into it.
    if (filter.inner)
        for (auto& a : plane)
            a = 1.0f - a;
    blur(plane, image.width, image.height, deviceBox(filter.blurX, scale), deviceBox(filter.blurY, scale),
         std::clamp<int>(filter.passes, 1, kMaxPasses));
    plane = shifted(plane, image.width, image.height, dx, dy, filter.inner ? 1.0f : 0.0f);
    const float strength = filter.strength;
    const float ca = filter.color.a / 255.0f;
    const float baseR = filter.color.r / 255.0f;
    const float baseG = filter.color.g / 255.0f;
    const float baseB = filter.color.b / 255.0f;
    // A gradient glow takes its colour and opacity from how much of the
    // blurred outline reaches each pixel.
    const bool gradient = filter.type == swf::FilterType::GradientGlow;
    const auto colours = gradient ? palette(filter) : std::array<swf::Rgba, 256>{};
    // Drop shadows without "composite source" hide the object itself.
    const bool hideObject = !glow && !filter.compositeSource;
    for (std::size_t i = 0; i < plane.size(); ++i) {
        const std::uint32_t p = image.pixels[i];
        const float sa = source[i];
        const float v = std::clamp(plane[i] * strength, 0.0f, 1.0f);
        float s = v * ca;
        float cr = baseR;
        float cg = baseG;
        float cb = baseB;
        if (gradient) {
            const swf::Rgba& c = colours[static_cast<std::size_t>(std::lround(v * 255.0f))];
            s = c.a / 255.0f;
            cr = c.r / 255.0f;
            cg = c.g / 255.0f;
            cb = c.b / 255.0f;
        }
        float a;
        float r;
        float g;
        float b;
        if (filter.inner) {
            const float inside = s * sa;  // only where the object is
            const float keep = filter.knockout || hideObject ? 0.0f : 1.0f - inside;
            a = filter.knockout || hideObject ? inside : sa;
            r = channel(p, 16) * keep + cr * inside;
            g = channel(p, 8) * keep + cg * inside;
            b = channel(p, 0) * keep + cb * inside;
        } else if (filter.knockout) {
            const float outside = s * (1.0f - sa);
            a = outside;
            r = cr * outside;
            g = cg * outside;
            b = cb * outside;
        } else if (hideObject) {
            a = s;
            r = cr * s;
            g = cg * s;
            b = cb * s;
        } else {
            // The object over its shadow.
            const float under = s * (1.0f - sa);
            a = sa + under;
            r = channel(p, 16) + cr * under;
            g = channel(p, 8) + cg * under;
            b = channel(p, 0) + cb * under;
        }
        image.pixels[i] = pack(a, r, g, b);
    }
}

void Filters::bevel(FilterImage& image, const swf::Filter& filter, double scale)
{
    // Light falls from the filter's angle: the blurred outline moved toward
    // the light and away from it; where they differ lies a lit or a shaded
    // slope.
    const int dx = static_cast<int>(std::lround(std::cos(filter.angle) * filter.distance * scale));
    const int dy = static_cast<int>(std::lround(std::sin(filter.angle) * filter.distance * scale));
    const std::vector<float> source = alphaPlane(image);
    std::vector<float> plane = source;
    blur(plane, image.width, image.height, deviceBox(filter.blurX, scale), deviceBox(filter.blurY, scale),
         std::clamp<int>(filter.passes, 1, kMaxPasses));
    const auto towards = shifted(plane, image.width, image.height, -dx, -dy, 0.0f);
    const auto away = shifted(plane, image.width, image.height, dx, dy, 0.0f);
    // Inner bevels show inside the object, outer ones around it, full
    // ("on top") ones both.
    const bool inner = filter.inner || filter.onTop;
    const bool outer = !filter.inner;
    const bool gradient = filter.type == swf::FilterType::GradientBevel;
    const auto colours = gradient ? palette(filter) : std::array<swf::Rgba, 256>{};
    for (std::size_t i = 0; i < plane.size(); ++i) {
        const std::uint32_t p = image.pixels[i];
        const float sa = source[i];
        const float slope = std::clamp((away[i] - towards[i]) * filter.strength, -1.0f, 1.0f);
        swf::Rgba light = slope > 0 ? filter.highlightColor : filter.color;
        float amount = std::abs(slope) * light.a / 255.0f;
        if (gradient) {
            // The gradient runs from the lit side (its start) through its
            // middle, where the surface is flat, to the shaded side.
            light = colours[static_cast<std::size_t>(std::clamp(std::lround(128.0f - slope * 128.0f), 0L, 255L))];
            amount = light.a / 255.0f;
        }
        float where = (inner ? sa : 0.0f) + (outer ? 1.0f - sa : 0.0f);
        if (inner && outer)
            where = 1.0f;
        amount *= std::clamp(where, 0.0f, 1.0f);
        const float keep = filter.knockout ? 0.0f : 1.0f - amount;
        const float a = filter.knockout ? amount : std::min(1.0f, sa + amount * (1.0f - sa));
        image.pixels[i] = pack(a, channel(p, 16) * keep + light.r / 255.0f * amount,
                               channel(p, 8) * keep + light.g / 255.0f * amount,
                               channel(p, 0) * keep + light.b / 255.0f * amount);
    }
}

void Filters::colorMatrix(FilterImage& image, const swf::Filter& filter)
{
    if (filter.matrix.size() < 20)
        return;
    const auto& m = filter.matrix;
    for (auto& p : image.pixels) {
        const float a = alphaOf(p);
        // The matrix works on straight colour in 0..255.
        const float in[4] = {a > 0 ? channel(p, 16) / a * 255.0f : 0.0f,
                             a > 0 ? channel(p, 8) / a * 255.0f : 0.0f,
                             a > 0 ? channel(p, 0) / a * 255.0f : 0.0f, a * 255.0f};
        float out[4];
        for (int row = 0; row < 4; ++row) {
            const auto base = static_cast<std::size_t>(row * 5);
            out[row] = std::clamp(m[base] * in[0] + m[base + 1] * in[1] + m[base + 2] * in[2] +
                                      m[base + 3] * in[3] + m[base + 4],
                                  0.0f, 255.0f) / 255.0f;
        }
        p = pack(out[3], out[0] * out[3], out[1] * out[3], out[2] * out[3]);
    }
}

}  // namespace player::render
