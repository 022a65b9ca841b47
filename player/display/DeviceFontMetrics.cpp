#include "player/display/DeviceFontMetrics.h"

#include <array>

namespace player::display {

namespace {

// Advances of the printable ASCII range, space first, per 1024 units.
constexpr std::array<short, 95> kAscii = {
    266, 276, 418, 662, 586, 851, 750, 231, 307, 307, 564, 586, 275, 330, 275, 381,  //  !"#$%&'()*+,-./
    586, 586, 586, 586, 586, 586, 586, 586, 586, 586, 275, 275, 586, 586, 586, 445,  // 0-9 :;<=>?
    921, 655, 666, 647, 748, 570, 532, 746, 759, 347, 280, 634, 537, 929, 778, 800,  // @A-O
    620, 800, 637, 562, 570, 749, 615, 953, 600, 580, 586, 337, 381, 337, 586, 455,  // P-Z [\]^_
    594, 575, 630, 492, 630, 578, 353, 630, 633, 264, 264, 547, 264, 958, 633, 620,  // `a-o
    630, 630, 423, 491, 370, 633, 520, 805, 542, 522, 482, 389, 564, 389, 586,       // p-z {|}~
};

}  // namespace

std::optional<double> DeviceFontMetrics::advance(char32_t c)
{
    if (c < U' ' || c >= U' ' + kAscii.size())
        return std::nullopt;
    return kAscii[c - U' '];
}

}  // namespace player::display
