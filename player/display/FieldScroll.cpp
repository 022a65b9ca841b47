#include "player/display/FieldScroll.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace player::display {

namespace {

double heightOf(const FieldLine& line) { return line.ascent + line.descent + line.leading; }

}  // namespace

int FieldScroll::maxScroll(const std::vector<FieldLine>& lines, double room)
{
    std::size_t first = lines.size();
    double used = 0.0;
    while (first > 0) {
        // The leading under the last line takes no room.
        double h = heightOf(lines[first - 1]) - (first == lines.size() ? lines[first - 1].leading : 0.0);
        if (first < lines.size() && used + h > room)
            break;
        used += h;
        --first;
    }
    return static_cast<int>(std::min<std::size_t>(first, 1u << 30)) + 1;
}

int FieldScroll::bottomScroll(const std::vector<FieldLine>& lines, double room, int scroll)
{
    std::size_t last = static_cast<std::size_t>(std::max(scroll, 1) - 1);
    double used = 0.0;
    std::size_t shown = 0;
    while (last + shown < lines.size()) {
        const FieldLine& line = lines[last + shown];
        double h = line.ascent + line.descent;
        if (shown > 0 && used + h > room)
            break;
        used += heightOf(line);
        ++shown;
    }
    return static_cast<int>(std::min<std::size_t>(last + std::max<std::size_t>(shown, 1), 1u << 30));
}

int FieldScroll::fromScript(double requested, int maxScroll)
{
    const double whole = std::isfinite(requested) ? std::fmod(std::trunc(requested), 4294967296.0) : 0.0;
    const auto wrapped = static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
    // Zero-based inside: one less, wrapping like the number itself.
    const auto index = static_cast<std::int32_t>(wrapped - 1u);
    return std::clamp<std::int32_t>(index, 0, std::max(maxScroll, 1) - 1) + 1;
}

int FieldScroll::byWheel(int scroll, int lines, int maxScroll)
{
    const std::int64_t most = std::max(maxScroll, 1);
    const std::int64_t from = std::clamp<std::int64_t>(scroll, 1, most);
    return static_cast<int>(std::clamp<std::int64_t>(from - lines, 1, most));
}

}  // namespace player::display
