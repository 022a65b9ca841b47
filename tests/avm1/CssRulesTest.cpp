/*
 * Checks css::parse on style sheet text. Each parse is flattened to one string so a whole result
 * is compared at once. A failed parse must leave the caller's vector exactly as it was. A sheet
 * whose selector list would copy one block a huge number of times is refused.
 */
#include <gtest/gtest.h>

#include "player/avm1/builtins/CssRules.h"

using namespace player::avm1;

namespace {

// Rules flattened to "selector{name=value;...}" for comparison.
std::string flat(const std::vector<css::Rule>& rules)
{
    std::string out;
    for (const auto& r : rules) {
        out += r.selector + "{";
        // Declarations print in the order the vector holds them, so the expected strings pin that
        // order too, e.g. "color=red;fontSize=12px;".
        for (const auto& [n, v] : r.declarations) out += n + "=" + v + ";";
        out += "}";
    }
    return out;
}

TEST(CssRules, ReadsBlocksSelectorsAndDeclarations)
{
    struct Case {
        const char* text;
        const char* rules;
    } cases[] = {
        // The value keeps the blanks before the closing brace.
        {"a { color: blue }", "a{color=blue ;}"},
        {"a{color:red;font-size:12px}", "a{color=red;fontSize=12px;}"},
        {"h1, .note { text-align: left; }\n p {}", "h1{textAlign=left;}.note{textAlign=left;}p{}"},
        {"a { broken; margin-left : 2 }", "a{marginLeft=2 ;}"},
        {"  \n ", ""},
    };
    for (const auto& c : cases) {
        std::vector<css::Rule> rules;
        EXPECT_TRUE(css::parse(c.text, rules)) << c.text;
        // The expected strings show that hyphenated names come back camel-cased, so font-size
        // becomes fontSize. They also show that a declaration without a colon, such as "broken",
        // is dropped while the rest of its block is kept.
        EXPECT_EQ(flat(rules), c.rules) << c.text;
    }
}

TEST(CssRules, RefusesTextOutsideBlocksWithoutKeepingAnything)
{
    for (const char* text : {"a { color: green }\nc has no block.", "a { color: green", "plain text"}) {
        // The vector starts with one rule, so the check can tell that a refused parse neither
        // clears it nor appends to it.
        std::vector<css::Rule> rules{{"kept", {}}};
        EXPECT_FALSE(css::parse(text, rules)) << text;
        ASSERT_EQ(rules.size(), 1u) << text;
        EXPECT_EQ(rules[0].selector, "kept");
    }
}

TEST(CssRules, RefusesSheetsThatWouldGrowTooLarge)
{
    // Every selector copies the block: a hostile sheet must not multiply it.
    std::string text;
    // 100000 copies of "a," plus "b" make 100001 selectors sharing one block that holds a
    // 100-character value.
    for (int i = 0; i < 100000; ++i) text += "a,";
    text += "b { color: " + std::string(100, 'x') + " }";
    std::vector<css::Rule> rules;
    EXPECT_FALSE(css::parse(text, rules));
    EXPECT_TRUE(rules.empty());
}

}  // namespace
