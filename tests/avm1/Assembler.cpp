/*
 * Turns a line-based text form of AVM1 actions into bytecode for tests. Each line is tokenized,
 * with spaces, tabs and commas as separators, // starting a comment, and quoted strings keeping a
 * leading quote as a marker. block then assembles the lines into bytes, recursing for the
 * brace-delimited bodies of functions, With and Try. Each body is assembled first so its size can
 * go into the header that precedes it. Labels are resolved per block after all its lines are
 * written, and every error throws std::runtime_error.
 */
#include "Assembler.h"

#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

#include "player/avm1/Opcodes.h"

namespace avm1test {

namespace {

std::vector<std::string> tokenize(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == ',') {
            ++i;
            continue;
        }
        // A // at the start of a token ends the line; inside quotes it is kept, because the string
        // branch below consumes it.
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        if (c == '"') {
            // The leading quote marks the token for isString, and users strip it with substr(1).
            // The escapes \n, \t and \0 are decoded, and any other escaped character stands for
            // itself.
            std::string s = "\"";
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    char e = line[++i];
                    s += e == 'n' ? '\n' : e == 't' ? '\t' : e == '0' ? '\0' : e;
                } else {
                    s += line[i];
                }
                ++i;
            }
            ++i;
            out.push_back(s);
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool isString(const std::string& t)
{
    return !t.empty() && t[0] == '"';
}

class Writer {
public:
    // u16 and u32 write little-endian, so u16(0x1234) appends 34 then 12.
    void u8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void str(const std::string& s)
    {
        for (char c : s) u8(static_cast<unsigned char>(c));
        u8(0);
    }
    std::vector<std::uint8_t> bytes;
};

struct Line {
    std::vector<std::string> tokens;
};

class Assembler {
public:
    explicit Assembler(const std::string& source)
    {
        std::istringstream in(source);
        std::string line;
        while (std::getline(in, line)) {
            auto t = tokenize(line);
            // Blank and comment-only lines are dropped, so every stored line has at least one
            // token and t[0] is valid.
            if (!t.empty()) lines_.push_back({t});
        }
    }

    std::vector<std::uint8_t> run()
    {
        std::size_t pos = 0;
        auto out = block(pos, false);
        if (pos != lines_.size()) throw std::runtime_error("unbalanced }");
        return out;
    }

private:
    // Assembles lines until a closing "}" (consumed) or the end.
    std::vector<std::uint8_t> block(std::size_t& pos, bool nested)
    {
        Writer w;
        std::map<std::string, std::size_t> labels;
        std::vector<std::pair<std::size_t, std::string>> fixups;  // offset of the s16, label
        while (pos < lines_.size()) {
            auto& t = lines_[pos].tokens;
            // A line beginning with }, either alone or as } Catch {, ends a nested block and is
            // left in place for closeBrace.
            if (t[0] == "}" || t[0].rfind("}", 0) == 0) {
                if (!nested) throw std::runtime_error("unexpected }");
                break;
            }
            ++pos;
            const std::string& name = t[0];
            // A lone token ending in a colon defines a label at the current offset within this
            // block only.
            if (name.back() == ':' && t.size() == 1) {
                labels[name.substr(0, name.size() - 1)] = w.bytes.size();
                continue;
            }
            if (name == "Push") {
                Writer p;
                for (std::size_t i = 1; i < t.size(); ++i) pushItem(p, t[i]);
                record(w, 0x96, p.bytes);
            } else if (name == "Jump" || name == "If") {
                w.u8(name == "Jump" ? 0x99 : 0x9D);
                // Jump and If carry a two-byte payload, the branch offset, which is written as 0
                // here and patched once all labels are known.
                w.u16(2);
                fixups.emplace_back(w.bytes.size(), t.at(1));
                w.u16(0);
            } else if (name == "ConstantPool") {
                Writer p;
                p.u16(static_cast<unsigned>(t.size() - 1));
                for (std::size_t i = 1; i < t.size(); ++i) p.str(t[i].substr(1));
                record(w, 0x88, p.bytes);
            } else if (name == "StoreRegister" || name == "StrictMode" || name == "GetURL2" ||
                       name == "WaitForFrame2") {
                Writer p;
                p.u8(static_cast<unsigned>(std::stoul(t.at(1), nullptr, 0)));
                record(w, opcode(name), p.bytes);
            } else if (name == "GotoFrame") {
                Writer p;
                p.u16(static_cast<unsigned>(std::stoul(t.at(1))));
                record(w, 0x81, p.bytes);
            } else if (name == "GotoFrame2") {
                Writer p;
                unsigned flags = static_cast<unsigned>(std::stoul(t.at(1), nullptr, 0));
                p.u8(flags);
                // The second operand is read only when flag bit 2 is set: GotoFrame2 3 10 writes
                // flags 3 and then 10 as a u16.
                if (flags & 2) p.u16(static_cast<unsigned>(std::stoul(t.at(2))));
                record(w, 0x9F, p.bytes);
            } else if (name == "GetURL") {
                Writer p;
                p.str(t.at(1).substr(1));
                p.str(t.at(2).substr(1));
                record(w, 0x83, p.bytes);
            } else if (name == "SetTarget" || name == "GotoLabel") {
                Writer p;
                p.str(t.at(1).substr(1));
                record(w, opcode(name), p.bytes);
            } else if (name == "DefineFunction" || name == "DefineFunction2") {
                defineFunction(w, t, pos, name == "DefineFunction2");
            } else if (name == "With") {
                // The body is assembled first so its byte length can go into the With record,
                // which the body then follows.
                auto body = block(pos, true);
                closeBrace(pos);
                Writer p;
                p.u16(static_cast<unsigned>(body.size()));
                record(w, 0x94, p.bytes);
                w.bytes.insert(w.bytes.end(), body.begin(), body.end());
            } else if (name == "Try") {
                tryBlock(w, t, pos);
            } else if (name == "Raw") {
                // Each token is read as hexadecimal, so Raw 96 00 ff appends exactly those three
                // bytes.
                for (std::size_t i = 1; i < t.size(); ++i) w.u8(static_cast<unsigned>(std::stoul(t[i], nullptr, 16)));
            } else {
                unsigned code = opcode(name);
                // Codes from 0x80 up carry a length field and need one of the branches above. 0x9E
                // is the exception and is written with a zero length.
                if (code >= 0x80 && code != 0x9E) throw std::runtime_error("operands needed for " + name);
                w.u8(code);
                if (code == 0x9E) w.u16(0);
            }
        }
        for (auto& [at, label] : fixups) {
            auto it = labels.find(label);
            if (it == labels.end()) throw std::runtime_error("unknown label " + label);
            // Offsets are relative to the end of the two-byte field: a label at 10 and a
            // placeholder at 3 give 10 - 5 = 5, and a backward target yields a negative value in
            // two's complement.
            auto offset = static_cast<std::int64_t>(it->second) - static_cast<std::int64_t>(at + 2);
            auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(offset));
            w.bytes[at] = static_cast<std::uint8_t>(v & 0xFF);
            w.bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        return w.bytes;
    }

