#include "player/avm1/builtins/CssRules.h"

#include <cctype>

namespace player::avm1::css {

namespace {

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// "name: value; name: value": a value keeps the blanks before the next
// separator ("color: blue }" is "blue "), as the player stored it.
std::vector<std::pair<std::string, std::string>> declarationsOf(std::string_view body)
{
    std::vector<std::pair<std::string, std::string>> out;
    while (!body.empty()) {
        std::size_t end = body.find(';');
        std::string_view item = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = trimmed(item.substr(0, colon));
        if (name.empty()) continue;
        std::string_view value = item.substr(colon + 1);
        while (!value.empty() && isSpace(value.front())) value.remove_prefix(1);
        out.emplace_back(propertyName(name), std::string(value));
    }
    return out;
}

}  // namespace

std::string propertyName(std::string_view cssName)
{
    std::string out;
    bool upper = false;
    for (char c : cssName) {
        if (c == '-') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

bool parse(std::string_view text, std::vector<Rule>& out)
{
    // Many selectors share one block and each keeps a copy of it: a sheet
    // that would grow past this is refused rather than held.
    constexpr std::size_t kMaxStoredBytes = 8u << 20;
    std::size_t stored = 0;
    std::vector<Rule> rules;
    while (true) {
        // Only the blanks in front are looked at: trimming the end each
        // time round would rescan it once per block.
        std::size_t start = 0;
        while (start < text.size() && isSpace(text[start])) ++start;
        if (start == text.size()) break;
        std::size_t open = text.find('{');
        std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) return false;
        auto declarations = declarationsOf(text.substr(open + 1, close - open - 1));
        std::string_view selectors = text.substr(0, open);
        while (!selectors.empty()) {
            std::size_t comma = selectors.find(',');
            std::string_view one = trimmed(selectors.substr(0, comma));
            selectors = comma == std::string_view::npos ? std::string_view() : selectors.substr(comma + 1);
            if (one.empty()) continue;
            stored += one.size() + close - open;
            if (stored > kMaxStoredBytes) return false;
            rules.push_back(Rule{std::string(one), declarations});
        }
        text = text.substr(close + 1);
    }
    out = std::move(rules);
    return true;
}

}  // namespace player::avm1::css
