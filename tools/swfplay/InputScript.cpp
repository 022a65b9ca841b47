/*
 * Parses a JSON input script into InputEvent values for headless replay. A small recursive-descent
 * JsonReader builds a Json tree. parseInputScript then walks the top-level array, maps each item's
 * "type" through a table and fills optional fields from pos, btn, lines, codepoint, text, code and
 * key. Items with an unknown type, and TextControl items without a known code, are dropped rather
 * than failing the script. Key names and typed characters become key codes through keyCodeOf and
 * keyCodeOfChar.
 */
#include "tools/swfplay/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace swfplay {

namespace {

// The limit on wheel lines in either direction, applied after truncating to a whole number.
constexpr double kMostWheelLines = 1000.0;

// Just enough JSON for input scripts: objects, arrays, strings, numbers.
struct Json {
    // There is no Bool kind: true and false are stored as Number 1 and 0. Fields that a kind does
    // not use keep their defaults, such as number 0 for a string.
    enum class Kind { Null, Number, String, Array, Object } kind = Kind::Null;
    double number = 0.0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    // A linear search in which the first match wins when a key is repeated; a missing key gives
    // nullptr.
    const Json* member(const std::string& name) const
    {
        for (const auto& [key, value] : members)
            if (key == name)
                return &value;
        return nullptr;
    }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    // Succeeds only when one value spans the whole text, apart from surrounding whitespace. Errors
    // report pos_, which is where parsing stopped.
    bool read(Json& out, std::string& error)
    {
        if (!value(out, 0)) {
            error = "malformed JSON near offset " + std::to_string(pos_);
            return false;
        }
        skipSpace();
        if (pos_ != text_.size()) {
            error = "text after the JSON value at offset " + std::to_string(pos_);
            return false;
        }
        return true;
    }

private:
    void skipSpace()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    // Skips whitespace before testing the character; on a mismatch, only that whitespace is
    // consumed.
    bool eat(char c)
    {
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool value(Json& out, int depth)
    {
        // Nesting deeper than 64 levels fails, which bounds the recursion.
        if (depth > 64)
            return false;
        skipSpace();
        if (pos_ >= text_.size())
            return false;
        char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            out.kind = Json::Kind::Object;
            if (eat('}'))
                return true;
            do {
                std::string key;
                Json item;
                skipSpace();
                // skipSpace is needed here because string() expects pos_ to be exactly on the
                // opening quote.
                if (!string(key) || !eat(':') || !value(item, depth + 1))
                    return false;
                out.members.emplace_back(std::move(key), std::move(item));
            } while (eat(','));
            return eat('}');
        }
        if (c == '[') {
            ++pos_;
            out.kind = Json::Kind::Array;
            if (eat(']'))
                return true;
            do {
                Json item;
                if (!value(item, depth + 1))
                    return false;
                out.items.push_back(std::move(item));
            } while (eat(','));
            // The same holds for arrays: in [1,] the value after the comma starts with ']', which
            // neither a literal nor strtod accepts.
            return eat(']');
        }
        if (c == '"') {
            out.kind = Json::Kind::String;
            return string(out.text);
        }
        // Literal words match by prefix, so "nullx" reads null and leaves "x" for the caller to
        // reject.
        for (const char* word : {"null", "true", "false"}) {
            std::string w(word);
            if (text_.compare(pos_, w.size(), w) == 0) {
                pos_ += w.size();
                out.kind = w == "null" ? Json::Kind::Null : Json::Kind::Number;
                out.number = w == "true" ? 1.0 : 0.0;
                return true;
            }
        }
        // Numbers are whatever strtod reads at this point. The c_str() terminator stops it at the
        // end of the text.
        const char* begin = text_.c_str() + pos_;
        char* end = nullptr;
        out.number = std::strtod(begin, &end);
        if (end == begin)
            return false;
        out.kind = Json::Kind::Number;
        pos_ += static_cast<std::size_t>(end - begin);
        return true;
    }
    bool string(std::string& out)
    {
        if (pos_ >= text_.size() || text_[pos_] != '"')
            return false;
        ++pos_;
        while (pos_ < text_.size()) {
            // Bytes other than backslash and quote are copied as they are, so UTF-8 text passes
            // through unchanged.
            char c = text_[pos_++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size())
                return false;
            char e = text_[pos_++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (pos_ + 4 > text_.size())
                    return false;
                unsigned long code = std::strtoul(text_.substr(pos_, 4).c_str(), nullptr, 16);
                pos_ += 4;
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default: out += e;
            }
        }
        // Running out of text before the closing quote fails.
        return false;
    }

