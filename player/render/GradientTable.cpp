/*
 * Builds a gradient's 256-entry colour table. For each index it scans the stops linearly for its
 * pair and blends the colour channels in sRGB or linear light, as the gradient asks. Alpha always
 * blends directly. Each result then goes through the colour transform. With no stops, every entry
 * is left zero-initialised.
 */
#include "player/render/GradientTable.h"

#include <algorithm>
#include <cmath>

namespace player::render {

namespace {

// sRGB <-> linear light, for gradients that blend in linear RGB.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double fromLinear(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

std::uint8_t mix(std::uint8_t a, std::uint8_t b, double t, bool linear)
{
    // In linear mode each channel is decoded to linear light, mixed there, and encoded back, then
    // rounded and clamped to 0..255.
    double value;
    if (linear)
        value = 255.0 * fromLinear(toLinear(a / 255.0) * (1 - t) + toLinear(b / 255.0) * t);
    else
        value = a * (1 - t) + b * t;
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

}  // namespace

std::array<swf::Rgba, 256> gradientTable(const swf::Gradient& gradient,
                                         const swf::ColorTransform& color)
{
    std::array<swf::Rgba, 256> table{};
    const auto& stops = gradient.stops;
    if (stops.empty())
        return table;
    const bool linear = gradient.interpolation == swf::InterpolationMode::Linear;
    for (int i = 0; i < 256; ++i) {
        std::size_t j = 0;
        // The scan stops at the first stop in file order whose ratio reaches i, so a later lower
        // ratio never wins an earlier index.
        while (j < stops.size() && stops[j].ratio < i)
            ++j;
        swf::Rgba c;
        if (j == stops.size()) {
            c = stops.back().color;
        } else if (j == 0) {
            c = stops[0].color;
        } else {
            const auto& from = stops[j - 1];
            const auto& to = stops[j];
            int span = to.ratio - from.ratio;
            // Equal ratios give span 0 and t 1, so the later stop takes that index outright.
            // Example: stops at 0 and 200 give index 50 t 0.25.
            double t = span > 0 ? std::clamp(static_cast<double>(i - from.ratio) / span, 0.0, 1.0)
                                : 1.0;
            c = {mix(from.color.r, to.color.r, t, linear), mix(from.color.g, to.color.g, t, linear),
                 mix(from.color.b, to.color.b, t, linear), mix(from.color.a, to.color.a, t, false)};
        }
        table[static_cast<std::size_t>(i)] = color.apply(c);
    }
    return table;
}

}  // namespace player::render
