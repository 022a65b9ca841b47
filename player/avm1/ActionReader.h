#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "player/avm1/FunctionObject.h"
#include "player/avm1/Opcodes.h"
#include "player/swf/ByteCursor.h"

namespace player::avm1 {

// Malformed code or a broken limit: the running script stops with this.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One decoded action: its code, where it starts and where the next begins.
struct Instruction {
    std::uint8_t code = 0;
    const OpcodeInfo* info = nullptr;  // nullptr: unknown code, skipped
    std::size_t offset = 0;
    std::size_t next = 0;
    std::span<const std::uint8_t> payload;

    swf::ByteCursor operands() const { return swf::ByteCursor(payload); }
};

// Reads actions out of one action block and never past its end.
class ActionReader {
public:
    explicit ActionReader(std::span<const std::uint8_t> code) : code_(code) {}

    // The action at offset; an offset at or past the end reads as End.
    // Throws ScriptError when the action's length runs past the block.
    Instruction at(std::size_t offset) const;
    std::size_t size() const { return code_.size(); }

private:
    std::span<const std::uint8_t> code_;
};

// Operand layouts of the actions that carry more than a number.
struct FunctionHeader {
    std::string name;
    std::vector<ScriptFunction::Param> params;
    std::uint8_t registerCount = 0;
    std::uint16_t flags = 0;
    std::uint16_t codeSize = 0;
};
FunctionHeader readFunctionHeader(swf::ByteCursor& in, bool function2);

struct TryHeader {
    bool hasCatch = false;
    bool hasFinally = false;
    bool catchInRegister = false;
    std::uint16_t trySize = 0;
    std::uint16_t catchSize = 0;
    std::uint16_t finallySize = 0;
    std::string catchName;
    std::uint8_t catchRegister = 0;
};
TryHeader readTryHeader(swf::ByteCursor& in);

// One item of a Push: its type byte and the raw operand it carries.
struct PushItem {
    std::uint8_t type = 0;
    std::string text;
    double number = 0;
    std::uint32_t index = 0;  // register or constant index; boolean
};
PushItem readPushItem(swf::ByteCursor& in);

}  // namespace player::avm1
