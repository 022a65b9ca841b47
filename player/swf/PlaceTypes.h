#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/swf/Types.h"

namespace player::swf {

enum class BlendMode : std::uint8_t {
    Normal = 1,
    Layer = 2,
    Multiply = 3,
    Screen = 4,
    Lighten = 5,
    Darken = 6,
    Difference = 7,
    Add = 8,
    Subtract = 9,
    Invert = 10,
    Alpha = 11,
    Erase = 12,
    Overlay = 13,
    HardLight = 14,
};

enum class FilterType : std::uint8_t {
    DropShadow = 0,
    Blur = 1,
    Glow = 2,
    Bevel = 3,
    GradientGlow = 4,
    Convolution = 5,
    ColorMatrix = 6,
    GradientBevel = 7,
};

// One struct for every filter kind; each kind uses the fields it has in the
// file and leaves the others at their defaults.
struct Filter {
    FilterType type = FilterType::Blur;
    Rgba color;           // shadow / glow colour
    Rgba highlightColor;  // bevel
    double blurX = 0.0;
    double blurY = 0.0;
    double angle = 0.0;  // radians
    double distance = 0.0;
    float strength = 0.0f;
    bool inner = false;
    bool knockout = false;
    bool compositeSource = false;
    bool onTop = false;
    std::uint8_t passes = 0;
    std::vector<Rgba> gradientColors;
    std::vector<std::uint8_t> gradientRatios;
    std::uint8_t matrixColumns = 0;
    std::uint8_t matrixRows = 0;
    float divisor = 1.0f;
    float bias = 0.0f;
    std::vector<float> matrix;  // convolution kernel or the 4x5 colour matrix
    bool clamp = false;
    bool preserveAlpha = false;
    bool operator==(const Filter&) const = default;
};

// PlaceObject 1, 2 and 3 in one shape: absent optionals were not in the tag.
struct PlaceObject {
    int version = 2;
    std::uint16_t depth = 0;
    bool move = false;
    std::optional<std::uint16_t> characterId;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clipDepth;
    std::optional<std::string> className;
    std::optional<std::vector<Filter>> filters;
    std::optional<BlendMode> blendMode;
    std::optional<std::uint8_t> cacheAsBitmap;
    std::optional<bool> visible;
    std::optional<Rgba> backgroundColor;
    // Clip event handlers stay as raw bytes until scripts can run them.
    std::optional<std::vector<std::uint8_t>> clipActions;
    bool operator==(const PlaceObject&) const = default;
};

struct RemoveObject {
    std::uint16_t depth = 0;
    std::optional<std::uint16_t> characterId;  // RemoveObject (1) only
    bool operator==(const RemoveObject&) const = default;
};

}  // namespace player::swf
