/*
 * Validates swfplay's command-line values: a WxH size, a NAME=VALUE variable and a fixed-layout
 * date. number() parses a span that must be an int in full, and parseSize and isValidDate read
 * their fields with it.
 */
#include "tools/swfplay/PlayOptions.h"

#include <cctype>
#include <charconv>

namespace swfplay {

namespace {

std::optional<int> number(const std::string& text, std::size_t from, std::size_t to)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data() + from, text.data() + to, value);
    // Fails on an empty span, on characters left over, and on values outside int. For example,
    // "12a" fails and "-3" gives -3, which parseSize later rejects.
    if (error != std::errc{} || end != text.data() + to || from == to)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::pair<int, int>> parseSize(const std::string& text)
{
    // Splits at the first 'x': "640x480" gives (640, 480), while "640x" fails because the height
    // span is empty.
    auto x = text.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    auto w = number(text, 0, x);
    auto h = number(text, x + 1, text.size());
    if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384)
        return std::nullopt;
    return std::make_pair(*w, *h);
}

std::optional<std::pair<std::string, std::string>> parseVariable(const std::string& text)
{
    auto eq = text.find('=');
    // The value may be empty and may itself contain '=': "a=b=c" gives ("a", "b=c").
    if (eq == std::string::npos || eq == 0)
        return std::nullopt;
    return std::make_pair(text.substr(0, eq), text.substr(eq + 1));
}

bool isValidDate(const std::string& text)
{
    static const std::string pattern = "dddd-dd-ddTdd:dd:dd+dd:dd";
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char p = pattern[i];
        char c = text[i];
        // A 'd' needs a digit, the '+' slot takes '+' or '-', and every other character must match
        // exactly.
        if (p == 'd' ? !std::isdigit(static_cast<unsigned char>(c))
                     : (p == '+' ? (c != '+' && c != '-') : c != p))
            return false;
    }
    // Each field is two digits already checked above, so all of these parse and the dereferences
    // below are always set.
    auto month = number(text, 5, 7);
    auto day = number(text, 8, 10);
    auto hour = number(text, 11, 13);
    auto minute = number(text, 14, 16);
    auto second = number(text, 17, 19);
    auto offsetHour = number(text, 20, 22);
    auto offsetMinute = number(text, 23, 25);
    // The day may be up to 31 in any month and the second up to 60. The offset may be up to 14:59.
    return *month >= 1 && *month <= 12 && *day >= 1 && *day <= 31 && *hour <= 23 &&
           *minute <= 59 && *second <= 60 && *offsetHour <= 14 && *offsetMinute <= 59;
}

}  // namespace swfplay
