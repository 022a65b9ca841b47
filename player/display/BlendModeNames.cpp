/*
 * Converts blend modes between the enum and the names and numbers scripts use, through one table
 * ordered by mode number.
 */
#include "player/display/BlendModeNames.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace player::display {

namespace {

// Indexed by the mode's number less one.
constexpr std::array<const char*, 14> kNames{
    "normal",  "layer",    "multiply", "screen", "lighten", "darken",  "difference",
    "add",     "subtract", "invert",   "alpha",  "erase",   "overlay", "hardlight",
};

}  // namespace

const char* blendModeName(swf::BlendMode mode)
{
    auto index = static_cast<std::size_t>(mode);
    // Any number outside 1 to 14 reads as "normal".
    return index >= 1 && index <= kNames.size() ? kNames[index - 1] : kNames[0];
}

std::optional<swf::BlendMode> blendModeFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i])
            return static_cast<swf::BlendMode>(i + 1);
    return std::nullopt;
}

std::optional<swf::BlendMode> blendModeFromNumber(double number)
{
    // NaN and infinities would leave fmod with NaN.
    if (!std::isfinite(number))
        return std::nullopt;
    // Only the low byte counts: 259.7 truncates to 259 and leaves 3, which is multiply; negatives
    // stay negative and are refused.
    double low = std::fmod(std::trunc(number), 256.0);
    if (low < 1.0 || low > static_cast<double>(kNames.size()))
        return std::nullopt;
    return static_cast<swf::BlendMode>(static_cast<std::uint8_t>(low));
}

}  // namespace player::display
