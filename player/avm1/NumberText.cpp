#include "player/avm1/NumberText.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace player::avm1::text {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Length of the longest prefix of s that is a decimal literal
// (digits, optional fraction, optional exponent); 0 when there is none.
std::size_t decimalPrefix(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
        if (expDigits > 0) i = j;
    }
    return i;
}

double parseDecimal(std::string_view s)
{
    std::string copy(s);
    return std::strtod(copy.c_str(), nullptr);
}

// The 15 significant digits of a positive finite value, correctly rounded,
// into digits; answers the decimal exponent of the first one.
int significantDigits(double magnitude, std::string& digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", magnitude);
    const char* e = std::strchr(buf, 'e');
    digits.clear();
    for (const char* c = buf; c != e; ++c)
        if (*c != '.') digits += *c;
    return std::atoi(e + 1);
}

// 10^-k as the nearest double (0 once it underflows), read from text so the
// constant does not depend on the accuracy of pow().
double negativePowerOfTen(int k)
{
    static const auto table = [] {
        std::array<double, 330> t{};
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = std::strtod(("1e-" + std::to_string(i)).c_str(), nullptr);
        return t;
    }();
    return k >= 0 && static_cast<std::size_t>(k) < table.size() ? table[static_cast<std::size_t>(k)] : 0.0;
}

// Rounding the last digit up can name a number beyond the largest double
// ("1.79769313486232e+308" for the largest value itself); the player kept the
// text readable as a finite number by cutting the digits off instead.
void keepWithinRange(double magnitude, int exponent, std::string& digits)
{
    std::string text = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
    if (std::isfinite(std::strtod(text.c_str(), nullptr))) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.20e", magnitude);
    std::string all;
    for (const char* c = buf; *c != 'e' && *c != '\0'; ++c)
        if (*c != '.') all += *c;
    digits = all.substr(0, 15);
}

}  // namespace

std::string numberToString(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0) return "0";
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    std::string digits;
    int exponent = significantDigits(magnitude, digits);
    const bool exponentForm = exponent < -5 || exponent >= 15;
    if (exponentForm) {
        // The exponent form came from a mantissa scaled into [1, 10) with a
        // power of ten of its own (always the negative power: multiplied for
        // large numbers, divided by for small ones), and that scaling
        // rounds, so the 15th digit can differ from the exact decimal.
        const double power = negativePowerOfTen(exponent < 0 ? -exponent : exponent);
        if (power > 0) {
            double mantissa = exponent > 0 ? magnitude * power : magnitude / power;
            if (std::isfinite(mantissa) && mantissa > 0) exponent += significantDigits(mantissa, digits);
        }
    }
    if (exponentForm && exponent >= 300) keepWithinRange(magnitude, exponent, digits);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponentForm) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        auto intLen = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intLen) {
            out += digits + std::string(intLen - digits.size(), '0');
        } else {
            out += digits.substr(0, intLen) + "." + digits.substr(intLen);
        }
    } else {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return out;
}

std::string numberToRadix(double value, int radix)
{
    if (radix == 10 || radix < 2 || radix > 36) return numberToString(value);
    if (std::isnan(value)) {
        // The player turned NaN into the lowest 32-bit integer, whose
        // negation overflows: every remainder comes out negative and writes
        // the character that far below '0'.
        std::int32_t n = std::numeric_limits<std::int32_t>::min();
        std::string out;
        while (n != 0) {
            out.insert(out.begin(), static_cast<char>('0' + n % radix));
            n /= radix;
        }
        return "-" + out;
    }
    if (!std::isfinite(value)) return numberToString(value);
    double n = std::trunc(value);
    bool negative = n < 0;
    n = std::fabs(n);
    std::string out;
    if (n == 0) out = "0";
    while (n >= 1 && out.size() < 1100) {
        int d = static_cast<int>(std::fmod(n, radix));
        out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[d]);
        n = std::floor(n / radix);
    }
    return negative ? "-" + out : out;
}

