#include "player/display/FieldLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "player/display/DeviceFontMetrics.h"
#include "player/swf/CharacterTypes.h"

namespace player::display {

namespace {

constexpr double kTwips = 20.0;
// Where a system advance's fraction starts to round up to the next pixel.
constexpr double kHintBias = 0.42;

bool isBreak(char32_t c) { return c == U'\r' || c == U'\n'; }

// A character's room and height at its format's size, in whole twips.
struct Metrics {
    double advance = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
};

class Measurer {
public:
    Measurer(const FieldLayout::FontFor& fontFor, FieldLayout::Glyphs glyphs) : fontFor_(fontFor), glyphs_(glyphs) {}

    Metrics of(const TextFormatSpec& format, char32_t c)
    {
        const double size = std::max(0.0, format.size.value_or(12.0)) * kTwips;
        const double spacing = format.letterSpacing.value_or(0.0) * kTwips;
        const swf::DefineFont* font = format.font ? fontFor_(format) : nullptr;
        if (glyphs_ == FieldLayout::Glyphs::System)
            return ofSystem(font, size, spacing, c);
        Metrics m;
        if (font == nullptr) {
            // No outlines to measure: the usual proportions of a face.
            m.advance = std::floor(size * 0.5) + spacing;
            m.ascent = std::floor(size * 0.8);
            m.descent = std::floor(size * 0.2);
            return m;
        }
        // Outlines sit on a 1024-unit em square, 20 times finer in version 3.
        const double scale = size / (font->version == 3 ? 1024.0 * kTwips : 1024.0);
        if (c != 0) {
            auto& index = indexOf(*font);
            auto it = index.find(c);
            if (it != index.end() && it->second < font->advances.size())
                m.advance = std::floor(font->advances[it->second] * scale);
        }
        m.advance += spacing;
        m.ascent = font->hasLayout ? std::floor(font->ascent * scale) : std::floor(size * 0.8);
        m.descent = font->hasLayout ? std::floor(font->descent * scale) : std::floor(size * 0.2);
        return m;
    }

private:
    // System text is hinted: every advance lands on a whole pixel. A movie's
    // own outlines of the face, where it has them, say the proportions.
    Metrics ofSystem(const swf::DefineFont* font, double size, double spacing, char32_t c)
    {
        const double fontEm = font == nullptr ? 0.0 : (font->version == 3 ? 1024.0 * kTwips : 1024.0);
        const double scale = size / DeviceFontMetrics::kEm;
        Metrics m;
        if (c != 0) {
            std::optional<double> units;
            if (font != nullptr) {
                auto& index = indexOf(*font);
                auto it = index.find(c);
                if (it != index.end() && it->second < font->advances.size())
                    units = font->advances[it->second] * DeviceFontMetrics::kEm / fontEm;
            }
            if (!units)
                units = DeviceFontMetrics::advance(c);
            // Hinting pulls an advance to the nearer pixel, and one just past the
            // half down as well.
            const double pixels = units ? std::floor(*units * scale / kTwips + kHintBias) : std::floor(size * 0.5 / kTwips);
            m.advance = pixels * kTwips;
        }
        m.advance += spacing;
        const bool own = font != nullptr && font->hasLayout;
        m.ascent = std::floor(own ? font->ascent * size / fontEm : DeviceFontMetrics::kAscent * scale);
        m.descent = std::floor(own ? font->descent * size / fontEm : DeviceFontMetrics::kDescent * scale);
        return m;
    }

    const std::unordered_map<char32_t, std::size_t>& indexOf(const swf::DefineFont& font)
    {
        auto& index = indexes_[&font];
        if (index.empty())
            for (std::size_t i = 0; i < font.codes.size(); ++i)
                index.emplace(font.codes[i], i);
        return index;
    }

