/*
 * Maps quality names to Quality values and back through one four-entry table, matching names
 * without regard to letter case.
 */
#include "player/display/RenderQuality.h"

#include <array>
#include <cctype>
#include <utility>

namespace player::display {

namespace {

constexpr std::array<std::pair<const char*, Quality>, 4> kNames{{
    {"LOW", Quality::Low},
    {"MEDIUM", Quality::Medium},
    {"HIGH", Quality::High},
    {"BEST", Quality::Best},
}};

bool sameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<Quality> qualityFromName(std::string_view name)
{
    for (const auto& [text, quality] : kNames)
        if (sameLetters(name, text))
            return quality;
    return std::nullopt;
}

const char* qualityName(Quality quality)
{
    for (const auto& [text, q] : kNames)
        if (q == quality)
            return text;
    // A value missing from the table reads as HIGH.
    return "HIGH";
}

}  // namespace player::display
