#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/avm1/NumberText.h"

using namespace player::avm1;

TEST(NumberText, NumberToStringUsesFifteenDigitsAndExponentForms)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1e+15"},
        {1e21, "1e+21"},
        {-2.2222222222222222e16, "-2.22222222222222e+16"},
        {0.0001, "0.0001"},
        {3.45e-5, "0.0000345"}, {3.45e-6, "3.45e-6"},
        {1.2345678901234567e-6, "1.23456789012346e-6"},
        {4.94065645841247e-324, "4.94065645841247e-324"},
        // The exponent form rounds a scaled mantissa, not the exact value:
        // these sit just below or above a half in the 16th digit.
        {1.234567891234565e-308, "1.23456789123457e-308"},
        {1.234567891234565e+308, "1.23456789123456e+308"},
        {-1.234567891234565e-6, "-1.23456789123457e-6"},
        {-1.244567891234565e-6, "-1.24456789123457e-6"},
        // Rounding up past the largest double cuts the digits off instead.
        {std::numeric_limits<double>::max(), "1.79769313486231e+308"},
        {-std::numeric_limits<double>::max(), "-1.79769313486231e+308"},
        // Plain decimals keep the exact rounding.
        {-0.001244567891234565, "-0.00124456789123456"},
        {0.001234567891234565, "0.00123456789123457"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::numberToString(c.value), c.text) << c.text;
}

