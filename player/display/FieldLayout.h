#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "player/display/TextFieldState.h"

namespace player::swf {
struct DefineFont;
}

namespace player::display {

// One line of a field's text as scripts measure it, in twips.
struct FieldLine {
    std::size_t begin = 0;  // first character
    std::size_t end = 0;    // one past the last, the breaking space included
    double width = 0.0;     // what textWidth counts of it
    double ascent = 0.0;
    double descent = 0.0;
    double leading = 0.0;
};

// The lines of a field drawn with embedded outlines, measured the way the
// metrics scripts read (textWidth, textHeight, autoSize) come out: every
// advance, ascent and descent cut to whole twips at the text's size, the
// letter spacing after every character, the leading of the last of several
// lines left out of the height. Word wrap breaks after the last space that
// fits, inside a word only when it fills a line alone.
class FieldLayout {
public:
    // The embedded font a run's format draws with, or null.
    using FontFor = std::function<const swf::DefineFont*(const TextFormatSpec&)>;

    // Whose advances: the embedded outlines, cut to twips, or the system
    // face's, on whole pixels.
    enum class Glyphs { Embedded, System };

    // `width`: the field's width in twips.
    static std::vector<FieldLine> layout(const TextFieldState& field, double width, const FontFor& fontFor,
                                         Glyphs glyphs = Glyphs::Embedded);
    // The character boundary nearest to a point, in twips from the top-left
    // corner of the field's bounds, with the field scrolled as it is now:
    // where a click puts the caret.
    static std::size_t indexAt(const TextFieldState& field, const std::vector<FieldLine>& lines, double width,
                               const FontFor& fontFor, Glyphs glyphs, double x, double y);
    // The widest line and the height of all, in twips.
    static double textWidth(const std::vector<FieldLine>& lines);
    static double textHeight(const std::vector<FieldLine>& lines);

    // The padding between a field's bounds and its text, in twips.
    static constexpr double kGutter = 40.0;
    // A bulleted paragraph's text starts this far in, the bullet in front;
    // what a script measures of its lines leaves the room out.
    static constexpr double kBulletIndent = 720.0;
};

}  // namespace player::display
