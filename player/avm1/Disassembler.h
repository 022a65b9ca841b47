#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace player::avm1 {

// One line per action: "offset Name operands". Function, with and try
// bodies are listed inline, as they sit in the block. Malformed code ends
// the listing with a line saying where it broke.
std::string disassemble(std::span<const std::uint8_t> code);

}  // namespace player::avm1
