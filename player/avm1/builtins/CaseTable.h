#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace player::avm1::casing {

// Case mapping of one character as String.toLowerCase/toUpperCase apply it;
// characters without a partner come back unchanged.
std::uint32_t toLower(std::uint32_t c);
std::uint32_t toUpper(std::uint32_t c);
// A whole text in either case: UTF-8 characters when multibyte (version 6
// on), otherwise bytes of which only ASCII letters change.
std::string lowerText(std::string_view s, bool multibyte);
std::string upperText(std::string_view s, bool multibyte);
// A name as the case-blind lookups of versions before 7 compare it: every
// character lowered through the player's table.
std::string foldName(std::string_view s);

}  // namespace player::avm1::casing
