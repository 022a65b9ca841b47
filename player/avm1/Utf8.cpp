#include "player/avm1/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace player::avm1::utf8 {

namespace {
// Length in bytes of the sequence starting at s[i], 1 for broken input.
std::size_t sequenceLength(std::string_view s, std::size_t i)
{
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}
}  // namespace

std::size_t length(std::string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = sequenceLength(s, i);
        n += len == 4 ? 2 : 1;  // characters outside the BMP count as two units
        i += len;
    }
    return n;
}

std::size_t offsetOf(std::string_view s, std::size_t chars)
{
    std::size_t i = 0;
    while (chars > 0 && i < s.size()) {
        std::size_t len = sequenceLength(s, i);
        i += len;
        chars -= std::min<std::size_t>(chars, len == 4 ? 2 : 1);
    }
    return i;
}

namespace {
std::uint32_t decodeAt(std::string_view s, std::size_t i, std::size_t n)
{
    auto c = static_cast<unsigned char>(s[i]);
    if (n == 1) return c;
    std::uint32_t code = c & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return code;
}

// The two 16-bit halves of a character outside the basic plane.
std::uint32_t surrogate(std::uint32_t code, bool low)
{
    std::uint32_t v = code - 0x10000;
    return low ? 0xDC00 + (v & 0x3FF) : 0xD800 + (v >> 10);
}
}  // namespace

std::string substr(std::string_view s, std::size_t start, std::size_t count)
{
    // Works on 16-bit units: a range that cuts a character outside the basic
    // plane in two keeps the half it covers, as a lone surrogate.
    std::string out;
    std::size_t end = count > SIZE_MAX - start ? SIZE_MAX : start + count;
    std::size_t unit = 0;
    for (std::size_t i = 0; i < s.size() && unit < end;) {
        std::size_t len = sequenceLength(s, i);
        std::size_t units = len == 4 ? 2 : 1;
        if (unit >= start && unit + units <= end) {
            out.append(s.substr(i, len));
        } else if (len == 4) {
            std::uint32_t code = decodeAt(s, i, len);
            if (unit >= start) append(out, surrogate(code, false));
            else if (unit + 1 >= start && unit + 1 < end) append(out, surrogate(code, true));
        }
        unit += units;
        i += len;
    }
    return out;
}

std::uint32_t codeAt(std::string_view s, std::size_t index)
{
    std::size_t unit = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = sequenceLength(s, i);
        std::size_t units = len == 4 ? 2 : 1;
        if (index < unit + units) {
            std::uint32_t code = decodeAt(s, i, len);
            return len == 4 ? surrogate(code, index != unit) : code;
        }
        unit += units;
        i += len;
    }
    return 0;
}

std::string printable(std::string_view s)
{
    // A lone surrogate is no character: it shows as the replacement character.
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = sequenceLength(s, i);
        if (len == 3 && static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0)
            out += "\xEF\xBF\xBD";
        else
            out.append(s.substr(i, len));
        i += len;
    }
    return out;
}

std::string fromAnsi(std::string_view s)
{
    // The code page differs from Latin-1 only in 0x80-0x9F; its five unused
    // bytes there stay the control characters of that range.
    static constexpr std::uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            append(out, b < 0xA0 ? kHigh[b - 0x80] : b);
    }
    return out;
}

void append(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encode(std::uint32_t c)
{
    std::string out;
    append(out, c);
    return out;
}

namespace {
// The character at s[i] and its length in bytes; a high and a low half
// written one after the other make one character outside the basic plane.
std::uint32_t characterAt(std::string_view s, std::size_t i, std::size_t& len)
{
    len = sequenceLength(s, i);
    std::uint32_t code = decodeAt(s, i, len);
    if (code >= 0xD800 && code <= 0xDBFF && len == 3 && i + 3 < s.size() && sequenceLength(s, i + 3) == 3) {
        std::uint32_t low = decodeAt(s, i + 3, 3);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            len = 6;
            return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return code;
}
}  // namespace

bool less(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t la = 0, lb = 0;
        std::uint32_t ca = characterAt(a, i, la);
        std::uint32_t cb = characterAt(b, j, lb);
        if (ca != cb) return ca < cb;
        i += la;
        j += lb;
    }
    return i == a.size() && j < b.size();
}

}  // namespace player::avm1::utf8
