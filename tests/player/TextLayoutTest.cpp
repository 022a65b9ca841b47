// Line breaking and placement of field text, with fixed advances so the
// positions are exact.
#include <gtest/gtest.h>

#include "player/render/TextLayout.h"

using player::render::FontMetrics;
using player::render::TextFrame;
using player::render::TextLayout;
using player::render::TextLine;
using player::swf::TextAlign;

namespace {

// Every character 100 twips wide; ascent 160, descent 40.
const FontMetrics kMetrics{160.0, 40.0};
double fixedAdvance(char32_t) { return 100.0; }

// A field 1080 twips wide: 1000 for text inside the two 40-twip gutters.
TextFrame frame(TextAlign align = TextAlign::Left, bool wrap = false, bool multiline = true)
{
    TextFrame f;
    f.bounds = {0, 1080, 0, 2000};
    f.align = align;
    f.wordWrap = wrap;
    f.multiline = multiline;
    return f;
}

std::vector<std::string> texts(const std::vector<TextLine>& lines)
{
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(TextLayout::encodeUtf8(line.text));
    return out;
}

}  // namespace

TEST(TextLayout, AlignmentPlacesTheLineInsideGutterAndMargins)
{
    struct Case {
        TextAlign align;
        double leftMargin;
        double rightMargin;
        double x;
    };
    // "abc" is 300 wide; the text area runs from 40 + left to 1040 - right.
    const Case cases[] = {
        {TextAlign::Left, 0, 0, 40},     {TextAlign::Right, 0, 0, 740},
        {TextAlign::Center, 0, 0, 390},  {TextAlign::Left, 100, 0, 140},
        {TextAlign::Right, 0, 200, 540}, {TextAlign::Center, 100, 100, 390},
    };
    for (const auto& c : cases) {
        TextFrame f = frame(c.align);
        f.leftMargin = c.leftMargin;
        f.rightMargin = c.rightMargin;
        auto lines = TextLayout::layout(U"abc", f, kMetrics, fixedAdvance);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_DOUBLE_EQ(lines[0].x, c.x) << static_cast<int>(c.align) << " " << c.leftMargin;
        EXPECT_DOUBLE_EQ(lines[0].baseline, 40 + 160);
        EXPECT_DOUBLE_EQ(lines[0].width, 300);
    }
}

TEST(TextLayout, WordWrapBreaksAtSpacesAndInsideLongWords)
{
    // Ten characters fit on a line.
    auto lines = TextLayout::layout(U"aaaa bbbb cccc", frame(TextAlign::Left, true), kMetrics, fixedAdvance);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"aaaa bbbb ", "cccc"}));
    // Trailing spaces do not count when aligning.
    EXPECT_DOUBLE_EQ(lines[0].width, 900);
    auto right = TextLayout::layout(U"aaaa bbbb cccc", frame(TextAlign::Right, true), kMetrics, fixedAdvance);
    EXPECT_DOUBLE_EQ(right[0].x, 140);
    // A word longer than the line is cut where it stops fitting.
    EXPECT_EQ(texts(TextLayout::layout(U"abcdefghijklmn xy", frame(TextAlign::Left, true), kMetrics, fixedAdvance)),
              (std::vector<std::string>{"abcdefghij", "klmn xy"}));
    // Without word wrap a long line stays whole.
    EXPECT_EQ(TextLayout::layout(U"aaaa bbbb cccc", frame(), kMetrics, fixedAdvance).size(), 1u);
}

TEST(TextLayout, BreaksLeadingAndIndentPlaceLines)
{
    TextFrame f = frame(TextAlign::Left, true);
    f.leading = 50;
    f.indent = 300;
    // Paragraphs by LF, CR and CR LF; the first line of each is indented
    // and so wraps sooner.
    auto lines = TextLayout::layout(U"one\rtwo\r\nthree four five\nsix", f, kMetrics, fixedAdvance);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"one", "two", "three ", "four five", "six"}));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_DOUBLE_EQ(lines[0].x, 340);
    EXPECT_DOUBLE_EQ(lines[3].x, 40);
    EXPECT_DOUBLE_EQ(lines[4].x, 340);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_DOUBLE_EQ(lines[i].baseline, 200 + 250.0 * static_cast<double>(i));
    // A single-line field shows everything on one line.
    EXPECT_EQ(texts(TextLayout::layout(U"one\ntwo", frame(TextAlign::Left, false, false), kMetrics, fixedAdvance)),
              (std::vector<std::string>{"onetwo"}));
}

TEST(TextLayout, LinesKnowWhereTheyStartAndScrollMovesThem)
{
    // Starts count into the text as given: CR LF is two characters, and
    // the space a line wrapped at stays on the line before.
    const std::u32string text = U"one\r\ntwo three four five six seven\nend";
    auto lines = TextLayout::layout(text, frame(TextAlign::Left, true), kMetrics, fixedAdvance);
    ASSERT_EQ(texts(lines), (std::vector<std::string>{"one", "two three ", "four five ", "six seven", "end"}));
    const std::size_t starts[] = {0, 5, 15, 25, 35};
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(text.substr(lines[i].start, lines[i].text.size()), lines[i].text) << i;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].start, starts[i]) << i;

    // Scrolled by two lines and 300 twips: the third line takes the
    // first's place and every line moves left.
    TextFrame scrolled = frame(TextAlign::Left, true);
    scrolled.scroll = 2;
    scrolled.hscroll = 300;
    auto moved = TextLayout::layout(text, scrolled, kMetrics, fixedAdvance);
    ASSERT_EQ(moved.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_DOUBLE_EQ(moved[i].baseline, lines[i].baseline - 400.0) << i;
        EXPECT_DOUBLE_EQ(moved[i].x, lines[i].x - 300.0) << i;
    }
    // Scrolling past the last line leaves the lines where they are.
    scrolled.scroll = 9;
    scrolled.hscroll = 0;
    EXPECT_DOUBLE_EQ(TextLayout::layout(text, scrolled, kMetrics, fixedAdvance)[0].baseline, lines[0].baseline);
}

TEST(TextLayout, Utf8DecodingKeepsMalformedBytes)
{
    EXPECT_EQ(TextLayout::decodeUtf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), U"a\u00e9\u20ac\U0001F600");
    // A lone continuation byte, a cut-off sequence: each byte stands alone.
    EXPECT_EQ(TextLayout::decodeUtf8("\x80z\xe2\x82"), (std::u32string{0x80, U'z', 0xE2, 0x82}));
    EXPECT_EQ(TextLayout::encodeUtf8(U"a\u00e9\u20ac\U0001F600"), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
}
