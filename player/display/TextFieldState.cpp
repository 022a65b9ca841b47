#include "player/display/TextFieldState.h"

#include <algorithm>

#include "player/avm1/Utf8.h"

namespace player::display {

namespace {

// Splits runs so that one starts at `at`; returns the index of that run.
std::size_t splitAt(std::vector<TextRun>& runs, std::size_t at)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (pos == at)
            return i;
        if (at < pos + runs[i].length) {
            TextRun tail{pos + runs[i].length - at, runs[i].format};
            runs[i].length = at - pos;
            runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
            return i + 1;
        }
        pos += runs[i].length;
    }
    return runs.size();
}

}  // namespace

void TextFieldState::merge()
{
    std::vector<TextRun> out;
    for (auto& run : runs) {
        if (run.length == 0)
            continue;
        if (!out.empty() && out.back().format == run.format)
            out.back().length += run.length;
        else
            out.push_back(std::move(run));
    }
    runs = std::move(out);
}

void TextFieldState::replace(std::size_t begin, std::size_t end, std::u32string_view with,
                             TextFormatSpec format)
{
    // By value: callers pass a run's own format, which splitting moves.
    end = std::min(end, text.size());
    begin = std::min(begin, end);
    std::size_t first = splitAt(runs, begin);
    std::size_t last = splitAt(runs, end);
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(first), runs.begin() + static_cast<std::ptrdiff_t>(last));
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(first), TextRun{with.size(), format});
    text.replace(begin, end - begin, with);
    merge();
    clampSelection();
}

void TextFieldState::clampSelection()
{
    // A selection past the end of shorter text ends with it.
    selectionBegin = std::min(selectionBegin, text.size());
    selectionEnd = std::min(selectionEnd, text.size());
    caret = std::min(caret, text.size());
}

void TextFieldState::setRuns(std::u32string with, std::vector<TextRun> formatted)
{
    text = std::move(with);
    runs = std::move(formatted);
    // Never trust the lengths to add up: the last run takes up the rest.
    std::size_t total = 0;
    for (auto& run : runs) {
        run.length = std::min(run.length, text.size() - total);
        total += run.length;
    }
    if (total < text.size())
        runs.push_back(TextRun{text.size() - total, runs.empty() ? newFormat : runs.back().format});
    merge();
    clampSelection();
}

std::size_t TextFieldState::paragraphStart(std::size_t index) const
{
    index = std::min(index, text.size());
    while (index > 0 && text[index - 1] != U'\r')
        --index;
    return index;
}

std::size_t TextFieldState::paragraphEnd(std::size_t index) const
{
    while (index < text.size() && text[index] != U'\r')
        ++index;
    return std::min(index, text.size());
}

void TextFieldState::applyFormat(std::size_t begin, std::size_t end, const TextFormatSpec& format)
{
    end = std::min(end, text.size());
    begin = std::min(begin, end);
    auto applyRange = [&](std::size_t from, std::size_t to, const TextFormatSpec& part) {
        if (from >= to)
            return;
        std::size_t first = splitAt(runs, from);
        std::size_t last = splitAt(runs, to);
        for (std::size_t i = first; i < last; ++i)
            runs[i].format.apply(part);
    };
    applyRange(begin, end, format.characterPart());
    if (TextFormatSpec::hasParagraphSettings(format) && begin < end)
        applyRange(paragraphStart(begin), std::min(text.size(), paragraphEnd(end - 1) + 1), format.paragraphPart());
    merge();
}

const TextFormatSpec& TextFieldState::formatAt(std::size_t index) const
{
    std::size_t pos = 0;
    for (const auto& run : runs) {
        if (index < pos + run.length)
            return run.format;
        pos += run.length;
    }
    return newFormat;
}

TextFormatSpec TextFieldState::formatOf(std::size_t begin, std::size_t end) const
{
    end = std::min(end, text.size());
    begin = std::min(begin, end);
    if (begin == end)
        return begin > 0 ? formatAt(begin - 1) : formatAt(0);
    std::optional<TextFormatSpec> common;
    std::size_t pos = 0;
    for (const auto& run : runs) {
        std::size_t runEnd = pos + run.length;
        if (runEnd > begin && pos < end) {
            if (!common)
                common = run.format;
            else
                common->intersect(run.format);
        }
        pos = runEnd;
    }
    return common.value_or(newFormat);
}

std::string TextFieldState::utf8() const
{
    std::string out;
    for (char32_t c : text)
        avm1::utf8::append(out, c);
    return out;
}

std::u32string TextFieldState::decode(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (b >= 0xF8)
            extra = 0;
        char32_t code = extra == 0 ? b : static_cast<char32_t>(b & (0x3F >> extra));
        bool ok = extra > 0 && i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                code = (code << 6) | (c & 0x3F);
        }
        if (extra > 0 && !ok) {
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace player::display
