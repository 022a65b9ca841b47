#include "player/display/DeviceFontMetrics.h"

#include <array>

namespace player::display {

namespace {

// Advances of the printable ASCII range, space first, per 1000 units: the
// serif face fields use by default.
constexpr std::array<short, 95> kAscii = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278,  //  !"#$%&'()*+,-./
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444,  // 0-9 :;<=>?
    921, 722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889, 722, 722,  // @A-O
    556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611, 333, 278, 333, 469, 500,  // P-Z [\]^_
    333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500,  // `a-o
    500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541,  // p-z {|}~
};

}  // namespace

std::optional<double> DeviceFontMetrics::advance(char32_t c)
{
    if (c < U' ' || c >= U' ' + kAscii.size())
        return std::nullopt;
    return kAscii[c - U' '] * DeviceFontMetrics::kEm / 1000.0;
}

}  // namespace player::display
