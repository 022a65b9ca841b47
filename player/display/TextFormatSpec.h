#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace player::display {

// The character and paragraph settings of a run of text, as the TextFormat
// object names them. An empty member means "not set" in a format a script
// hands over, and "mixed" in one read back from a range.
struct TextFormatSpec {
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<std::uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> url;
    std::optional<std::string> target;
    // Paragraph settings: they apply to whole paragraphs.
    std::optional<std::string> align;  // "left", "center", "right", "justify"
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> indent;
    std::optional<double> leading;
    std::optional<double> blockIndent;
    std::optional<bool> bullet;
    std::optional<std::vector<double>> tabStops;
    // Character settings again.
    std::optional<bool> kerning;
    std::optional<double> letterSpacing;

    bool operator==(const TextFormatSpec&) const = default;

    // What a new field starts with: every member set.
    static TextFormatSpec defaults();
    // Takes over every member `other` sets.
    void apply(const TextFormatSpec& other);
    // Keeps the members both agree on and clears the rest.
    void intersect(const TextFormatSpec& other);
    // Whether `other` sets a paragraph member.
    static bool hasParagraphSettings(const TextFormatSpec& other);
    // Only the paragraph members of this format / only the character ones.
    TextFormatSpec paragraphPart() const;
    TextFormatSpec characterPart() const;
};

}  // namespace player::display
