#include "player/display/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "player/avm1/Utf8.h"
#include "player/avm1/builtins/XmlText.h"

namespace player::display {

namespace {

// The digits after "#": blanks first are skipped, the first other
// character that is no hexadecimal digit ends them, and only the last six
// count. No digits at all: no colour, the one around stays.
std::optional<std::uint32_t> hexColor(std::string_view digits)
{
    std::size_t i = 0;
    while (i < digits.size() && std::isspace(static_cast<unsigned char>(digits[i])))
        ++i;
    std::uint32_t value = 0;
    bool any = false;
    for (; i < digits.size() && std::isxdigit(static_cast<unsigned char>(digits[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(digits[i])));
        value = ((value << 4) | static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10)) & 0xFFFFFF;
        any = true;
    }
    return any ? std::optional<std::uint32_t>(value) : std::nullopt;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    bool broken = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // names lower case
    const std::string* find(std::string_view key) const
    {
        for (const auto& [k, v] : attributes)
            if (k == key)
                return &v;
        return nullptr;
    }
};

// Reads a tag's inside ("font face='x' size=12"); quotes may be single,
// double or missing.
Tag readTag(std::string_view inside)
{
    Tag tag;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i])))
            ++i;
    };
    skip();
    if (i < inside.size() && inside[i] == '/') {
        tag.closing = true;
        ++i;
    }
    std::size_t start = i;
    while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i])) && inside[i] != '/')
        ++i;
    tag.name = lower(inside.substr(start, i - start));
    for (;;) {
        skip();
        if (i >= inside.size() || inside[i] == '/')
            break;
        start = i;
        while (i < inside.size() && inside[i] != '=' && !std::isspace(static_cast<unsigned char>(inside[i])))
            ++i;
        std::string key = lower(inside.substr(start, i - start));
        skip();
        std::string value;
        if (i < inside.size() && inside[i] == '=') {
            ++i;
            skip();
            if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
                char quote = inside[i++];
                start = i;
                while (i < inside.size() && inside[i] != quote)
                    ++i;
                value = std::string(inside.substr(start, i - start));
                if (i < inside.size())
                    ++i;
            } else {
                // A value without quotes spoils the tag and what follows it.
                tag.broken = true;
                return tag;
            }
        }
        if (key.empty())
            ++i;  // a stray '=' or quote
        else
            tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    return tag;
}

// "&amp;" and friends at s[i] (which is '&'); the character and the length
// read, or nothing when it is no entity this markup knows.
bool readEntity(std::string_view s, std::size_t i, char32_t& out, std::size_t& used)
{
    std::size_t semi = s.find(';', i);
    if (semi == std::string_view::npos || semi - i > 10)
        return false;
    std::string name = lower(s.substr(i + 1, semi - i - 1));
    static const std::pair<const char*, char32_t> kNamed[] = {
        {"lt", U'<'}, {"gt", U'>'}, {"amp", U'&'}, {"quot", U'"'}, {"apos", U'\''}, {"nbsp", 0xA0},
    };
    for (const auto& [n, c] : kNamed)
        if (name == n) {
            out = c;
            used = semi - i + 1;
            return true;
        }
    if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x';
        std::string digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8)
            return false;
        char* endp = nullptr;
        unsigned long v = std::strtoul(digits.c_str(), &endp, hex ? 16 : 10);
        if (*endp != '\0' || v > 0x10FFFF)
            return false;
        out = static_cast<char32_t>(v);
        used = semi - i + 1;
        return true;
    }
    return false;
}

double numberOr(const std::string& s, double fallback)
{
    char* endp = nullptr;
    double v = std::strtod(s.c_str(), &endp);
    return endp == s.c_str() || !std::isfinite(v) ? fallback : v;
}

std::vector<double> tabStopsOf(const std::string& s)
{
    std::vector<double> out;
    std::size_t i = 0;
    while (i < s.size() && out.size() < 1000) {
        std::size_t comma = s.find(',', i);
        std::string part = s.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
        out.push_back(numberOr(part, 0));
        if (comma == std::string::npos)
            break;
        i = comma + 1;
    }
    return out;
}

