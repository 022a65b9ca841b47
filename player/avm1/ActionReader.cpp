/*
 * Decodes AVM1 action bytes. ActionReader::at splits one block into bounds-checked instructions.
 * The read functions parse the operands of the actions whose payload holds more than a number,
 * reading from a ByteCursor over that payload.
 */
#include "player/avm1/ActionReader.h"

#include <cstring>

#include "player/swf/SwfError.h"

namespace player::avm1 {

Instruction ActionReader::at(std::size_t offset) const
{
    Instruction ins;
    ins.offset = offset;
    // Reading past the end gives code 0 with next at the end, so a loop stepping by next stops
    // there.
    if (offset >= code_.size()) {
        ins.code = 0;
        ins.info = opcodeInfo(0);
        ins.next = code_.size();
        return ins;
    }
    ins.code = code_[offset];
    ins.info = opcodeInfo(ins.code);
    // Codes below 0x80 are a single byte with no payload.
    if (ins.code < 0x80) {
        ins.next = offset + 1;
        return ins;
    }
    if (offset + 3 > code_.size()) throw ScriptError("action header cut off at " + std::to_string(offset));
    // The length is little-endian: bytes 96 03 00 at offset 10 give a 3-byte payload at 13 and a
    // next of 16.
    std::size_t length = code_[offset + 1] | (std::size_t{code_[offset + 2]} << 8);
    if (offset + 3 + length > code_.size())
        throw ScriptError("action at " + std::to_string(offset) + " runs past the end of its block");
    ins.payload = code_.subspan(offset + 3, length);
    ins.next = offset + 3 + length;
    return ins;
}

FunctionHeader readFunctionHeader(swf::ByteCursor& in, bool function2)
{
    FunctionHeader h;
    h.name = in.cstring();
    // In the function2 layout, the register count and flags sit between the parameter count and
    // the parameters, and each parameter starts with its register.
    std::uint16_t count = in.u16();
    if (function2) {
        h.registerCount = in.u8();
        h.flags = in.u16();
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        ScriptFunction::Param p;
        if (function2) p.reg = in.u8();
        p.name = in.cstring();
        h.params.push_back(std::move(p));
    }
    h.codeSize = in.u16();
    return h;
}

TryHeader readTryHeader(swf::ByteCursor& in)
{
    TryHeader h;
    std::uint8_t flags = in.u8();
    h.hasCatch = flags & 1;
    h.hasFinally = flags & 2;
    h.catchInRegister = flags & 4;
    h.trySize = in.u16();
    h.catchSize = in.u16();
    h.finallySize = in.u16();
    if (h.catchInRegister)
        h.catchRegister = in.u8();
    else
        h.catchName = in.cstring();
    return h;
}

PushItem readPushItem(swf::ByteCursor& in)
{
    PushItem item;
    item.type = in.u8();
    switch (item.type) {
    case 0: item.text = in.cstring(); break;
    case 1: item.number = in.f32(); break;
    case 2:
    case 3: break;
    case 4:
    case 5:
    case 8: item.index = in.u8(); break;
    case 6: {
        // Doubles are stored as two little-endian words, high word first.
        std::uint64_t hi = in.u32();
        std::uint64_t lo = in.u32();
        std::uint64_t bits = (hi << 32) | lo;
        std::memcpy(&item.number, &bits, sizeof bits);
        break;
    }
    // The 32-bit integer is kept as a double in number.
    case 7: item.number = in.s32(); break;
    case 9: item.index = in.u16(); break;
    default: in.fail("unknown push type " + std::to_string(item.type));
    }
    return item;
}

}  // namespace player::avm1