    const std::string& text_;
    std::size_t pos_ = 0;
};

// Key codes scripts see (Key.getCode) for named keys.
int keyCodeOf(const std::string& name)
{
    // Left and right variants share the code of the generic name, for example 16 for every Shift.
    // Names not in the table give 0.
    static const std::map<std::string, int> kCodes = {
        {"Backspace", 8},   {"Tab", 9},         {"Enter", 13},      {"LeftShift", 16},  {"RightShift", 16},
        {"Shift", 16},      {"LeftControl", 17}, {"RightControl", 17}, {"Control", 17}, {"LeftAlt", 18},
        {"Alt", 18},        {"Pause", 19},      {"CapsLock", 20},   {"Escape", 27},     {"Space", 32},
        {"PageUp", 33},     {"PageDown", 34},   {"End", 35},        {"Home", 36},       {"ArrowLeft", 37},
        {"ArrowUp", 38},    {"ArrowRight", 39}, {"ArrowDown", 40},  {"Insert", 45},     {"Delete", 46},
    };
    auto it = kCodes.find(name);
    return it == kCodes.end() ? 0 : it->second;
}

// Key code of the key that types a character on a US keyboard: letters by
// their capital, digits and shifted digits by the digit, punctuation by
// its key.
int keyCodeOfChar(unsigned char c)
{
    // A letter of either case gives its capital's code, so 'a' gives 65.
    if (std::isalpha(c))
        return std::toupper(c);
    // A character's position in this string is the digit on the same key; for example, '@' at
    // position 2 gives '2', which is 50.
    constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
    if (auto at = kShiftedDigits.find(static_cast<char>(c)); at != std::string_view::npos)
        return '0' + static_cast<int>(at);
    // Each entry holds the unshifted and shifted character of one key, so both ';' and ':' give
    // 186.
    static constexpr std::pair<std::string_view, int> kPunctuation[] = {
        {";:", 186}, {"=+", 187}, {",<", 188}, {"-_", 189}, {".>", 190}, {"/?", 191},
        {"`~", 192}, {"[{", 219}, {"\\|", 220}, {"]}", 221}, {"'\"", 222},
    };
    for (const auto& [chars, code] : kPunctuation)
        if (chars.find(static_cast<char>(c)) != std::string_view::npos)
            return code;
    // Anything else, including digits and space, gives its own byte value; for example, '5' gives
    // 53.
    return c;
}

}  // namespace