// Applies one opening tag to the format of the text inside it.
void openTag(const Tag& tag, TextFormatSpec& f)
{
    if (tag.name == "b")
        f.bold = true;
    else if (tag.name == "i")
        f.italic = true;
    else if (tag.name == "u")
        f.underline = true;
    else if (tag.name == "li")
        f.bullet = true;
    else if (tag.name == "p") {
        if (const auto* a = tag.find("align"))
            f.align = lower(*a);
    } else if (tag.name == "a") {
        if (const auto* a = tag.find("href"))
            f.url = *a;
        if (const auto* a = tag.find("target"))
            f.target = *a;
    } else if (tag.name == "font") {
        if (const auto* a = tag.find("face"))
            f.font = *a;
        if (const auto* a = tag.find("size")) {
            // "+2" and "-2" are relative to the size around.
            double v = numberOr(*a, f.size.value_or(12));
            if (!a->empty() && (a->front() == '+' || a->front() == '-'))
                v += f.size.value_or(12);
            f.size = v;
        }
        if (const auto* a = tag.find("color"); a && !a->empty() && (*a)[0] == '#')
            if (auto c = hexColor(std::string_view(*a).substr(1)))
                f.color = *c;
        if (const auto* a = tag.find("letterspacing"))
            f.letterSpacing = numberOr(*a, 0);
        if (const auto* a = tag.find("kerning"))
            f.kerning = numberOr(*a, 0) != 0;
    } else if (tag.name == "textformat") {
        static const std::pair<const char*, std::optional<double> TextFormatSpec::*> kNumbers[] = {
            {"leftmargin", &TextFormatSpec::leftMargin}, {"rightmargin", &TextFormatSpec::rightMargin},
            {"indent", &TextFormatSpec::indent},         {"blockindent", &TextFormatSpec::blockIndent},
            {"leading", &TextFormatSpec::leading},
        };
        for (const auto& [name, member] : kNumbers)
            if (const auto* a = tag.find(name))
                f.*member = numberOr(*a, 0);
        if (const auto* a = tag.find("tabstops"))
            f.tabStops = tabStopsOf(*a);
    }
}

std::string colorText(std::uint32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

// The FONT attributes of a format that differ from `base` (all when base is null).
std::string fontAttributes(const TextFormatSpec& f, const TextFormatSpec* base)
{
    std::string out;
    auto differs = [&](auto member) { return base == nullptr || f.*member != base->*member; };
    if (f.font && differs(&TextFormatSpec::font))
        out += " FACE=\"" + avm1::xml::escape(*f.font) + "\"";
    if (f.size && differs(&TextFormatSpec::size))
        out += " SIZE=\"" + HtmlText::number(*f.size) + "\"";
    if (f.color && differs(&TextFormatSpec::color))
        out += " COLOR=\"" + colorText(*f.color) + "\"";
    if (f.letterSpacing && differs(&TextFormatSpec::letterSpacing))
        out += " LETTERSPACING=\"" + HtmlText::number(*f.letterSpacing) + "\"";
    if (f.kerning && differs(&TextFormatSpec::kerning))
        out += std::string(" KERNING=\"") + (*f.kerning ? "1" : "0") + "\"";
    return out;
}

// The character settings FONT carries; styles and links are kept apart.
TextFormatSpec fontPart(const TextFormatSpec& f)
{
    TextFormatSpec out;
    out.font = f.font;
    out.size = f.size;
    out.color = f.color;
    out.letterSpacing = f.letterSpacing;
    out.kerning = f.kerning;
    return out;
}

// The link and style tags around a run: A, B, I, U, innermost last.
std::vector<std::pair<std::string, std::string>> styleTags(const TextFormatSpec& f)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (f.url && !f.url->empty())
        out.emplace_back("<A HREF=\"" + avm1::xml::escape(*f.url) + "\" TARGET=\"" + avm1::xml::escape(f.target.value_or("")) + "\">",
                         "</A>");
    if (f.bold.value_or(false))
        out.emplace_back("<B>", "</B>");
    if (f.italic.value_or(false))
        out.emplace_back("<I>", "</I>");
    if (f.underline.value_or(false))
        out.emplace_back("<U>", "</U>");
    return out;
}

}  // namespace

