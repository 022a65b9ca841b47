#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Number <-> text conversions the way the old player did them.
namespace player::avm1::text {

// 15 significant digits, exponent form below 1e-5 and from 1e15 on
// ("1e+21", "0.0000345", "3.45e-6"), "NaN", "Infinity", "-Infinity", "0" for -0.
std::string numberToString(double value);
// Digits of value in radix 2..36 for integral values (Number.toString(radix)).
std::string numberToRadix(double value, int radix);

// Implicit conversion of text to a number (ToNumber). Accepts leading
// whitespace (not trailing), a sign, decimal, exponent and (from version 6) "0x" hexadecimal
// forms; "Infinity" is not read.
// Version 4 reads only the leading decimal number of a text, and text without one as 0.
double stringToNumber(std::string_view text, int swfVersion);

double parseFloat(std::string_view text);
// radix 0 means "not given": a leading "0x" selects 16, a text of octal
// digits behind a 0 selects 8.
double parseInt(std::string_view text, int radix);

// ECMA ToInt32 / ToUint32 on an already converted number.
std::int32_t toInt32(double value);
std::uint32_t toUint32(double value);

}  // namespace player::avm1::text
