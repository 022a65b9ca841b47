#include "player/avm1/Disassembler.h"

#include <cstdio>

#include "player/avm1/ActionReader.h"
#include "player/avm1/NumberText.h"
#include "player/swf/SwfError.h"

namespace player::avm1 {

namespace {

std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Blocks that claim more bytes than the action block has left.
void checkBody(const Instruction& ins, std::size_t size, std::size_t codeSize)
{
    if (ins.next + size > codeSize)
        throw ScriptError("body of the action at " + std::to_string(ins.offset) + " runs past the end of its block");
}

std::string operandText(const Instruction& ins, std::size_t codeSize)
{
    auto in = ins.operands();
    std::string out;
    switch (ins.info->operands) {
    case Operands::None: break;
    case Operands::Frame: out = std::to_string(in.u16()); break;
    case Operands::TwoStrings: {
        std::string a = in.cstring();
        out = quoted(a) + " " + quoted(in.cstring());
        break;
    }
    case Operands::Register: out = "r" + std::to_string(in.u8()); break;
    case Operands::Byte: out = std::to_string(in.u8()); break;
    case Operands::String: out = quoted(in.cstring()); break;
    case Operands::WaitFrame: {
        int frame = in.u16();
        out = std::to_string(frame) + " skip " + std::to_string(in.u8());
        break;
    }
    case Operands::BlockSize: {
        std::uint16_t size = in.u16();
        checkBody(ins, size, codeSize);
        out = "size " + std::to_string(size);
        break;
    }
    case Operands::Branch: {
        int offset = in.s16();
        out = std::to_string(static_cast<long long>(ins.next) + offset);
        break;
    }
    case Operands::GotoFrame2: {
        int flags = in.u8();
        out = (flags & 1) ? "play" : "stop";
        if (flags & 2) out += " bias " + std::to_string(in.u16());
        break;
    }
    case Operands::Pool: {
        std::uint16_t n = in.u16();
        for (std::uint16_t i = 0; i < n; ++i) out += (i ? " " : "") + quoted(in.cstring());
        break;
    }
    case Operands::Function:
    case Operands::Function2: {
        FunctionHeader h = readFunctionHeader(in, ins.info->operands == Operands::Function2);
        checkBody(ins, h.codeSize, codeSize);
        out = quoted(h.name) + " (";
        for (std::size_t i = 0; i < h.params.size(); ++i) {
            if (i) out += ", ";
            if (h.params[i].reg) out += "r" + std::to_string(h.params[i].reg) + ":";
            out += h.params[i].name;
        }
        out += ") size " + std::to_string(h.codeSize);
        if (ins.info->operands == Operands::Function2) {
            char buf[48];
            std::snprintf(buf, sizeof buf, " registers %u flags 0x%04x", h.registerCount, h.flags);
            out += buf;
        }
        break;
    }
    case Operands::Try: {
        TryHeader h = readTryHeader(in);
        checkBody(ins, std::size_t{h.trySize} + h.catchSize + h.finallySize, codeSize);
        out = "try " + std::to_string(h.trySize) + " catch " + std::to_string(h.catchSize) + " finally " +
              std::to_string(h.finallySize);
        if (h.hasCatch) out += h.catchInRegister ? " into r" + std::to_string(h.catchRegister) : " into " + h.catchName;
        break;
    }
    case Operands::Push: {
        bool first = true;
        while (!in.atEnd()) {
            PushItem item = readPushItem(in);
            if (!first) out += ", ";
            first = false;
            switch (item.type) {
            case 0: out += quoted(item.text); break;
            case 1:
            case 6:
            case 7: out += text::numberToString(item.number); break;
            case 2: out += "null"; break;
            case 3: out += "undefined"; break;
            case 4: out += "r" + std::to_string(item.index); break;
            case 5: out += item.index ? "true" : "false"; break;
            default: out += "c" + std::to_string(item.index); break;
            }
        }
        break;
    }
    }
    return out;
}

}  // namespace

std::string disassemble(std::span<const std::uint8_t> code)
{
    ActionReader reader(code);
    std::string out;
    std::size_t pc = 0;
    try {
        while (pc < code.size()) {
            Instruction ins = reader.at(pc);
            char head[32];
            std::snprintf(head, sizeof head, "%6zu ", pc);
            out += head;
            if (!ins.info) {
                std::snprintf(head, sizeof head, "Unknown 0x%02x", ins.code);
                out += head;
            } else {
                out += ins.info->name;
                std::string ops = operandText(ins, code.size());
                if (!ops.empty()) out += " " + ops;
            }
            out += "\n";
            pc = ins.next;
        }
    } catch (const ScriptError& e) {
        out += std::string("  error: ") + e.what() + "\n";
    } catch (const swf::SwfError& e) {
        out += "  error: operands of the action at " + std::to_string(pc) + " are cut off: " + e.message() + "\n";
    }
    return out;
}

}  // namespace player::avm1
