#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/display/TextFormatSpec.h"

namespace player::display {

// A stretch of text in one format; a field's runs cover its text exactly.
struct TextRun {
    std::size_t length = 0;
    TextFormatSpec format;
};

// What a text field holds beyond its definition once it is on the stage:
// its formatted text and the settings scripts read and change. Positions
// count characters (code points); "\r" ends a paragraph.
class TextFieldState {
public:
    std::u32string text;
    std::vector<TextRun> runs;
    // The format text typed or set as a whole gets.
    TextFormatSpec newFormat = TextFormatSpec::defaults();

    bool html = false;
    bool multiline = false;
    bool wordWrap = false;
    bool password = false;
    bool selectable = true;
    bool border = false;
    bool background = false;
    bool embedFonts = false;
    bool condenseWhite = false;
    bool mouseWheelEnabled = true;
    bool input = false;
    std::uint32_t borderColor = 0x000000;
    std::uint32_t backgroundColor = 0xFFFFFF;
    std::string autoSize = "none";  // "none", "left", "center", "right"
    std::optional<std::string> restrict;
    std::optional<double> maxChars;
    std::string antiAliasType = "normal";
    std::string gridFitType = "pixel";
    double sharpness = 0;
    double thickness = 0;
    std::string variable;  // the bound variable's path, empty for none
    // What a read-only variable kept when the field's own text was set: the
    // field keeps its text until the variable says something else.
    std::optional<std::string> refusedBy;
    std::optional<double> tabIndex;
    // The selection as Selection and replaceSel see it; none until set.
    bool hasSelection = false;
    std::size_t selectionBegin = 0;
    std::size_t selectionEnd = 0;
    std::size_t caret = 0;
    int scroll = 1;
    int hscroll = 0;

    // Replaces [begin, end) (clamped) with `with` in `format`.
    void replace(std::size_t begin, std::size_t end, std::u32string_view with, TextFormatSpec format);
    // The whole text anew, in newFormat.
    void setText(std::u32string_view with) { replace(0, text.size(), with, newFormat); }
    void setRuns(std::u32string with, std::vector<TextRun> formatted);
    // Sets what `format` sets on [begin, end); paragraph settings reach
    // the whole paragraphs the range touches.
    void applyFormat(std::size_t begin, std::size_t end, const TextFormatSpec& format);
    // The settings [begin, end) shares; members differing are unset. An
    // empty range reads the character before it.
    TextFormatSpec formatOf(std::size_t begin, std::size_t end) const;
    // The format of the character at `index` (the new-text format past the end).
    const TextFormatSpec& formatAt(std::size_t index) const;

    std::string utf8() const;
    // UTF-8 to characters; a broken byte stands for itself.
    static std::u32string decode(std::string_view utf8);
    // Paragraph bounds around `index`: [start, end) without the "\r".
    std::size_t paragraphStart(std::size_t index) const;
    std::size_t paragraphEnd(std::size_t index) const;

private:
    void merge();
    void clampSelection();
};

}  // namespace player::display