    void closeBrace(std::size_t& pos)
    {
        if (pos >= lines_.size()) throw std::runtime_error("missing }");
        auto& t = lines_[pos].tokens;
        if (t.size() == 1) {
            ++pos;
        } else {
            // "} Catch {" style: drop the brace and keep the rest of the line.
            t.erase(t.begin());
        }
    }

    void tryBlock(Writer& w, const std::vector<std::string>& t, std::size_t& pos)
    {
        std::string target = t.at(1);
        auto tryBody = block(pos, true);
        closeBrace(pos);
        std::vector<std::uint8_t> catchBody, finallyBody;
        bool hasCatch = false, hasFinally = false;
        while (pos < lines_.size()) {
            auto& l = lines_[pos].tokens;
            // After closeBrace, a } Catch { line starts with Catch, and a Catch on its own line is
            // handled the same way; any other line ends the try.
            if (l[0] == "Catch") {
                ++pos;
                hasCatch = true;
                catchBody = block(pos, true);
                closeBrace(pos);
            } else if (l[0] == "Finally") {
                ++pos;
                hasFinally = true;
                finallyBody = block(pos, true);
                closeBrace(pos);
            } else {
                break;
            }
        }
        // A target such as r3 sets flag bit 4 and is written as the single register byte 3; any
        // other target is written as a string.
        bool inRegister = target.size() > 1 && target[0] == 'r' && std::isdigit(static_cast<unsigned char>(target[1]));
        Writer p;
        // The flags are 1 for a catch block, 2 for finally and 4 for a register target, so Try r0
        // with both blocks gives 7.
        p.u8((hasCatch ? 1u : 0u) | (hasFinally ? 2u : 0u) | (inRegister ? 4u : 0u));
        p.u16(static_cast<unsigned>(tryBody.size()));
        p.u16(static_cast<unsigned>(catchBody.size()));
        p.u16(static_cast<unsigned>(finallyBody.size()));
        if (inRegister)
            p.u8(static_cast<unsigned>(std::stoul(target.substr(1))));
        else
            p.str(target);
        record(w, 0x8F, p.bytes);
        // The bodies follow the header in the order try, catch, finally; a missing block
        // contributes zero bytes.
        for (auto* b : {&tryBody, &catchBody, &finallyBody}) w.bytes.insert(w.bytes.end(), b->begin(), b->end());
    }