std::optional<std::vector<InputEvent>> parseInputScript(const std::string& json, std::string& error)
{
    Json root;
    if (!JsonReader(json).read(root, error))
        return std::nullopt;
    // An empty list is accepted and gives no events.
    if (root.kind != Json::Kind::Array) {
        error = "an input script is a JSON list of events";
        return std::nullopt;
    }
    // The script name "SetClipboardText" maps to the SetClipboard type; other names match their
    // enumerators.
    static const std::map<std::string, InputEvent::Type> kTypes = {
        {"MouseMove", InputEvent::Type::MouseMove}, {"MouseDown", InputEvent::Type::MouseDown},
        {"MouseUp", InputEvent::Type::MouseUp},     {"KeyDown", InputEvent::Type::KeyDown},
        {"MouseWheel", InputEvent::Type::MouseWheel},
        {"KeyUp", InputEvent::Type::KeyUp},         {"Wait", InputEvent::Type::Wait},
        {"TextInput", InputEvent::Type::TextInput}, {"TextControl", InputEvent::Type::TextControl},
        {"SetClipboardText", InputEvent::Type::SetClipboard},
        {"FocusLost", InputEvent::Type::FocusLost},         {"FocusGained", InputEvent::Type::FocusGained},
    };
    using player::display::TextControl;
    static const std::map<std::string, TextControl> kControls = {
        {"Backspace", TextControl::Backspace},     {"Delete", TextControl::Delete},
        {"Enter", TextControl::Enter},             {"MoveLeft", TextControl::MoveLeft},
        {"MoveRight", TextControl::MoveRight},     {"MoveLeftLine", TextControl::MoveLeftLine},
        {"MoveRightLine", TextControl::MoveRightLine}, {"SelectAll", TextControl::SelectAll},
        {"Paste", TextControl::Paste},
    };
    std::vector<InputEvent> events;
    for (const Json& item : root.items) {
        const Json* type = item.member("type");
        if (type == nullptr || type->kind != Json::Kind::String)
            continue;
        auto known = kTypes.find(type->text);
        if (known == kTypes.end())
            continue;
        InputEvent event;
        event.type = known->second;
        // pos must have exactly two items. An item that is not a number reads as 0, because number
        // defaults to 0.
        if (const Json* pos = item.member("pos"); pos && pos->items.size() == 2) {
            event.x = pos->items[0].number;
            event.y = pos->items[1].number;
        }
        // An unknown button name keeps the default, Left.
        if (const Json* btn = item.member("btn"); btn && btn->kind == Json::Kind::String) {
            using player::display::MouseButton;
            static const std::map<std::string, MouseButton> kButtons = {
                {"Left", MouseButton::Left}, {"Right", MouseButton::Right}, {"Middle", MouseButton::Middle}};
            auto named = kButtons.find(btn->text);
            if (named != kButtons.end())
                event.button = named->second;
        }
        if (const Json* lines = item.member("lines"); lines && lines->kind == Json::Kind::Number) {
            // A real wheel turns a few lines at a time; a huge or broken
            // number in a script is cut down rather than overflowing.
            const double n = std::isfinite(lines->number) ? std::trunc(lines->number) : 0.0;
            event.wheelLines = static_cast<int>(std::clamp(n, -kMostWheelLines, kMostWheelLines));
        }
        if (const Json* typed = item.member("codepoint"); typed && typed->kind == Json::Kind::String)
            event.text = typed->text;
        // When both codepoint and text are present, text wins because it is applied second.
        if (const Json* text = item.member("text"); text && text->kind == Json::Kind::String)
            event.text = text->text;
        if (event.type == InputEvent::Type::TextControl) {
            const Json* code = item.member("code");
            // Without a code member, or with a code that is not in kControls, the event is
            // skipped.
            auto control = code ? kControls.find(code->text) : kControls.end();
            if (control == kControls.end())
                continue;
            event.control = control->second;
        }
        // A string key name gives a table code, with a char code only for Space (32) and Enter
        // (13). An object with Char uses only the first byte of the character; for example,
        // {"Char": "?"} gives char code 63 and key code 191.
        if (const Json* key = item.member("key")) {
            if (key->kind == Json::Kind::String) {
                event.keyCode = keyCodeOf(key->text);
                if (key->text == "Space")
                    event.charCode = ' ';
                else if (key->text == "Enter")
                    event.charCode = 13;
            } else if (const Json* ch = key->member("Char"); ch && !ch->text.empty()) {
                auto c = static_cast<unsigned char>(ch->text[0]);
                event.charCode = c;
                event.keyCode = keyCodeOfChar(c);
            }
        }
        // Events without a key keep key code and char code 0.
        events.push_back(event);
    }
    return events;
}

}  // namespace swfplay