    const FieldLayout::FontFor& fontFor_;
    FieldLayout::Glyphs glyphs_;
    std::unordered_map<const swf::DefineFont*, std::unordered_map<char32_t, std::size_t>> indexes_;
};

// A tab runs to the next of its paragraph's stops; past the last one it
// takes no room.
double tabAdvance(const TextFormatSpec& paragraph, double x)
{
    if (!paragraph.tabStops)
        return 0.0;
    for (double stop : *paragraph.tabStops)
        if (stop * kTwips > x)
            return stop * kTwips - x;
    return 0.0;
}

}  // namespace

std::vector<FieldLine> FieldLayout::layout(const TextFieldState& field, double width, const FontFor& fontFor,
                                           Glyphs glyphs)
{
    const std::u32string& text = field.text;
    Measurer measurer(fontFor, glyphs);
    std::vector<Metrics> metrics(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        metrics[i] = measurer.of(field.formatAt(i), isBreak(text[i]) ? 0 : text[i]);
    const bool wrap = field.wordWrap && field.multiline;

    std::vector<FieldLine> lines;
    std::size_t paragraphStart = 0;
    auto advanceAt = [&](std::size_t i, const TextFormatSpec& paragraph, double x) {
        return text[i] == U'\t' ? tabAdvance(paragraph, x) : metrics[i].advance;
    };
    auto addLine = [&](std::size_t begin, std::size_t end, const TextFormatSpec& paragraph) {
        FieldLine line;
        line.begin = begin;
        line.end = end;
        line.leading = paragraph.leading.value_or(0.0) * kTwips;
        std::size_t visible = end;
        if (paragraph.align.value_or("left") != "left")
            while (visible > begin && text[visible - 1] == U' ')
                --visible;
        for (std::size_t i = begin; i < end; ++i) {
            if (isBreak(text[i]))
                continue;
            if (i < visible)
                line.width += advanceAt(i, paragraph, line.width);
            line.ascent = std::max(line.ascent, metrics[i].ascent);
            line.descent = std::max(line.descent, metrics[i].descent);
        }
        if (begin == end) {
            // An empty line is as tall as the text it would hold.
            Metrics m = measurer.of(field.formatAt(begin), 0);
            line.ascent = m.ascent;
            line.descent = m.descent;
        } else if (paragraph.bullet.value_or(false) && begin == paragraphStart) {
            // The bullet is set in the field's own format, however small the
            // text beside it.
            Metrics m = measurer.of(field.newFormat, 0);
            line.ascent = std::max(line.ascent, m.ascent);
            line.descent = std::max(line.descent, m.descent);
        }
        lines.push_back(line);
    };

    std::size_t start = 0;
    while (true) {
        paragraphStart = start;
        std::size_t end = start;
        while (end < text.size() && !(field.multiline && isBreak(text[end])))
            ++end;
        const TextFormatSpec& paragraph = field.formatAt(start);
        const double sides = (paragraph.leftMargin.value_or(0.0) + paragraph.rightMargin.value_or(0.0) +
                              paragraph.blockIndent.value_or(0.0)) * kTwips +
                             (paragraph.bullet.value_or(false) ? kBulletIndent : 0.0);
        const double room = width - 2 * kGutter - sides;
        std::size_t from = start;
        bool first = true;
        do {
            if (!wrap) {
                addLine(from, end, paragraph);
                break;
            }
            const double limit = room - (first ? paragraph.indent.value_or(0.0) * kTwips : 0.0);
            double used = 0.0;
            std::size_t to = from;
            std::size_t lastSpace = from;  // past the last space seen; `from` for none
            while (to < end) {
                if (text[to] == U' ') {
                    lastSpace = to + 1;
                } else if (to > from && used + advanceAt(to, paragraph, used) > limit) {
                    break;
                }
                used += advanceAt(to, paragraph, used);
                ++to;
            }
            if (to < end && lastSpace > from)
                to = lastSpace;
            // The spaces where a line breaks stay on it.
            while (to < end && text[to] == U' ')
                ++to;
            addLine(from, to, paragraph);
            from = to;
            first = false;
        } while (from < end);
        if (end >= text.size())
            break;
        start = end + 1;
        // A list's closing break leaves no bullet on an empty line below.
        if (start == text.size() && paragraph.bullet.value_or(false))
            break;
    }
    return lines;
}

std::size_t FieldLayout::indexAt(const TextFieldState& field, const std::vector<FieldLine>& lines, double width,
                                 const FontFor& fontFor, Glyphs glyphs, double x, double y)
{
    if (lines.empty())
        return 0;
    // The line: the one whose band holds y, counting from the first shown.
    std::size_t n = static_cast<std::size_t>(std::clamp(field.scroll, 1, static_cast<int>(lines.size())) - 1);
    double bottom = kGutter;
    for (; n + 1 < lines.size(); ++n) {
        bottom += lines[n].ascent + lines[n].descent + lines[n].leading;
        if (y < bottom)
            break;
    }
    const FieldLine& line = lines[n];
    const TextFormatSpec& paragraph = field.formatAt(line.begin);
    const bool firstOfParagraph = line.begin == 0 || isBreak(field.text[line.begin - 1]);
    const double left = (paragraph.leftMargin.value_or(0.0) + paragraph.blockIndent.value_or(0.0) +
                         (firstOfParagraph ? paragraph.indent.value_or(0.0) : 0.0)) * kTwips +
                        (paragraph.bullet.value_or(false) ? kBulletIndent : 0.0);
    const double room = width - 2 * kGutter - left - paragraph.rightMargin.value_or(0.0) * kTwips;
    double pos = kGutter + left - field.hscroll * kTwips;
    const std::string align = paragraph.align.value_or("left");
    if (align == "right")
        pos += std::max(0.0, room - line.width);
    else if (align == "center")
        pos += std::max(0.0, room - line.width) / 2.0;
    // Within it, the boundary nearest x: past a character's middle is after it.
    Measurer measurer(fontFor, glyphs);
    double used = 0.0;
    for (std::size_t i = line.begin; i < line.end && i < field.text.size(); ++i) {
        if (isBreak(field.text[i]))
            return i;
        const double advance = field.text[i] == U'\t'
                                   ? tabAdvance(paragraph, used)
                                   : measurer.of(field.formatAt(i), field.text[i]).advance;
        if (x < pos + used + advance / 2.0)
            return i;
        used += advance;
    }
    return std::min(line.end, field.text.size());
}

double FieldLayout::textWidth(const std::vector<FieldLine>& lines)
{
    double widest = 0.0;
    for (const FieldLine& line : lines)
        widest = std::max(widest, line.width);
    return widest;
}

double FieldLayout::textHeight(const std::vector<FieldLine>& lines)
{
    double height = 0.0;
    for (const FieldLine& line : lines)
        height += line.ascent + line.descent + line.leading;
    // Below the last of several lines there is no gap to the next.
    if (lines.size() > 1)
        height -= lines.back().leading;
    return height;
}

}  // namespace player::display
