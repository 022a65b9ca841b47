#include "player/avm1/builtins/XmlText.h"

#include <cstdint>

#include "player/avm1/Utf8.h"

namespace player::avm1::xml {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool startsWith(std::string_view s, std::size_t at, std::string_view prefix)
{
    return s.substr(at, prefix.size()) == prefix;
}

// The code point of "#65" or "#x41", 0 when it is not a valid one.
std::uint32_t numericEntity(std::string_view body)
{
    if (body.size() < 2 || body[0] != '#') return 0;
    bool hex = body[1] == 'x' || body[1] == 'X';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return 0;
    std::uint32_t cp = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return 0;
        cp = cp * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
    }
    return cp > 0 && cp <= 0x10FFFF ? cp : 0;
}

}  // namespace

std::string escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view text)
{
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        std::size_t semi = text.find(';', i + 1);
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        std::string_view body = text.substr(i + 1, semi - i - 1);
        bool done = false;
        for (const auto& [name, c] : kNamed)
            if (body == name) {
                out += c;
                done = true;
            }
        if (!done) {
            if (std::uint32_t cp = numericEntity(body)) {
                utf8::append(out, cp);
                done = true;
            }
        }
        if (done) {
            i = semi;
        } else {
            out += '&';
        }
    }
    return out;
}

bool Parser::fail(int code)
{
    status_ = code;
    pos_ = text_.size();
    return false;
}

bool Parser::next(Event& out)
{
    for (;;) {
        out = Event{};
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] != '<') {
            std::size_t end = text_.find('<', pos_);
            if (end == std::string_view::npos) end = text_.size();
            out.kind = Event::Text;
            out.name = unescape(text_.substr(pos_, end - pos_));
            pos_ = end;
            return true;
        }
        // Markup that is not an element: the terminator and the status when it is missing.
        struct Special {
            std::string_view open, close;
            int status;
        };
        static constexpr Special kSpecials[] = {
            {"<?", "?>", -3}, {"<!--", "-->", -5}, {"<![CDATA[", "]]>", -2}, {"<!", ">", -4}};
        bool comment = false;
        for (const Special& s : kSpecials) {
            if (!startsWith(text_, pos_, s.open)) continue;
            std::size_t end = text_.find(s.close, pos_ + s.open.size());
            if (end == std::string_view::npos) return fail(s.status);
            std::size_t start = pos_;
            pos_ = end + s.close.size();
            if (s.status == -5) {  // comments are dropped
                comment = true;
                break;
            }
            if (s.status == -2) {
                out.kind = Event::Text;
                out.name = std::string(text_.substr(start + s.open.size(), end - start - s.open.size()));
            } else {
                out.kind = s.status == -3 ? Event::Declaration : Event::DocType;
                out.name = std::string(text_.substr(start, pos_ - start));
            }
            return true;
        }
        if (comment) continue;
        if (startsWith(text_, pos_, "</")) {
            std::size_t end = text_.find('>', pos_);
            if (end == std::string_view::npos) return fail(-6);
            std::string_view name = text_.substr(pos_ + 2, end - pos_ - 2);
            while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
            out.kind = Event::Close;
            out.name = std::string(name);
            pos_ = end + 1;
            return true;
        }
        return element(out);
    }
}

bool Parser::element(Event& out)
{
    std::size_t p = pos_ + 1;
    auto nameEnd = [&](std::size_t from) {
        while (from < text_.size() && !isSpace(text_[from]) && text_[from] != '>' && text_[from] != '/' &&
               text_[from] != '=')
            ++from;
        return from;
    };
    std::size_t e = nameEnd(p);
    if (e == p) return fail(-6);
    out.kind = Event::Open;
    out.name = std::string(text_.substr(p, e - p));
    p = e;
    for (;;) {
        while (p < text_.size() && isSpace(text_[p])) ++p;
        if (p >= text_.size()) return fail(-6);
        if (text_[p] == '>') {
            pos_ = p + 1;
            return true;
        }
        if (startsWith(text_, p, "/>")) {
            out.selfClosing = true;
            pos_ = p + 2;
            return true;
        }
        e = nameEnd(p);
        if (e == p) return fail(-6);
        std::string name(text_.substr(p, e - p));
        p = e;
        while (p < text_.size() && isSpace(text_[p])) ++p;
        if (p >= text_.size() || text_[p] != '=') return fail(-6);
        ++p;
        while (p < text_.size() && isSpace(text_[p])) ++p;
        if (p >= text_.size() || (text_[p] != '"' && text_[p] != '\'')) return fail(-6);
        char quote = text_[p];
        std::size_t close = text_.find(quote, p + 1);
        if (close == std::string_view::npos) return fail(-8);
        std::string value = unescape(text_.substr(p + 1, close - p - 1));
        p = close + 1;
        // A repeated attribute keeps its first value.
        bool seen = false;
        for (const auto& a : out.attributes) seen = seen || a.first == name;
        if (!seen) out.attributes.emplace_back(std::move(name), std::move(value));
    }
}

}  // namespace player::avm1::xml
