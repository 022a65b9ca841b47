#pragma once

#include <cstdint>

namespace player::avm1 {

enum class Operands : std::uint8_t {
    None, Frame, TwoStrings, Register, Pool, Byte, WaitFrame, String, Function2, Try, BlockSize,
    Push, Branch, Function, GotoFrame2,
};

enum class Op : std::uint8_t {
#define ACTION(code, name, version, operands) name = code,
#include "player/avm1/Opcodes.def"
#undef ACTION
};

struct OpcodeInfo {
    std::uint8_t code;
    const char* name;
    int firstVersion;
    Operands operands;
};

// nullptr for codes no version defines.
const OpcodeInfo* opcodeInfo(std::uint8_t code);

}  // namespace player::avm1
