#include "player/display/FieldEditor.h"

#include <algorithm>

namespace player::display {

namespace {

// Only the ASCII letters are tried in their other case.
char32_t otherCase(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return c - U'a' + U'A';
    if (c >= U'A' && c <= U'Z')
        return c - U'A' + U'a';
    return c;
}

// Reads the pattern left to right: characters and "x-y" ranges add to the
// allowed set, or after a "^" to the refused set; "\" takes the next
// character literally. A range with nothing before its dash starts at
// character 0, a dash at the end means nothing, a backwards range adds
// nothing beyond its first character. The last rule that matches decides.
bool matches(std::u32string_view pattern, char32_t c)
{
    bool allowing = true;
    bool sawAllowed = false;
    std::optional<bool> verdict;
    // The last plain character: a range may start at it (else at 0).
    char32_t low = 0;
    auto rule = [&](char32_t from, char32_t to) {
        if (allowing)
            sawAllowed = true;
        if (from <= c && c <= to)
            verdict = allowing;
    };
    std::size_t i = 0;
    while (i < pattern.size()) {
        char32_t ch = pattern[i++];
        if (ch == U'^') {
            allowing = !allowing;
            low = 0;
            continue;
        }
        if (ch == U'-') {
            while (i < pattern.size() && pattern[i] == U'-')
                ++i;
            // Even a dash that ends the pattern makes it a list of what
            // may be typed, if an empty one.
            if (allowing)
                sawAllowed = true;
            if (i >= pattern.size())
                break;
            char32_t high = pattern[i++];
            if (high == U'\\') {
                if (i >= pattern.size())
                    break;
                high = pattern[i++];
            }
            if (low <= high)
                rule(low, high);
            low = 0;
            continue;
        }
        if (ch == U'\\') {
            if (i >= pattern.size())
                break;
            ch = pattern[i++];
        }
        rule(ch, ch);
        low = ch;
    }
    if (verdict)
        return *verdict;
    // Only refusals: everything else may be typed.
    return !sawAllowed;
}

}  // namespace

std::optional<char32_t> FieldEditor::admit(std::u32string_view restrict, char32_t c)
{
    if (matches(restrict, c))
        return c;
    char32_t swapped = otherCase(c);
    if (swapped != c && matches(restrict, swapped))
        return swapped;
    return std::nullopt;
}

std::size_t FieldEditor::begin() const
{
    return std::min({f_.selectionBegin, f_.selectionEnd, f_.text.size()});
}

std::size_t FieldEditor::end() const
{
    return std::min(std::max(f_.selectionBegin, f_.selectionEnd), f_.text.size());
}

void FieldEditor::collapse(std::size_t at)
{
    f_.hasSelection = true;
    f_.selectionBegin = f_.selectionEnd = f_.caret = std::min(at, f_.text.size());
}

bool FieldEditor::replaceSelection(std::u32string_view with)
{
    std::size_t b = begin(), e = end();
    if (b == e && with.empty())
        return false;
    f_.replace(b, e, with, b < f_.text.size() ? f_.formatAt(b) : f_.newFormat);
    collapse(b + with.size());
    return true;
}

bool FieldEditor::type(std::u32string_view typed)
{
    std::u32string accepted;
    for (char32_t c : typed) {
        if (c == U'\n')
            c = U'\r';
        if (c == U'\r' && !f_.multiline)
            continue;
        if (f_.restrict && !f_.restrict->empty()) {
            auto pattern = TextFieldState::decode(*f_.restrict);
            auto admitted = admit(pattern, c);
            if (!admitted)
                continue;
            c = *admitted;
        }
        accepted += c;
    }
    if (f_.maxChars && *f_.maxChars > 0) {
        // Room left once the selection is gone.
        double kept = static_cast<double>(f_.text.size() - (end() - begin()));
        double room = std::max(0.0, *f_.maxChars - kept);
        if (static_cast<double>(accepted.size()) > room)
            accepted.resize(static_cast<std::size_t>(room));
    }
    if (accepted.empty())
        return false;
    return replaceSelection(accepted);
}

bool FieldEditor::control(TextControl key, std::u32string_view clipboard)
{
    std::size_t b = begin(), e = end();
    switch (key) {
    case TextControl::Backspace:
        if (b == e && b > 0)
            f_.selectionBegin = b - 1, f_.selectionEnd = e;
        return replaceSelection({});
    case TextControl::Delete:
        if (b == e && e < f_.text.size())
            f_.selectionBegin = b, f_.selectionEnd = e + 1;
        return replaceSelection({});
    case TextControl::Enter: return f_.multiline && type(U"\r");
    case TextControl::MoveLeft: collapse(b == e && b > 0 ? b - 1 : b); return false;
    case TextControl::MoveRight: collapse(b == e ? e + 1 : e); return false;
    case TextControl::MoveLeftLine: collapse(f_.paragraphStart(b)); return false;
    case TextControl::MoveRightLine: collapse(f_.paragraphEnd(e)); return false;
    case TextControl::SelectAll:
        f_.hasSelection = true;
        f_.selectionBegin = 0;
        f_.selectionEnd = f_.caret = f_.text.size();
        return false;
    case TextControl::Paste: return type(clipboard);
    }
    return false;
}

}  // namespace player::display
