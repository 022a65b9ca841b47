#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "player/avm1/Object.h"
#include "player/avm1/Value.h"
#include "player/swf/PlaceTypes.h"

namespace player::avm1 {

// The classes of flash.filters, in the order of their names.
enum class FilterKind : std::uint8_t {
    Bevel, Blur, ColorMatrix, Convolution, DisplacementMap, DropShadow, Glow, GradientBevel, GradientGlow,
};

// The settings of one script filter object, already clamped and rounded
// the way they read back. Each kind uses the members it has.
struct ScriptFilter : NativeData {
    static constexpr int kMaxGradientStops = 16;
    // A kernel longer than the largest one a filter can use (15 x 15) is
    // still kept, but not without end.
    static constexpr std::size_t kMaxMatrix = 4096;

    explicit ScriptFilter(FilterKind kind);
    void trace(Marker& marker) override;

    FilterKind kind;
    double distance = 4;
    double angle = 0.785398163;  // radians
    double blurX = 4;
    double blurY = 4;
    double strength = 1;
    double quality = 1;
    double color = 0;             // 0xRRGGBB: shadow, glow, convolution or displacement colour
    double alpha = 255;           // 0-255, as stored
    double highlightColor = 0xffffff;
    double highlightAlpha = 255;
    double type = 0;              // bevel and gradient filters: inner, outer, full
    bool inner = false;
    bool knockout = false;
    bool hideObject = false;

    int stops = 0;
    std::array<double, kMaxGradientStops> colors{};
    std::array<double, kMaxGradientStops> alphas{};  // 0-255
    std::array<double, kMaxGradientStops> ratios{};

    std::vector<double> matrix;
    double matrixX = 0;
    double matrixY = 0;
    double divisor = 1;
    double bias = 0;
    bool preserveAlpha = true;
    bool clamp = true;

    Value mapBitmap;
    double mapX = 0;
    double mapY = 0;
    double componentX = 0;
    double componentY = 0;
    double scaleX = 0;
    double scaleY = 0;
    double mode = 0;  // wrap, clamp, ignore, color

    // A convolution kernel always holds matrixX * matrixY values at least.
    void fitMatrix();

    // What a clip draws with; nothing for a kind clips cannot carry.
    std::optional<swf::Filter> toSwf() const;
    // A filter of the movie's placement as scripts see it.
    static ScriptFilter fromSwf(const swf::Filter& filter);
};

}  // namespace player::avm1
