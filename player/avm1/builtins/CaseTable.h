#pragma once

#include <cstdint>

namespace player::avm1::casing {

// Case mapping of one character as String.toLowerCase/toUpperCase apply it;
// characters without a partner come back unchanged.
std::uint32_t toLower(std::uint32_t c);
std::uint32_t toUpper(std::uint32_t c);

}  // namespace player::avm1::casing
