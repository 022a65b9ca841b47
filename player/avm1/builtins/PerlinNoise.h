#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "player/avm1/builtins/SeededRandom.h"

namespace player::avm1 {

// Smooth gradient noise on a lattice whose gradients a seed shuffles, so a
// seed paints the same clouds every time. A period other than 0 wraps the
// lattice, which makes the noise tile seamlessly.
class PerlinNoise {
public:
    explicit PerlinNoise(std::int64_t seed)
    {
        SeededRandom random(seed);
        for (int i = 0; i < 256; ++i) perm_[i] = static_cast<std::uint8_t>(i);
        for (int i = 255; i > 0; --i) std::swap(perm_[i], perm_[random.next() % static_cast<std::uint32_t>(i + 1)]);
    }

    // About -1 .. 1.
    double at(double x, double y, int periodX, int periodY) const
    {
        const double fx = std::floor(x), fy = std::floor(y);
        const double u = x - fx, v = y - fy;
        const long long ix = static_cast<long long>(fx), iy = static_cast<long long>(fy);
        auto corner = [&](long long cx, long long cy, double dx, double dy) {
            if (periodX > 0) cx = ((cx % periodX) + periodX) % periodX;
            if (periodY > 0) cy = ((cy % periodY) + periodY) % periodY;
            const int h = perm_[(perm_[cx & 255] + static_cast<int>(cy & 255)) & 255] & 7;
            // Eight gradient directions around the square.
            static constexpr double kGrad[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                                   {0.7071, 0.7071}, {-0.7071, 0.7071}, {0.7071, -0.7071},
                                                   {-0.7071, -0.7071}};
            return kGrad[h][0] * dx + kGrad[h][1] * dy;
        };
        const double n00 = corner(ix, iy, u, v), n10 = corner(ix + 1, iy, u - 1, v);
        const double n01 = corner(ix, iy + 1, u, v - 1), n11 = corner(ix + 1, iy + 1, u - 1, v - 1);
        const double su = fade(u), sv = fade(v);
        const double top = n00 + (n10 - n00) * su, bottom = n01 + (n11 - n01) * su;
        return (top + (bottom - top) * sv) * 1.4142;
    }

private:
    static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

    std::uint8_t perm_[256];
};

}  // namespace player::avm1