double stringToNumber(std::string_view s, int swfVersion)
{
    if (swfVersion < 5) {
        // Version 4 read the leading decimal number and ignored the rest
        // ("150a" is 150, "0x96" is 0); text without one is 0.
        std::size_t b = 0;
        while (b < s.size() && isSpace(s[b])) ++b;
        s = s.substr(b);
        std::size_t n = decimalPrefix(s);
        return n == 0 ? 0.0 : parseDecimal(s.substr(0, n));
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Leading white space is skipped; trailing white space makes the text no number.
    std::size_t b = 0;
    while (b < s.size() && isSpace(s[b])) ++b;
    s = s.substr(b);
    if (s.empty()) return nan;
    bool negative = false;
    std::string_view body = s;
    if (body.size() > 1 && (body[0] == '-' || body[0] == '+') && body[1] == '0') {
        negative = body[0] == '-';
        body = body.substr(1);
    }
    // Hexadecimal ("0x1F") and octal ("017") integers keep their low 32 bits
    // as a signed number, the way the player read them.
    auto wrapped = [&](std::uint32_t bits) {
        double r = static_cast<double>(static_cast<std::int32_t>(bits));
        return negative ? -r : r;
    };
    // Hexadecimal only counts right at the start of the text: no white space
    // or sign before the prefix.
    if (swfVersion >= 6 && b == 0 && body.data() == s.data() && body.size() > 2 && body[0] == '0' &&
        (body[1] == 'x' || body[1] == 'X')) {
        // The sign may also follow the prefix ("0x-10" is -16, "0x+10" 16).
        std::string_view digits = body.substr(2);
        if (digits.size() > 1 && (digits[0] == '-' || digits[0] == '+')) {
            if (digits[0] == '-') negative = !negative;
            digits = digits.substr(1);
        }
        std::uint32_t bits = 0;
        for (char c : digits) {
            int d = digitValue(c);
            if (d >= 16) return nan;
            bits = bits * 16u + static_cast<std::uint32_t>(d);
        }
        return wrapped(bits);
    }
    // Octal from version 6 on, and only when the text starts right at the
    // digits (" 010" is ten).
    if (swfVersion >= 6 && b == 0 && body.size() > 1 && body[0] == '0' && body.find_first_not_of("01234567") == std::string_view::npos) {
        std::uint32_t bits = 0;
        for (char c : body.substr(1)) bits = bits * 8u + static_cast<std::uint32_t>(c - '0');
        return wrapped(bits);
    }
    std::size_t n = decimalPrefix(s);
    // An exponent mark with no digits at the very end ("2e", "-56e+") is
    // ignored rather than refused.
    if (n > 0 && n < s.size() && (s[n] == 'e' || s[n] == 'E')) {
        std::size_t rest = s.size() - n;
        if (rest == 1 || (rest == 2 && (s[n + 1] == '+' || s[n + 1] == '-'))) return parseDecimal(s.substr(0, n));
    }
    // "Infinity" is no number to the reader either.
    if (n != s.size()) return nan;
    return parseDecimal(s);
}

double parseFloat(std::string_view s)
{
    // The player's own reader: digits accumulate one by one (so results can
    // differ from the nearest double in the last bit), a second point is
    // skipped and ends any hope of an exponent, and the exponent wraps at 32 bits.
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    auto isDigit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    double r = 0;
    std::size_t digits = 0;
    for (; isDigit(i); ++i, ++digits) r = r * 10 + (s[i] - '0');
    bool secondPoint = false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        double scale = 0.1;
        for (; i < s.size(); ++i) {
            if (s[i] == '.') {
                secondPoint = true;
                continue;
            }
            if (!isDigit(i)) break;
            r += (s[i] - '0') * scale;
            scale /= 10;
            ++digits;
        }
    }
    if (digits == 0) return std::numeric_limits<double>::quiet_NaN();
    if (!secondPoint && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool negExp = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negExp = s[j++] == '-';
        std::uint32_t exponent = 0;
        bool any = false;
        for (; isDigit(j); ++j, any = true) exponent = exponent * 10u + static_cast<std::uint32_t>(s[j] - '0');
        if (any) {
            auto e = static_cast<double>(static_cast<std::int32_t>(exponent));
            r *= std::pow(10.0, negExp ? -e : e);
        }
    }
    return negative ? -r : r;
}

double parseInt(std::string_view s, int radix)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto isX = [&](std::size_t i) { return i < s.size() && (s[i] == 'x' || s[i] == 'X'); };
    auto isSign = [&](std::size_t i) { return i < s.size() && (s[i] == '+' || s[i] == '-'); };
    std::size_t i = 0;
    // The player looked for "0x" at the very start, also behind a sign, and
    // then skipped two characters: "-0x100" in radix 36 reads "x100" and
    // loses its sign, and " 0x10" has no prefix at all.
    if (s.size() >= 2 && s[0] == '0' && isX(1)) {
        i = 2;
        if (radix == 0) radix = 16;
    } else if (s.size() >= 3 && isSign(0) && s[1] == '0' && isX(2)) {
        i = 2;
        if (radix == 0) radix = 16;
    } else if (radix == 0) {
        // Octal only when the whole text is a (signed) 0 and octal digits.
        std::size_t j = isSign(0) ? 1 : 0;
        bool octal = j < s.size() && s[j] == '0' && s.find_first_not_of("01234567", j) == std::string_view::npos;
        radix = octal ? 8 : 10;
    }
    if (radix < 2 || radix > 36) return nan;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (isSign(i)) negative = s[i++] == '-';
    double r = 0;
    std::size_t digits = 0;
    for (; i < s.size(); ++i) {
        int d = digitValue(s[i]);
        if (d >= radix) break;
        r = r * radix + d;
        ++digits;
    }
    if (digits == 0) return nan;
    return negative ? -r : r;
}

std::int32_t toInt32(double value)
{
    return static_cast<std::int32_t>(toUint32(value));
}

std::uint32_t toUint32(double value)
{
    if (!std::isfinite(value)) return 0;
    double t = std::trunc(value);
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::uint32_t>(m);
}

}  // namespace player::avm1::text
