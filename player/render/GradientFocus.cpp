/*
 * Clamps a focal ratio to ±252/256 (±0.984375), and turns NaN or infinite requests into the
 * centre, 0.
 */
#include "player/render/GradientFocus.h"

#include <algorithm>
#include <cmath>

namespace player::render {

namespace {

constexpr double kFocalLimit = 252.0 / 256.0;

}  // namespace

double focalRatio(double requested)
{
    if (!std::isfinite(requested))
        return 0.0;
    return std::clamp(requested, -kFocalLimit, kFocalLimit);
}

}  // namespace player::render
