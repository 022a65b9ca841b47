#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "player/display/TextFieldState.h"

namespace player::display {

// The HTML subset text fields understand: p, br, b, i, u, font (face, size,
// color, letterSpacing, kerning), a (href, target), li, textformat
// (margins, indent, blockIndent, leading, tabStops) and the usual
// entities. Unknown tags are dropped, their text kept.
class HtmlText {
public:
    struct Parsed {
        std::u32string text;
        std::vector<TextRun> runs;
    };
    // Text starts in `base`; condenseWhite folds runs of white space into
    // one. Paragraph tags (p, li, br) break lines only in multiline fields.
    static Parsed parse(std::string_view html, const TextFormatSpec& base, bool condenseWhite, bool multiline);
    // The field's text as markup, one P (or LI) per paragraph in upper case;
    // a last "\r" opens no paragraph of its own.
    static std::string print(const TextFieldState& field);
    // A number as markup and TextFormat print it ("12", "1.5").
    static std::string number(double value);
};

}  // namespace player::display