    void defineFunction(Writer& w, const std::vector<std::string>& t, std::size_t& pos, bool v2)
    {
        // The last token must be the opening brace. The tokens after the name, and for
        // DefineFunction2 after the register count and flags, up to that brace are the parameters.
        if (t.back() != "{") throw std::runtime_error("function needs {");
        // A name of - gives an empty name string.
        std::string fname = t.at(1) == "-" ? "" : t.at(1);
        std::size_t i = 2;
        unsigned registers = 0, flags = 0;
        if (v2) {
            registers = static_cast<unsigned>(std::stoul(t.at(2), nullptr, 0));
            flags = static_cast<unsigned>(std::stoul(t.at(3), nullptr, 0));
            i = 4;
        }
        std::vector<std::string> params(t.begin() + static_cast<std::ptrdiff_t>(i), t.end() - 1);
        auto body = block(pos, true);
        closeBrace(pos);
        Writer p;
        p.str(fname);
        p.u16(static_cast<unsigned>(params.size()));
        if (v2) {
            p.u8(registers);
            p.u16(flags);
        }
        for (auto& param : params) {
            if (v2) {
                auto colon = param.find(':');
                // A parameter r2:x writes register byte 2 and then the name x. A parameter with no
                // colon that does not start with r writes register 0 and the whole token.
                unsigned reg = param[0] == 'r' ? static_cast<unsigned>(std::stoul(param.substr(1, colon - 1))) : 0;
                p.u8(reg);
                p.str(param.substr(colon + 1));
            } else {
                p.str(param);
            }
        }
        p.u16(static_cast<unsigned>(body.size()));
        record(w, v2 ? 0x8E : 0x9B, p.bytes);
        w.bytes.insert(w.bytes.end(), body.begin(), body.end());
    }

    // Each item is written as a type tag followed by its data. Strings use 0, null 2, undefined 3,
    // and booleans 5 plus a byte. rN uses 4. cN uses 8 with one byte, or 9 with two bytes when N
    // is 256 or more. f: floats use 1, and other numbers use 7 or 6.
    static void pushItem(Writer& p, const std::string& t)
    {
        if (isString(t)) {
            p.u8(0);
            p.str(t.substr(1));
        } else if (t == "null") {
            p.u8(2);
        } else if (t == "undefined") {
            p.u8(3);
        } else if (t == "true" || t == "false") {
            p.u8(5);
            p.u8(t == "true");
        } else if (t.size() > 1 && (t[0] == 'r' || t[0] == 'c') && std::isdigit(static_cast<unsigned char>(t[1]))) {
            unsigned n = static_cast<unsigned>(std::stoul(t.substr(1)));
            if (t[0] == 'r') {
                p.u8(4);
                p.u8(n);
            } else if (n < 256) {
                p.u8(8);
                p.u8(n);
            } else {
                p.u8(9);
                p.u16(n);
            }
        } else if (t.rfind("f:", 0) == 0) {
            p.u8(1);
            float f = std::stof(t.substr(2));
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            p.u32(bits);
        } else {
            double d = std::stod(t);
            // Only a whole int32 written without a dot or e, and not -0, becomes tag 7 with four
            // bytes: 5 does, while 5.0 and 1e3 become tag 6 doubles, written high half first.
            if (d == static_cast<double>(static_cast<std::int32_t>(d)) && t.find('.') == std::string::npos &&
                t.find('e') == std::string::npos && t != "-0") {
                p.u8(7);
                p.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(d)));
            } else {
                p.u8(6);
                std::uint64_t bits;
                std::memcpy(&bits, &d, 8);
                p.u32(static_cast<std::uint32_t>(bits >> 32));
                p.u32(static_cast<std::uint32_t>(bits));
            }
        }
    }

    static void record(Writer& w, unsigned code, const std::vector<std::uint8_t>& payload)
    {
        w.u8(code);
        w.u16(static_cast<unsigned>(payload.size()));
        w.bytes.insert(w.bytes.end(), payload.begin(), payload.end());
    }

    static unsigned opcode(const std::string& name)
    {
        // All 256 codes are searched by the names opcodeInfo gives, so action names in the source
        // must match those names exactly.
        for (unsigned c = 0; c < 256; ++c) {
            const auto* info = player::avm1::opcodeInfo(static_cast<std::uint8_t>(c));
            if (info && name == info->name) return c;
        }
        throw std::runtime_error("unknown action " + name);
    }

    std::vector<Line> lines_;
};

}  // namespace

std::vector<std::uint8_t> assemble(const std::string& source)
{
    return Assembler(source).run();
}

}  // namespace avm1test
