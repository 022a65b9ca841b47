/*
 * Lays text out in two stages. First the text is split into paragraphs: at CR, LF or CR LF in
 * multiline fields, while single-line fields drop the breaks. Then each paragraph is measured with
 * the caller's advance function and wrapped into spans when word wrap and multiline are both on.
 * Each span becomes a TextLine placed by indent and alignment, one line height below the last.
 * Scrolling then shifts all lines together. decodeUtf8 and encodeUtf8 convert between the field's
 * UTF-8 and the code points the layout works on.
 */
#include "player/render/TextLayout.h"

#include <algorithm>

#include "player/avm1/Utf8.h"

namespace player::render {

namespace {

bool isBreak(char32_t c) { return c == U'\n' || c == U'\r'; }

// Splits one paragraph into lines no wider than `width` (the first one
// `firstWidth`), breaking after spaces where possible.
std::vector<std::pair<std::size_t, std::size_t>> wrap(const std::vector<double>& advances,
                                                      std::u32string_view text, double firstWidth,
                                                      double width)
{
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const double limit = lines.empty() ? firstWidth : width;
        double used = 0.0;
        std::size_t end = start;
        std::size_t lastSpace = std::u32string_view::npos;
        // A line's first character is always taken, even when it alone is wider than the limit, so
        // the loop always advances and an overlong word is broken inside.
        while (end < text.size() && (end == start || used + advances[end] <= limit)) {
            if (text[end] == U' ')
                lastSpace = end;
            used += advances[end];
            ++end;
        }
        // Stopping inside a word with a space seen after the line's start cuts back to just after
        // that space: "ab cd" with room for four unit-wide characters stops at "ab c", then cuts
        // to "ab ". When the next character is a space, the break already falls between words.
        if (end < text.size() && text[end] != U' ' && lastSpace != std::u32string_view::npos &&
            lastSpace > start)
            end = lastSpace + 1;  // the space stays at the end of its line
        lines.emplace_back(start, end);
        start = end;
        // Spaces where a line broke do not start the next one.
        while (start < text.size() && text[start] == U' ')
            ++start;
    }
    // An empty paragraph still yields one empty line, so a blank line between two hard breaks
    // takes up its height.
    if (lines.empty())
        lines.emplace_back(0, 0);
    return lines;
}

}  // namespace

std::vector<TextLine> TextLayout::layout(std::u32string_view text, const TextFrame& frame,
                                         const FontMetrics& metrics, const Advance& advance)
{
    const double left = frame.bounds.xMin + kGutter + frame.leftMargin;
    const double right = frame.bounds.xMax - kGutter - frame.rightMargin;
    // Too narrow a field gives width 0, and wrap then fits one character per line unless advances
    // are zero.
    const double width = std::max(0.0, right - left);
    const double lineHeight = metrics.ascent + metrics.descent + frame.leading;

    // Paragraphs: by hard breaks in multiline fields, the whole text else.
    std::vector<std::u32string> paragraphs;
    // In multiline fields, starts[p] is where paragraph p begins in the text passed in, so
    // TextLine::start indexes that text even though the breaks are removed.
    std::vector<std::size_t> starts{0};
    if (frame.multiline) {
        std::u32string current;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!isBreak(text[i])) {
                current += text[i];
                continue;
            }
            if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
                ++i;  // CR LF is one break
            paragraphs.push_back(std::move(current));
            current.clear();
            // For CR LF, i already points at the LF, so the next paragraph starts after both.
            starts.push_back(i + 1);
        }
        paragraphs.push_back(std::move(current));
    } else {
        std::u32string one;
        for (char32_t c : text)
            if (!isBreak(c))
                one += c;
        paragraphs.push_back(std::move(one));
    }

    std::vector<TextLine> lines;
    double baseline = frame.bounds.yMin + kGutter + metrics.ascent;
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        const std::u32string& paragraph = paragraphs[p];
        std::vector<double> advances(paragraph.size());
        for (std::size_t i = 0; i < paragraph.size(); ++i)
            advances[i] = advance(paragraph[i]);
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        // Only the paragraph's first line is shortened by the indent.
        if (frame.wordWrap && frame.multiline)
            spans = wrap(advances, paragraph, width - frame.indent, width);
        else
            spans.emplace_back(0, paragraph.size());
        for (std::size_t n = 0; n < spans.size(); ++n) {
            auto [from, to] = spans[n];
            TextLine line;
            line.text = paragraph.substr(from, to - from);
            line.start = starts[p] + from;
            line.advances.assign(advances.begin() + static_cast<std::ptrdiff_t>(from),
                                 advances.begin() + static_cast<std::ptrdiff_t>(to));
            // Trailing spaces take no room when the line is aligned.
            std::size_t visible = line.text.size();
            while (visible > 0 && line.text[visible - 1] == U' ')
                --visible;
            for (std::size_t i = 0; i < visible; ++i)
                line.width += line.advances[i];
            // Alignment shares out the room left after the visible width. E.g. right 1000, start
            // 100, width 300: room is 600, so centred text starts at 400 and right-aligned text at
            // 700.
            const double start = left + (n == 0 ? frame.indent : 0.0);
            const double room = right - start - line.width;
            switch (frame.align) {
            // A line wider than the field gives negative room, which moves right and centred lines
            // to the left of start.
            case swf::TextAlign::Right: line.x = start + room; break;
            case swf::TextAlign::Center: line.x = start + room / 2.0; break;
            default: line.x = start; break;
            }
            line.baseline = baseline;
            baseline += lineHeight;
            lines.push_back(std::move(line));
        }
    }
    // Every line is lifted by the distance from the first baseline to the baseline of line
    // `scroll`. A scroll at or past the line count causes no vertical shift.
    const double up = frame.scroll < lines.size() ? lines[frame.scroll].baseline - lines.front().baseline : 0.0;
    if (up != 0.0 || frame.hscroll != 0.0)
        for (TextLine& line : lines) {
            line.baseline -= up;
            line.x -= frame.hscroll;
        }
    return lines;
}

std::u32string TextLayout::decodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte sets how many continuation bytes follow: F0–F7 three, E0–EF two, C2–DF
        // one, below 80 none. Bytes 80–C1 and F8–FF are marked -1, invalid as leads.
        int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
        if (lead >= 0xF8 || (lead >= 0x80 && lead < 0xC2))
            extra = -1;
        char32_t code = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : lead & 0x1Fu;
        // The whole sequence must lie within the input: i + extra < size means its last
        // continuation byte exists.
        bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (next & 0x3Fu);
        }
        if (extra == 0) {
            out += static_cast<char32_t>(lead);
            ++i;
        } else if (valid) {
            out += code;
            i += static_cast<std::size_t>(extra) + 1;
        } else {
            // An invalid lead, a missing continuation byte or a truncated sequence emits the lead
            // byte's value alone. Decoding resumes at the next byte, which is read as a fresh
            // lead.
            out += static_cast<char32_t>(lead);
            ++i;
        }
    }
    return out;
}

std::string TextLayout::encodeUtf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text)
        avm1::utf8::append(out, static_cast<std::uint32_t>(c));
    return out;
}

}  // namespace player::render
