#pragma once

#include <optional>

namespace player::display {

// What scripts read of text drawn with a system font. The recordings this
// engine is checked against came from a machine whose default face measures
// as the table in the .cpp says (a common humanist sans), so a field without
// embedded outlines is measured with it rather than with whatever Qt finds
// here: scripts then see the same numbers on every machine.
class DeviceFontMetrics {
public:
    // A character's advance on a 1024-unit em square; nothing for characters
    // the table does not know.
    static std::optional<double> advance(char32_t c);

    // Above and below the baseline, on the same em square.
    static constexpr double kAscent = 1095.0;
    static constexpr double kDescent = 300.0;
    static constexpr double kEm = 1024.0;
};

}  // namespace player::display
