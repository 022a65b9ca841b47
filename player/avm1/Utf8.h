#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Scripts of version 6 and later hold text as UTF-8 but count 16-bit
// units, as the old player did: a character outside the basic plane counts
// two. Broken sequences count one byte per unit.
namespace player::avm1::utf8 {

std::size_t length(std::string_view s);
// Byte offset of character index `chars` (s.size() when past the end).
std::size_t offsetOf(std::string_view s, std::size_t chars);
std::string substr(std::string_view s, std::size_t start, std::size_t count);
// The 16-bit unit at `index` (one half of a character outside the basic plane).
std::uint32_t codeAt(std::string_view s, std::size_t index);
// The text with lone surrogates shown as the replacement character.
std::string printable(std::string_view s);
std::string encode(std::uint32_t code);
// Text order by character: halves of a pair written apart count as the
// character they make, so it sorts above the basic plane.
bool less(std::string_view a, std::string_view b);
// Text of a version 5 or older movie, which holds bytes in the Western
// Windows code page, as UTF-8.
std::string fromAnsi(std::string_view s);
// Adds one code point's bytes to out.
void append(std::string& out, std::uint32_t code);

}  // namespace player::avm1::utf8