std::string HtmlText::number(double v)
{
    if (!std::isfinite(v))
        return v != v ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

HtmlText::Parsed HtmlText::parse(std::string_view html, const TextFormatSpec& base, bool condenseWhite,
                                 bool multiline)
{
    Parsed out;
    struct Open {
        std::string name;
        TextFormatSpec format;
        std::size_t textAt = 0;  // how much text there was when it opened
    };
    std::vector<Open> stack{{"", base, 0}};
    auto put = [&](char32_t c) {
        const TextFormatSpec& f = stack.back().format;
        out.text.push_back(c);
        if (!out.runs.empty() && out.runs.back().format == f)
            ++out.runs.back().length;
        else
            out.runs.push_back({1, f});
    };
    auto emit = put;
    constexpr std::size_t kMaxDepth = 256;
    std::size_t i = 0;
    // Condensing, text between two tags that is nothing but blanks goes.
    std::size_t nodeStart = 0;
    std::size_t nodeChecked = std::string_view::npos;
    bool nodeBlank = false;
    bool spaceInNode = false;  // the node's last character was a condensed blank
    while (i < html.size()) {
        char ch = html[i];
        if (ch == '<') {
            std::size_t close = html.find('>', i);
            if (close == std::string_view::npos)
                break;  // an unfinished tag ends the text
            Tag tag = readTag(html.substr(i + 1, close - i - 1));
            if (tag.broken)
                break;
            i = close + 1;
            nodeStart = i;
            spaceInNode = false;
            const bool paragraphTag = tag.name == "p" || tag.name == "li";
            if (tag.name == "br" || tag.name == "sbr") {
                if (!tag.closing && multiline)
                    emit(U'\r');
                continue;
            }
            if (tag.closing) {
                // The break that ends a paragraph carries the format of the
                // text just before it, not that of what encloses the paragraph.
                // An empty one breaks in its own settings (a bullet stays).
                std::optional<TextFormatSpec> last;
                if (paragraphTag && !out.runs.empty())
                    last = out.runs.back().format;
                for (std::size_t k = stack.size(); k-- > 1;)
                    if (stack[k].name == tag.name) {
                        if (paragraphTag && stack[k].textAt == out.text.size())
                            last = stack[k].format;
                        stack.resize(k);
                        break;
                    }
                if (paragraphTag && multiline) {
                    if (last) {
                        stack.push_back({"", *last});
                        emit(U'\r');
                        stack.pop_back();
                    } else {
                        emit(U'\r');
                    }
                }
                continue;
            }
            if (paragraphTag && multiline && !out.text.empty() && out.text.back() != U'\r')
                emit(U'\r');
            if (stack.size() >= kMaxDepth)
                continue;
            TextFormatSpec f = stack.back().format;
            openTag(tag, f);
            stack.push_back({tag.name, f, out.text.size()});
            continue;
        }
        if (condenseWhite && nodeChecked != nodeStart) {
            nodeChecked = nodeStart;
            const std::size_t end = std::min(html.find('<', nodeStart), html.size());
            nodeBlank = std::all_of(html.begin() + static_cast<std::ptrdiff_t>(nodeStart),
                                    html.begin() + static_cast<std::ptrdiff_t>(end),
                                    [](char b) { return isSpace(static_cast<unsigned char>(b)); });
        }
        char32_t c = 0;
        std::size_t used = 1;
        if (ch == '&' && readEntity(html, i, c, used)) {
            i += used;
        } else {
            // One UTF-8 character; a broken one is taken byte by byte.
            auto lead = static_cast<unsigned char>(ch);
            std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            c = lead;
            if (len > 1 && i + len <= html.size()) {
                std::u32string one = TextFieldState::decode(html.substr(i, len));
                if (one.size() == 1) {
                    c = one[0];
                    used = len;
                }
            }
            i += used;
        }
        if (condenseWhite && isSpace(c)) {
            // Each node condenses on its own: blanks at the end of one and
            // the start of the next stay two spaces.
            if (nodeBlank || spaceInNode)
                continue;
            c = U' ';
            spaceInNode = true;
        } else {
            spaceInNode = false;
        }
        if (c == U'\n')
            c = U'\r';
        emit(c);
    }
    // A paragraph is in the settings of its first character.
    TextFieldState field;
    field.setRuns(std::move(out.text), std::move(out.runs));
    for (std::size_t start = 0; start < field.text.size(); start = field.paragraphEnd(start) + 1)
        field.applyFormat(start, start + 1, field.formatAt(start).paragraphPart());
    out.text = std::move(field.text);
    out.runs = std::move(field.runs);
    return out;
}

std::string HtmlText::print(const TextFieldState& field)
{
    std::string out;
    const std::u32string& text = field.text;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = field.paragraphEnd(start);
        const TextFormatSpec& para = start < text.size() ? field.formatAt(start)
                                     : start > 0          ? field.formatAt(start - 1)
                                                          : field.newFormat;
        std::string formatAttrs;
        auto numberAttr = [&](const char* name, const std::optional<double>& v) {
            if (v && *v != 0)
                formatAttrs += std::string(" ") + name + "=\"" + number(*v) + "\"";
        };
        numberAttr("LEFTMARGIN", para.leftMargin);
        numberAttr("RIGHTMARGIN", para.rightMargin);
        numberAttr("INDENT", para.indent);
        numberAttr("BLOCKINDENT", para.blockIndent);
        numberAttr("LEADING", para.leading);
        if (para.tabStops && !para.tabStops->empty()) {
            std::string stops;
            for (double t : *para.tabStops)
                stops += (stops.empty() ? "" : ",") + number(t);
            formatAttrs += " TABSTOPS=\"" + stops + "\"";
        }
        if (!formatAttrs.empty())
            out += "<TEXTFORMAT" + formatAttrs + ">";
        bool bullet = para.bullet.value_or(false);
        if (bullet)
            out += "<LI>";
        else {
            std::string align = para.align.value_or("left");
            for (char& c : align)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            out += "<P ALIGN=\"" + align + "\">";
        }
        // The paragraph opens a FONT in its first character's settings;
        // later runs nest a FONT of what differs, and a run back in an
        // outer FONT's settings closes the ones opened since. Styles and
        // links sit innermost, closed whenever they or the FONT change.
        std::vector<TextFormatSpec> fonts{fontPart(para)};
        out += "<FONT" + fontAttributes(para, nullptr) + ">";
        std::vector<std::pair<std::string, std::string>> styles;
        auto closeStyles = [&] {
            for (auto it = styles.rbegin(); it != styles.rend(); ++it)
                out += it->second;
            styles.clear();
        };
        auto openStyles = [&](const TextFormatSpec& f) {
            styles = styleTags(f);
            for (const auto& tag : styles)
                out += tag.first;
        };
        openStyles(para);
        std::size_t pos = 0;
        for (const auto& run : field.runs) {
            std::size_t from = std::max(pos, start), to = std::min(pos + run.length, end);
            pos += run.length;
            if (from >= to)
                continue;
            TextFormatSpec want = fontPart(run.format);
            if (!(fonts.back() == want)) {
                closeStyles();
                std::size_t keep = fonts.size();
                for (std::size_t k = fonts.size(); k-- > 0;)
                    if (fonts[k] == want) {
                        keep = k + 1;
                        break;
                    }
                if (keep < fonts.size()) {
                    for (; fonts.size() > keep; fonts.pop_back())
                        out += "</FONT>";
                } else {
                    out += "<FONT" + fontAttributes(want, &fonts.back()) + ">";
                    fonts.push_back(want);
                }
            }
            if (styleTags(run.format) != styles) {
                closeStyles();
                openStyles(run.format);
            }
            std::string chunk;
            for (std::size_t k = from; k < to; ++k)
                avm1::utf8::append(chunk, text[k]);
            out += avm1::xml::escape(chunk);
        }
        closeStyles();
        for (; !fonts.empty(); fonts.pop_back())
            out += "</FONT>";
        out += bullet ? "</LI>" : "</P>";
        if (!formatAttrs.empty())
            out += "</TEXTFORMAT>";
        start = end + 1;
    }
    return out;
}

}  // namespace player::display
