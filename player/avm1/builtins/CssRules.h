#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace player::avm1::css {

// One block of a style sheet: the selector it names and its declarations,
// property names already in script form ("font-style" is fontStyle).
struct Rule {
    std::string selector;
    std::vector<std::pair<std::string, std::string>> declarations;
};

// Reads style sheet text into rules, one per selector ("a, b { }" makes
// two). False, with out untouched, when a block is not closed or text
// stands outside any block: the player takes all of a sheet or nothing.
bool parse(std::string_view text, std::vector<Rule>& out);

// "font-style" as scripts name it: fontStyle.
std::string propertyName(std::string_view cssName);

}  // namespace player::avm1::css
