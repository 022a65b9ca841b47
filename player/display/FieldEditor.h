#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "player/display/TextFieldState.h"

namespace player::display {

// Editing keys a user presses in an input text field.
enum class TextControl { Backspace, Delete, Enter, MoveLeft, MoveRight, MoveLeftLine, MoveRightLine, SelectAll, Paste };

// What typing does to a field's text: characters replace the selection
// where the field's restrict pattern and maximum length allow them, and
// the editing keys move the caret or delete. Each call answers whether the
// text changed.
class FieldEditor {
public:
    explicit FieldEditor(TextFieldState& field) : f_(field) {}

    bool type(std::u32string_view typed);
    bool control(TextControl key, std::u32string_view clipboard);

    // Whether `c` may be typed under `restrict` (the field's pattern, e.g.
    // "a-z^q"); a character refused in one letter case is tried in the
    // other, and the accepted form is returned.
    static std::optional<char32_t> admit(std::u32string_view restrict, char32_t c);

private:
    // The selection as a [begin, end) range within the text.
    std::size_t begin() const;
    std::size_t end() const;
    void collapse(std::size_t at);
    bool replaceSelection(std::u32string_view with);

    TextFieldState& f_;
};

}  // namespace player::display
