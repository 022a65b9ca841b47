#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/swf/CharacterTypes.h"
#include "player/swf/Types.h"

namespace player::render {

// Where a text field's lines go, in twips of the field's own space. The
// same layout serves embedded fonts (advances from the font) and system
// fonts (advances measured by the backend).
struct TextFrame {
    swf::Rect bounds;  // the field's rectangle
    double leftMargin = 0.0;
    double rightMargin = 0.0;
    double indent = 0.0;   // first line of each paragraph
    double leading = 0.0;  // extra space between lines
    swf::TextAlign align = swf::TextAlign::Left;
    bool wordWrap = false;
    bool multiline = true;
    // Scrolled fields: the lines above `scroll` go out of sight upwards and
    // every line moves `hscroll` twips to the left.
    std::size_t scroll = 0;
    double hscroll = 0.0;
};

struct FontMetrics {
    double ascent = 0.0;
    double descent = 0.0;
};

struct TextLine {
    std::u32string text;
    double x = 0.0;         // where the first character starts
    double baseline = 0.0;  // y of the baseline
    double width = 0.0;     // sum of the advances
    std::vector<double> advances;
    std::size_t start = 0;  // index in the laid out text of its first character
};

// Breaks text into lines and places them: a two-pixel gutter inside the
// bounds, then the margins; the first baseline one ascent below the top;
// lines one ascent + descent + leading apart. Hard breaks ("\n", "\r")
// start a new paragraph in multiline fields; single-line fields show
// their text on one line. With word wrap, a line breaks at the last space
// that fits, or inside a word longer than the whole line.
class TextLayout {
public:
    using Advance = std::function<double(char32_t)>;

    static std::vector<TextLine> layout(std::u32string_view text, const TextFrame& frame,
                                        const FontMetrics& metrics, const Advance& advance);

    // UTF-8 to code points; malformed bytes stand for themselves (as in
    // Latin-1) rather than being dropped.
    static std::u32string decodeUtf8(std::string_view text);
    static std::string encodeUtf8(std::u32string_view text);

    // The padding between a field's bounds and its text, in twips.
    static constexpr double kGutter = 40.0;
};

}  // namespace player::render
