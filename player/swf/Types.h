#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace player::swf {

// Lengths in the file are twips (1/20 pixel).
constexpr double kTwipsPerPixel = 20.0;

struct Rect {
    std::int32_t xMin = 0;
    std::int32_t xMax = 0;
    std::int32_t yMin = 0;
    std::int32_t yMax = 0;

    std::int32_t width() const { return xMax - xMin; }
    std::int32_t height() const { return yMax - yMin; }
    bool operator==(const Rect&) const = default;
};

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    bool operator==(const Rgba&) const = default;

    // From 0xRRGGBB, as scripts and text formats give colours.
    static constexpr Rgba fromRgb(std::uint32_t rgb, std::uint8_t alpha = 255)
    {
        return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), alpha};
    }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty (translation in twips).
struct Matrix {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    // this applied after inner.
    Matrix operator*(const Matrix& inner) const
    {
        return {a * inner.a + c * inner.b,   b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,   b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    double determinant() const { return a * d - b * c; }
    // The matrix that undoes this one; a singular one undoes only its
    // translation.
    Matrix inverted() const
    {
        double det = determinant();
        if (det == 0 || !std::isfinite(det))
            return {1, 0, 0, 1, -tx, -ty};
        Matrix r{d / det, -b / det, -c / det, a / det, 0, 0};
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    bool operator==(const Matrix&) const = default;
};

// Multiplications are fractions (1.0 keeps the channel), additions are in
// colour units 0..255, as in the file's 8.8 multipliers.
struct ColorTransform {
    double rMul = 1.0;
    double gMul = 1.0;
    double bMul = 1.0;
    double aMul = 1.0;
    double rAdd = 0.0;
    double gAdd = 0.0;
    double bAdd = 0.0;
    double aAdd = 0.0;

    bool isIdentity() const { return *this == ColorTransform{}; }

    // this applied after inner.
    ColorTransform operator*(const ColorTransform& inner) const
    {
        return {rMul * inner.rMul,         gMul * inner.gMul,        bMul * inner.bMul,
                aMul * inner.aMul,         inner.rAdd * rMul + rAdd, inner.gAdd * gMul + gAdd,
                inner.bAdd * bMul + bAdd,  inner.aAdd * aMul + aAdd};
    }

    Rgba apply(Rgba color) const
    {
        auto channel = [](std::uint8_t value, double mul, double add) {
            double result = value * mul + add;
            return static_cast<std::uint8_t>(std::clamp(result, 0.0, 255.0));
        };
        return {channel(color.r, rMul, rAdd), channel(color.g, gMul, gAdd),
                channel(color.b, bMul, bAdd), channel(color.a, aMul, aAdd)};
    }
    bool operator==(const ColorTransform&) const = default;
};

}  // namespace player::swf
