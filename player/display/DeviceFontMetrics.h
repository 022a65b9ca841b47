#pragma once

#include <optional>

namespace player::display {

// What scripts read of text drawn with a system font. The recordings this
// engine is checked against came from a machine whose default face measures
// as the table in the .cpp says (the usual serif face), so a field without
// embedded outlines is measured with it rather than with whatever Qt finds
// here: scripts then see the same numbers on every machine.
class DeviceFontMetrics {
public:
    // A character's advance on a 1024-unit em square; nothing for characters
    // the table does not know.
    static std::optional<double> advance(char32_t c);

    static constexpr double kEm = 1024.0;
    // Above and below the baseline, on the same em square.
    static constexpr double kAscent = 0.891 * kEm;
    static constexpr double kDescent = 0.216 * kEm;
};

}  // namespace player::display
