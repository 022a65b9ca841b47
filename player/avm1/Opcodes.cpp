#include "player/avm1/Opcodes.h"

#include <array>

namespace player::avm1 {

namespace {

constexpr OpcodeInfo kOpcodes[] = {
#define ACTION(code, name, version, operands) {code, #name, version, Operands::operands},
#include "player/avm1/Opcodes.def"
#undef ACTION
};

constexpr std::array<const OpcodeInfo*, 256> buildIndex()
{
    std::array<const OpcodeInfo*, 256> index{};
    for (const OpcodeInfo& info : kOpcodes) index[info.code] = &info;
    return index;
}

constexpr auto kIndex = buildIndex();

}  // namespace

const OpcodeInfo* opcodeInfo(std::uint8_t code)
{
    return kIndex[code];
}

}  // namespace player::avm1
