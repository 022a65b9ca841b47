#pragma once

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace player::avm1 {

// The level a name such as "_level2" stands for, or -1. "_flashN" is the
// older spelling of the same name and still answers.
inline int levelIndex(std::string_view name, bool caseSensitive = false)
{
    if (name.size() <= 6) return -1;
    std::string head(name.substr(0, 6));
    if (!caseSensitive)
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head != "_level" && head != "_flash") return -1;
    // atoi reads the leading digits only, as the old players did with "_level0abc".
    std::string digits(name.substr(6, 10));
    return std::atoi(digits.c_str());
}

// Where the digits of a level name end.
inline std::size_t levelNameEnd(std::string_view name)
{
    std::size_t i = 6;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    return i;
}

}  // namespace player::avm1