// Other radixes work on integers; NaN becomes the lowest 32-bit one and its
// digits come out below '0'.
TEST(NumberText, NumberToRadixWritesNaNAsTheLowestInteger)
{
    const double nan = std::nan("");
    struct Case {
        double value;
        int radix;
        const char* text;
    } cases[] = {
        {4123, 2, "1000000011011"},
        {-255, 16, "-ff"},
        {nan, 2, "-/0000000000000000000000000000000"},
        {nan, 8, "-.0000000000"},
        {nan, 10, "NaN"},
        {nan, 37, "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::numberToRadix(c.value, c.radix), c.text) << c.radix;
}

TEST(NumberText, StringToNumberFollowsTheFileVersion)
{
    EXPECT_TRUE(std::isnan(text::stringToNumber("", 5)));
    EXPECT_EQ(text::stringToNumber("", 4), 0.0);
    EXPECT_EQ(text::stringToNumber(" \t\r12.5", 7), 12.5);
    // Trailing white space spoils the number; the word Infinity is none.
    EXPECT_TRUE(std::isnan(text::stringToNumber("12.5 ", 7)));
    EXPECT_TRUE(std::isnan(text::stringToNumber("\r12\r", 6)));
    EXPECT_TRUE(std::isnan(text::stringToNumber("-Infinity", 7)));
    EXPECT_TRUE(std::isnan(text::stringToNumber("Infinity", 6)));
    // Hexadecimal text is read from version 6 on.
    EXPECT_TRUE(std::isnan(text::stringToNumber("0x10", 5)));
    // Version 4 reads the leading decimal number and ignores the rest.
    struct Prefix {
        const char* text;
        double value;
    } v4[] = {{"150a", 150.0}, {"0x96", 0.0}, {"010", 10.0}, {" 12.34A", 12.34}, {"ABC", 0.0}, {"-3e2z", -300.0}};
    for (const Prefix& c : v4) EXPECT_EQ(text::stringToNumber(c.text, 4), c.value) << c.text;
    EXPECT_EQ(text::stringToNumber("0x1F", 7), 31.0);
    // Hexadecimal only right at the start: no sign or white space before it,
    // though a sign may follow the prefix.
    EXPECT_TRUE(std::isnan(text::stringToNumber("-0x10", 7)));
    EXPECT_TRUE(std::isnan(text::stringToNumber(" 0x10", 7)));
    EXPECT_EQ(text::stringToNumber("0x-10", 7), -16.0);
    EXPECT_EQ(text::stringToNumber("0X+10", 8), 16.0);
    // A bare exponent mark at the end is ignored; anything after it is not.
    EXPECT_EQ(text::stringToNumber("2e", 7), 2.0);
    EXPECT_EQ(text::stringToNumber("-56e+", 7), -56.0);
    EXPECT_TRUE(std::isnan(text::stringToNumber("-56eu", 7)));
    EXPECT_EQ(text::stringToNumber("1e3", 7), 1000.0);
    EXPECT_TRUE(std::isnan(text::stringToNumber("12abc", 7)));
    EXPECT_TRUE(std::isnan(text::stringToNumber("0x1G", 7)));
    // Hexadecimal and (from version 6) octal integers keep their low 32 bits, signed.
    struct Case {
        const char* text;
        int version;
        double value;
    } integers[] = {
        {"0x1999999981ffffff", 7, -2113929217.0}, {"037777777777", 6, -1.0}, {"-037777777777", 7, 1.0},
        {"+010", 6, 8.0},  {" 010", 6, 10.0},  {"010", 5, 10.0},  {"019", 6, 19.0},
    };
    for (const Case& c : integers) EXPECT_EQ(text::stringToNumber(c.text, c.version), c.value) << c.text;
}

TEST(NumberText, ParseIntAndParseFloatTakeTheLongestPrefix)
{
    struct Case {
        const char* text;
        int radix;
        double expected;  // NaN written as the nan flag
        bool nan;
    } ints[] = {
        {"42px", 0, 42, false},   {"  -17", 0, -17, false}, {"0x1f", 0, 31, false}, {"010", 0, 8, false},
        {"010", 10, 10, false},   {"ff", 16, 255, false},   {"z", 36, 35, false},   {"", 0, 0, true},
        {"hello", 0, 0, true},    {"12", 1, 0, true},
        // "0x" counts only at the very start (behind a sign too, which is then lost),
        // octal only when the whole text is octal digits.
        {"0x100", 36, 1296, false}, {" 0x100", 36, 1540944, false}, {"-0x100", 36, 1540944, false},
        {"-0x100", 0, 0, true},     {"0x-100", 0, -256, false},     {" 0x-100", 0, 0, false},
        {"-0100", 0, -64, false},   {"-0100z", 0, -100, false},     {"  077", 0, 77, false},
        {"077 ", 0, 77, false},     {"0x  ", 0, 0, true},
    };
    for (const auto& c : ints) {
        double r = text::parseInt(c.text, c.radix);
        if (c.nan)
            EXPECT_TRUE(std::isnan(r)) << c.text;
        else
            EXPECT_EQ(r, c.expected) << c.text << " radix " << c.radix;
    }
    EXPECT_EQ(text::parseFloat("3.5e2xyz"), 350.0);
    EXPECT_EQ(text::parseFloat("  .5"), 0.5);
    EXPECT_EQ(text::parseFloat("1e"), 1.0);
    // A second point is skipped and stops the exponent; the exponent wraps at 32 bits;
    // fraction digits accumulate one by one.
    EXPECT_EQ(text::numberToString(text::parseFloat("1.2345.678")), "1.2345678");
    EXPECT_EQ(text::numberToString(text::parseFloat("1.2345.6e50")), "1.23456");
    EXPECT_EQ(text::parseFloat("1e4294967297"), 10.0);
    EXPECT_EQ(text::parseFloat(".2E20E1"), 2e19);
    EXPECT_EQ(text::parseFloat(".1499999"), 0.14999990000000005);
    EXPECT_TRUE(std::isnan(text::parseFloat("e5")));
    EXPECT_TRUE(std::isnan(text::parseFloat("0x10")) == false);  // reads the leading 0
    EXPECT_EQ(text::parseFloat("0x10"), 0.0);
}

TEST(NumberText, ToInt32WrapsModulo2To32)
{
    EXPECT_EQ(text::toInt32(4294967295.0), -1);
    EXPECT_EQ(text::toInt32(2147483648.0), -2147483647 - 1);
    EXPECT_EQ(text::toInt32(-1.9), -1);
    EXPECT_EQ(text::toInt32(std::nan("")), 0);
    EXPECT_EQ(text::toUint32(-1.0), 4294967295u);
}
