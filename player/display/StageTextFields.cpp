// Text fields as scripts see them: the TextField object's settings and
// methods, the formats they read and write, and the focus.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "player/display/FieldLayout.h"
#include "player/display/FieldScroll.h"
#include "player/display/HtmlText.h"
#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"
#include "player/display/TextFieldState.h"

namespace player::display {

using avm1::ClipObject;
using avm1::Value;

namespace {

// Twips per pixel. Stored sizes and bounds are divided by this to give the pixels scripts see; a
// fontHeight of 240, for example, reads as size 12.
constexpr double kTwips = 20.0;

// ASCII lower-casing for setting values matched without regard to case, such as type, autoSize and
// align. Going through unsigned char keeps std::tolower defined for bytes above 127.
std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Maps a field definition's alignment to the name TextFormat.align uses; any value not listed
// reads as "left".
const char* alignName(swf::TextAlign align)
{
    switch (align) {
    case swf::TextAlign::Right: return "right";
    case swf::TextAlign::Center: return "center";
    case swf::TextAlign::Justify: return "justify";
    default: return "left";
    }
}

// TextFormat members by kind, in the order the constructor makes them.
enum class Kind { Text, Number, Color, Flag, Align, Stops };
// One TextFormat member: its script name, its kind, and pointers to the TextFormatSpec member that
// holds it. Only the pointer matching the kind is set. Align reuses the text pointer, while Color
// and Stops have none because the switches below handle them by name.
struct FormatMember {
    const char* name;
    Kind kind;
    std::optional<std::string> TextFormatSpec::*text = nullptr;
    std::optional<double> TextFormatSpec::*number = nullptr;
    std::optional<bool> TextFormatSpec::*flag = nullptr;
};
// formatFromScript and formatToScript both walk this table in order, so a member added here is
// read from scripts and written back to them by both.
const FormatMember kFormatMembers[] = {
    {"font", Kind::Text, &TextFormatSpec::font},
    {"size", Kind::Number, nullptr, &TextFormatSpec::size},
    {"color", Kind::Color},
    {"bold", Kind::Flag, nullptr, nullptr, &TextFormatSpec::bold},
    {"italic", Kind::Flag, nullptr, nullptr, &TextFormatSpec::italic},
    {"underline", Kind::Flag, nullptr, nullptr, &TextFormatSpec::underline},
    {"url", Kind::Text, &TextFormatSpec::url},
    {"target", Kind::Text, &TextFormatSpec::target},
    {"align", Kind::Align, &TextFormatSpec::align},
    {"leftMargin", Kind::Number, nullptr, &TextFormatSpec::leftMargin},
    {"rightMargin", Kind::Number, nullptr, &TextFormatSpec::rightMargin},
    {"indent", Kind::Number, nullptr, &TextFormatSpec::indent},
    {"leading", Kind::Number, nullptr, &TextFormatSpec::leading},
    {"blockIndent", Kind::Number, nullptr, &TextFormatSpec::blockIndent},
    {"bullet", Kind::Flag, nullptr, nullptr, &TextFormatSpec::bullet},
    {"kerning", Kind::Flag, nullptr, nullptr, &TextFormatSpec::kerning},
    {"letterSpacing", Kind::Number, nullptr, &TextFormatSpec::letterSpacing},
    {"tabStops", Kind::Stops},
};

// A boolean TextField property kept directly in TextFieldState, read as is and written through
// toBoolean.
struct Flag {
    const char* name;
    bool TextFieldState::*member;
};
// textFieldProperty and setTextFieldProperty check this table before any other name, so a name
// listed here never reaches their later branches.
const Flag kFlags[] = {
    {"html", &TextFieldState::html},
    {"multiline", &TextFieldState::multiline},
    {"wordWrap", &TextFieldState::wordWrap},
    {"password", &TextFieldState::password},
    {"selectable", &TextFieldState::selectable},
    {"border", &TextFieldState::border},
    {"background", &TextFieldState::background},
    {"embedFonts", &TextFieldState::embedFonts},
    {"condenseWhite", &TextFieldState::condenseWhite},
    {"mouseWheelEnabled", &TextFieldState::mouseWheelEnabled},
};

// Rough measures of system fonts, which this player does not read: an
// average advance and the line height for a size in pixels.
double advanceOf(char32_t c, double size)
{
    // Widths are fractions of the size in pixels. At size 20 a space is 5, "i" is 5.6, "m" is
    // 15.6, a capital is 13.2 and any other character is 10.
    if (c == U' ')
        return size * 0.25;
    if (c == U'i' || c == U'l' || c == U'j' || c == U'.' || c == U',' || c == U'\'')
        return size * 0.28;
    if (c == U'm' || c == U'w' || c == U'M' || c == U'W')
        return size * 0.78;
    if (c >= U'A' && c <= U'Z')
        return size * 0.66;
    return size * 0.5;
}

}  // namespace

// Builds the field's state on first use and caches it in object.field, so later calls return the
// same state and script changes persist. Settings come from the movie's definition; without an
// edit-text definition the state keeps its defaults.
TextFieldState& ScriptStage::fieldState(DisplayObject& object)
{
    if (object.field)
        return *object.field;
    object.field = std::make_shared<TextFieldState>();
    TextFieldState& f = *object.field;
    const swf::DefineEditText* edit = object.editText();
    if (edit == nullptr)
        return f;
    f.html = edit->html;
    f.multiline = edit->multiline;
    f.wordWrap = edit->wordWrap;
    f.password = edit->password;
    // The definition marks fields that can't be selected; the state keeps the opposite sense.
    f.selectable = !edit->noSelect;
    f.border = edit->border;
    f.background = edit->border;
    f.embedFonts = edit->useOutlines;
    f.input = !edit->readOnly;
    f.variable = edit->variableName;
    f.autoSize = edit->autoSize ? "left" : "none";
    // A max length of zero or less leaves maxChars unset, so it reads back as null.
    if (edit->maxLength && *edit->maxLength > 0)
        f.maxChars = *edit->maxLength;
    TextFormatSpec& base = f.newFormat;
    // A font id that doesn't resolve to a DefineFont in the dictionary leaves font, bold and
    // italic unset.
    if (edit->fontId)
        if (const swf::Character* c = context_.dictionary.find(*edit->fontId))
            if (const auto* font = std::get_if<swf::DefineFont>(c)) {
                if (!font->name.empty())
                    base.font = font->name;
                // HTML text says its own style; the face's does not carry over.
                if (!edit->html) {
                    base.bold = font->bold;
                    base.italic = font->italic;
                }
            }

    // A font class name, where the definition gives one, wins over the font's own name.
    if (edit->fontClass)
        base.font = *edit->fontClass;
    if (edit->fontHeight > 0)
        base.size = edit->fontHeight / kTwips;
    // Packs the colour bytes as 0xRRGGBB; r=255, g=128, b=0 gives 0xFF8000.
    if (edit->textColor)
        base.color = static_cast<std::uint32_t>((edit->textColor->r << 16) | (edit->textColor->g << 8) |
                                                edit->textColor->b);
    if (edit->hasLayout) {
        base.align = alignName(edit->align);
        base.leftMargin = edit->leftMargin / kTwips;
        base.rightMargin = edit->rightMargin / kTwips;
        base.indent = edit->indent / kTwips;
        base.leading = edit->leading / kTwips;
    }
    // Text the object already carries wins over the definition's initial text and is taken as
    // plain text. Only the definition's own initial text is parsed as HTML.
    std::string initial = object.text ? *object.text : edit->initialText.value_or("");
    if (f.html && !object.text) {
        HtmlText::Parsed parsed = HtmlText::parse(initial, base, f.condenseWhite, f.multiline);
        f.setRuns(std::move(parsed.text), std::move(parsed.runs));
    } else {
        f.setText(newlinesAsBreaks(TextFieldState::decode(initial)));
    }
    // object.text mirrors the state as UTF-8, and fieldChanged keeps it in step after each later
    // change.
    object.text = f.utf8();
    return f;
}

// Pulls a bound variable's current value into the field. Nothing happens when the field has no
// variable, when the holder can't be found or isn't a clip, or when the variable is undefined.
void ScriptStage::refreshFromVariable(DisplayObject& object)
{
    // A variable set since the frame began shows in its field at once.
    avm1::Object* holder = nullptr;
    std::string var;
    if (fieldState(object).variable.empty() || !fieldVariable(object, holder, var) ||
        holder->kind() != avm1::ObjectKind::Clip)
        return;
    Value v = vm_->getMember(Value(holder), var);
    if (v.isUndefined())
        return;
    std::string text = vm_->toString(v);
    // refusedBy holds the value a read-only variable kept when fieldChanged last wrote to it.
    // Skipping that value stops the field from being reset to what the variable refused.
    if (text != fieldText(object) && text != fieldState(object).refusedBy)
        setFieldText(object, text, false);
}

// For example, "a\r\nb\nc" becomes "a\rb\rc", and a lone "\r" stays as it is.
std::u32string ScriptStage::newlinesAsBreaks(std::u32string text)
{
    // "\r\n" and "\n" both end a paragraph; the field keeps "\r".
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the "\r" of a "\r\n" pair; the "\n" after it then becomes the single "\r" kept.
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
            continue;
        out.push_back(text[i] == U'\n' ? U'\r' : text[i]);
    }
    return out;
}

// Called after changes to the text or its formats. It refreshes the UTF-8 copy and resizes a
// self-sizing field. When toVariable is set, it also writes the text to the bound variable.
void ScriptStage::fieldChanged(DisplayObject& object, bool toVariable)
{
    TextFieldState& f = fieldState(object);
    object.text = f.utf8();
    autoSizeField(object);
    if (!toVariable)
        return;
    avm1::Object* holder = nullptr;
    std::string var;
    if (!fieldVariable(object, holder, var))
        return;
    // An HTML field gives its variable the text printed back as HTML; any other field gives the
    // plain UTF-8 text.
    std::string text = f.html ? HtmlText::print(f) : *object.text;
    vm_->setMember(Value(holder), var, Value(text));
    // Cleared before each write, so only the latest refusal is remembered.
    f.refusedBy.reset();
    // An own, non-accessor, read-only property with a defined value kept its old value. That value
    // is remembered so refreshFromVariable won't copy it back over the field.
    if (const avm1::Property* kept = holder->findOwn(var);
        kept && !kept->accessor && (kept->flags & avm1::PropFlag::ReadOnly) && !kept->value.isUndefined())
        f.refusedBy = vm_->toString(kept->value);
}

// Finds a font the movie embeds with glyph codes under the format's font name. It prefers one
// whose bold and italic match the format, with unset counting as false, and falls back to the
// first with that name. It returns null when the format names no font or none matches.
const swf::DefineFont* ScriptStage::embeddedFont(const TextFormatSpec& format)
{
    if (!format.font)
        return nullptr;
    // Same name, and the same style where the movie has it in several.
    const swf::DefineFont* named = nullptr;
    for (const auto& [id, character] : context_.dictionary.movie().characters) {
        const auto* font = character ? std::get_if<swf::DefineFont>(character.get()) : nullptr;
        if (font == nullptr || font->name != *format.font || font->codes.empty())
            continue;
        if (font->bold == format.bold.value_or(false) && font->italic == format.italic.value_or(false))
            return font;
        if (named == nullptr)
            named = font;
    }
    return named;
}

// Gives the text's extent in twips. Fields with an edit-text definition use the real layout.
// Others are estimated per line from advanceOf, with a line height of 1.15 times the size plus
// leading, and rounded to whole pixels.
void ScriptStage::measureField(DisplayObject& object, double& width, double& height)
{
    TextFieldState& f = fieldState(object);
    width = height = 0;
    if (f.text.empty())
        return;
    const swf::DefineEditText* edit = object.editText();
    if (edit != nullptr) {
        double room = 0;
        auto lines = fieldLines(object, room);
        width = FieldLayout::textWidth(lines);
        height = FieldLayout::textHeight(lines);
        return;
    }
    double line = 0, lineHeight = 0;
    // Runs one step past the last character, so the final line is closed like those ending in
    // "\r"; that step reads the last character's format.
    for (std::size_t i = 0; i <= f.text.size(); ++i) {
        const TextFormatSpec& fmt = f.formatAt(i < f.text.size() ? i : (i > 0 ? i - 1 : 0));
        double size = fmt.size.value_or(12);
        lineHeight = std::max(lineHeight, size * 1.15 + fmt.leading.value_or(0));
        if (i == f.text.size() || f.text[i] == U'\r') {
            width = std::max(width, line);
            height += lineHeight;
            line = lineHeight = 0;
            continue;
        }
        line += advanceOf(f.text[i], size) + fmt.letterSpacing.value_or(0);
    }
    width = std::round(width) * kTwips;
    height = std::round(height) * kTwips;
}

// Lays the text out against the box width. room is the box height less a gutter top and bottom,
// floored at zero, and is used by the scroll figures. Without an edit-text definition there are no
// lines and no room.
std::vector<FieldLine> ScriptStage::fieldLines(DisplayObject& object, double& room)
{
    TextFieldState& f = fieldState(object);
    const swf::DefineEditText* edit = object.editText();
    room = 0;
    if (edit == nullptr)
        return {};
    room = std::max(0.0, static_cast<double>(edit->bounds.yMax - edit->bounds.yMin) - 2 * FieldLayout::kGutter);
    // Embedded glyphs are used only when embedFonts is on and an embedded font matches the format
    // at the start of the text; otherwise the whole field is measured with system glyphs.
    const bool embedded = f.embedFonts && embeddedFont(f.formatAt(0)) != nullptr;
    return FieldLayout::layout(f, edit->bounds.xMax - edit->bounds.xMin,
                               [this](const TextFormatSpec& format) { return embeddedFont(format); },
                               embedded ? FieldLayout::Glyphs::Embedded : FieldLayout::Glyphs::System);
}

// Gives, in whole pixels, how far unwrapped text runs past the box width less 4. For example, a
// 2000-twip box leaves 96 pixels, so text 2300 twips wide gives 115 - 96 = 19.
int ScriptStage::maxHScroll(DisplayObject& object)
{
    const swf::DefineEditText* edit = object.editText();
    // Wrapped text never runs past the box.
    if (edit == nullptr || fieldState(object).wordWrap)
        return 0;
    double w = 0, h = 0;
    measureField(object, w, h);
    // How far, in whole pixels, the text runs past the inside of the box.
    const double room = (edit->bounds.xMax - edit->bounds.xMin) / kTwips - 4;
    // Text that fits gives 0; the clamp also bounds the value before the int conversion.
    return static_cast<int>(std::clamp(std::floor(w / kTwips) - room, 0.0, 1e9));
}

// Resizes a field whose autoSize isn't "none" to fit its text by editing the bounds in the
// object's own copy of its definition.
void ScriptStage::autoSizeField(DisplayObject& object)
{
    TextFieldState& f = fieldState(object);
    if (f.autoSize == "none" || object.editText() == nullptr)
        return;
    // The field's box changes: a field from the movie gets a copy of its own.
    if (object.ownCharacter == nullptr) {
        // Copying before editing leaves the dictionary's shared definition, and every other
        // instance made from it, as they were.
        object.ownCharacter = std::make_shared<swf::Character>(*object.character);
        object.character = object.ownCharacter.get();
    }
    auto* edit = std::get_if<swf::DefineEditText>(object.ownCharacter.get());
    if (edit == nullptr)
        return;
    double w = 0, h = 0;
    measureField(object, w, h);
    // A field that sizes itself is its text plus the gutter on each side.
    auto newWidth = static_cast<std::int32_t>(std::clamp(w + 4 * kTwips, 0.0, 1e8));
    auto newHeight = static_cast<std::int32_t>(std::clamp(h + 4 * kTwips, 0.0, 1e8));
    std::int32_t oldWidth = edit->bounds.xMax - edit->bounds.xMin;
    // A wrapping field keeps its width and grows only downwards. Otherwise the setting picks the
    // fixed edge: "left" keeps xMin, "right" keeps xMax, and "center" splits the change. For
    // example, shrinking from 1000 to 600 with "right" moves xMin by 400.
    if (!f.wordWrap) {
        std::int32_t shift = f.autoSize == "right" ? oldWidth - newWidth
                             : f.autoSize == "center" ? (oldWidth - newWidth) / 2
                                                      : 0;
        edit->bounds.xMin += shift;
        edit->bounds.xMax = edit->bounds.xMin + newWidth;
    }
    edit->bounds.yMax = edit->bounds.yMin + newHeight;
}

// Reads a script object into a spec one member at a time. Null or undefined members leave their
// spec member unset, and a non-object gives a spec with nothing set.
TextFormatSpec ScriptStage::formatFromScript(const Value& value)
{
    TextFormatSpec spec;
    if (!value.isObject())
        return spec;
    for (const FormatMember& m : kFormatMembers) {
        Value v = vm_->getMember(value, m.name);
        if (v.isNullish())
            continue;
        switch (m.kind) {
        case Kind::Text: spec.*m.text = vm_->toString(v); break;
        case Kind::Align: {
            // Compared and stored lower-cased, so "CENTER" gives "center"; an unknown name leaves
            // align unset.
            std::string a = lowered(vm_->toString(v));
            if (a == "left" || a == "center" || a == "right" || a == "justify")
                spec.align = a;
            break;
        }
        case Kind::Number: {
            double n = vm_->toNumber(v);
            // Letter spacing keeps its fraction; the rest are whole pixels.
            if (!std::isnan(n))
                spec.*m.number = !std::isfinite(n)                             ? 0.0
                                 : m.number == &TextFormatSpec::letterSpacing ? n
                                                                              : std::trunc(n);
            break;
        }
        case Kind::Color: {
            double n = vm_->toNumber(v);
            if (std::isfinite(n))
                spec.color = static_cast<std::uint32_t>(static_cast<std::int64_t>(n)) & 0xFFFFFF;
            break;
        }
        case Kind::Flag: spec.*m.flag = vm_->toBoolean(v); break;
        case Kind::Stops: {
            std::vector<double> stops;
            // Only a real array is read, up to its first 1000 entries, each truncated, with
            // non-finite entries as 0. Any other value sets tabStops to an empty list.
            if (avm1::Object* o = v.asObject(); o && o->kind() == avm1::ObjectKind::Array) {
                double n = vm_->toNumber(vm_->getMember(v, "length"));
                for (int i = 0; i < std::min(n, 1000.0); ++i) {
                    double s = vm_->toNumber(vm_->getMember(v, std::to_string(i)));
                    stops.push_back(std::isfinite(s) ? std::trunc(s) : 0.0);
                }
            }
            spec.tabStops = std::move(stops);
            break;
        }
        }
    }
    return spec;
}

// Builds an object with the script's own TextFormat constructor and sets every table member on it.
// Unset spec members become null, so scripts see each member either way. A constructor that yields
// no object has its value returned as is.
Value ScriptStage::formatToScript(const TextFormatSpec& spec)
{
    Value ctor = vm_->getMember(Value(vm_->global()), "TextFormat");
    Value tf = vm_->construct(ctor, {});
    if (!tf.isObject())
        return tf;
    for (const FormatMember& m : kFormatMembers) {
        Value v = Value::null();
        switch (m.kind) {
        case Kind::Text:
        case Kind::Align:
            if (spec.*m.text)
                v = Value(*(spec.*m.text));
            break;
        case Kind::Number:
            if (spec.*m.number)
                v = Value(*(spec.*m.number));
            break;
        case Kind::Color:
            if (spec.color)
                v = Value(static_cast<double>(*spec.color));
            break;
        case Kind::Flag:
            if (spec.*m.flag)
                v = Value(*(spec.*m.flag));
            break;
        case Kind::Stops:
            if (spec.tabStops) {
                avm1::ArrayObject* a = vm_->newArray();
                for (double s : *spec.tabStops)
                    vm_->arrayPush(a, Value(s));
                v = Value(static_cast<avm1::Object*>(a));
            }
            break;
        }
        // Each member is written even when null, replacing whatever the constructor put there.
        vm_->setMember(tf, m.name, v);
    }
    return tf;
}

// Answers a read of a TextField property. It returns false for objects that aren't fields and for
// names it doesn't handle, leaving out unset.
bool ScriptStage::textFieldProperty(ClipObject* clip, std::string_view name, Value& out)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || object->editText() == nullptr)
        return false;
    TextFieldState& f = fieldState(*object);
    for (const Flag& flag : kFlags)
        if (name == flag.name) {
            out = Value(f.*flag.member);
            return true;
        }
    // Both text reads pull in the bound variable first, so a value a script just gave it shows at
    // once.
    if (name == "text" || name == "htmlText")
        refreshFromVariable(*object);
    if (name == "text")
        out = Value(f.utf8());
    else if (name == "htmlText")
        out = Value(f.html ? HtmlText::print(f) : f.utf8());
    else if (name == "length")
        out = Value(static_cast<double>(f.text.size()));
    else if (name == "type")
        out = Value(std::string(f.input ? "input" : "dynamic"));
    else if (name == "variable")
        out = f.variable.empty() ? Value::null() : Value(f.variable);
    else if (name == "maxChars")
        out = f.maxChars ? Value(*f.maxChars) : Value::null();
    else if (name == "restrict")
        out = f.restrict ? Value(*f.restrict) : Value::null();
    else if (name == "autoSize")
        out = Value(f.autoSize);
    else if (name == "textColor")
        out = Value(static_cast<double>(f.newFormat.color.value_or(0)));
    else if (name == "borderColor")
        out = Value(static_cast<double>(f.borderColor));
    else if (name == "backgroundColor")
        out = Value(static_cast<double>(f.backgroundColor));
    else if (name == "antiAliasType")
        out = Value(f.antiAliasType);
    else if (name == "gridFitType")
        out = Value(f.gridFitType);
    else if (name == "sharpness")
        out = Value(f.sharpness);
    else if (name == "thickness")
        out = Value(f.thickness);
    else if (name == "scroll" || name == "maxscroll" || name == "bottomScroll") {
        double room = 0;
        auto lines = fieldLines(*object, room);
        const int most = FieldScroll::maxScroll(lines, room);
        // The stored scroll is kept within 1 and the layout's maximum, so a stored 7 reads as 3
        // when maxscroll is 3.
        const int scroll = std::clamp(f.scroll, 1, most);
        out = Value(name == "scroll"       ? scroll
                    : name == "maxscroll" ? most
                                          : FieldScroll::bottomScroll(lines, room, scroll));
    }
    else if (name == "hscroll")
        out = Value(f.hscroll);
    else if (name == "maxhscroll")
        out = Value(maxHScroll(*object));
    else if (name == "textWidth" || name == "textHeight") {
        double w = 0, h = 0;
        measureField(*object, w, h);
        // Whole pixels, rounded down from the twip measure.
        out = Value(std::floor((name == "textWidth" ? w : h) / kTwips));
    } else if (name == "tabIndex")
        out = f.tabIndex ? Value(*f.tabIndex) : Value();
    else if (name == "filters")
        out = Value(static_cast<avm1::Object*>(vm_->newArray()));
    else
        return false;
    return true;
}

// Applies a script's write to a TextField property; writes to non-fields and to names not handled
// here are dropped.
void ScriptStage::setTextFieldProperty(ClipObject* clip, std::string_view name, const Value& value)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || object->editText() == nullptr)
        return;
    TextFieldState& f = fieldState(*object);
    for (const Flag& flag : kFlags)
        if (name == flag.name) {
            f.*flag.member = vm_->toBoolean(value);
            // These three flags change how the text lays out, so an auto-sized field is measured
            // again after them.
            if (name == "html" || name == "wordWrap" || name == "multiline")
                autoSizeField(*object);
            return;
        }
    // Shared by the colour setters. A non-finite number leaves the colour unchanged; any other
    // number wraps through 64 bits to 24-bit RGB.
    auto color = [&](std::uint32_t& into) {
        double n = vm_->toNumber(value);
        if (std::isfinite(n))
            into = static_cast<std::uint32_t>(static_cast<std::int64_t>(n)) & 0xFFFFFF;
    };
    // Replaces all runs and then writes the new text through to the bound variable.
    if (name == "text") {
        f.setText(newlinesAsBreaks(TextFieldState::decode(vm_->toString(value))));
        fieldChanged(*object, true);
    } else if (name == "htmlText") {
        std::string html = vm_->toString(value);
        // Markup is parsed only in HTML mode, with the format for new text as its base style;
        // otherwise it is kept as literal text.
        if (f.html) {
            HtmlText::Parsed parsed = HtmlText::parse(html, f.newFormat, f.condenseWhite, f.multiline);
            f.setRuns(std::move(parsed.text), std::move(parsed.runs));
        } else {
            f.setText(newlinesAsBreaks(TextFieldState::decode(html)));
        }
        fieldChanged(*object, true);
    } else if (name == "type") {
        std::string t = lowered(vm_->toString(value));
        if (t == "input" || t == "dynamic")
            f.input = t == "input";
    } else if (name == "variable") {
        // Null or undefined clears the binding.
        f.variable = value.isNullish() ? std::string() : vm_->toString(value);
        // Bound anew, the field starts over from its definition's text
        // unless the variable already has a value.
        avm1::Object* holder = nullptr;
        std::string var;
        // The definition's initial text is restored only when the newly bound variable is
        // undefined; a defined variable keeps its value.
        if (fieldVariable(*object, holder, var) && vm_->getMember(Value(holder), var).isUndefined()) {
            const swf::DefineEditText* edit = object->editText();
            setFieldText(*object, edit->initialText.value_or(""), false);
        }
        bindField(*object);
    } else if (name == "maxChars") {
        double n = vm_->toNumber(value);
        // Null, undefined, non-finite and non-positive values remove the limit; 10.9 becomes 10.
        if (value.isNullish() || !std::isfinite(n) || n <= 0)
            f.maxChars.reset();
        else
            f.maxChars = std::trunc(n);
    } else if (name == "restrict") {
        // An empty pattern restricts nothing and reads back as null.
        std::string pattern = value.isNullish() ? std::string() : vm_->toString(value);
        if (pattern.empty())
            f.restrict.reset();
        else
            f.restrict = pattern;
    } else if (name == "autoSize") {
        // true and false map to "left" and "none". Any other string outside left, center and
        // right, including the text "true", gives "none".
        std::string a = value.isBool() ? (value.asBool() ? "left" : "none") : lowered(vm_->toString(value));
        f.autoSize = a == "left" || a == "center" || a == "right" ? a : "none";
        autoSizeField(*object);
    } else if (name == "textColor") {
        // Recolours the whole text and the format for new text alike. A non-finite value leaves c
        // at 0, which is black.
        std::uint32_t c = 0;
        color(c);
        TextFormatSpec spec;
        spec.color = c;
        f.applyFormat(0, f.text.size(), spec);
        f.newFormat.color = c;
    } else if (name == "borderColor") {
        color(f.borderColor);
    } else if (name == "backgroundColor") {
        color(f.backgroundColor);
    } else if (name == "antiAliasType") {
        std::string a = vm_->toString(value);
        if (a == "normal" || a == "advanced")
            f.antiAliasType = a;
    } else if (name == "gridFitType") {
        std::string a = vm_->toString(value);
        if (a == "none" || a == "pixel" || a == "subpixel")
            f.gridFitType = a;
    } else if (name == "sharpness" || name == "thickness") {
        // Scripts read back whatever number they gave, infinities and NaN too.
        double n = vm_->toNumber(value);
        if (name == "sharpness")
            f.sharpness = n;
        else
            f.thickness = n;
    } else if (name == "hscroll") {
        // A whole 32-bit number (wrapping), within what the text overflows.
        double n = vm_->toNumber(value);
        // Truncates and wraps to 32 bits, so 4294967297 gives 1; the clamp then keeps it between 0
        // and maxhscroll, so negatives end at 0.
        auto whole = static_cast<std::int32_t>(static_cast<std::uint32_t>(
            static_cast<std::int64_t>(std::isfinite(n) ? std::fmod(std::trunc(n), 4294967296.0) : 0.0)));
        f.hscroll = std::clamp(whole, 0, maxHScroll(*object));
    } else if (name == "scroll") {
        double room = 0;
        auto lines = fieldLines(*object, room);
        // Converting the number and limiting it to the layout's maxscroll are left to FieldScroll.
        f.scroll = FieldScroll::fromScript(vm_->toNumber(value), FieldScroll::maxScroll(lines, room));
    } else if (name == "tabIndex") {
        double n = vm_->toNumber(value);
        if (value.isUndefined())
            f.tabIndex.reset();
        else
            f.tabIndex = n;
    }
}

// Runs TextField methods. Calls on non-fields, and method names not handled here, return
// undefined.
Value ScriptStage::textFieldMethod(ClipObject* clip, std::string_view method, std::span<const Value> args)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || object->editText() == nullptr)
        return Value();
    TextFieldState& f = fieldState(*object);
    const double length = static_cast<double>(f.text.size());
    // Reads argument i as an index clamped to -1 through length + 1. A missing argument counts as
    // 0, and a non-finite one as -1, which callers reject.
    auto index = [&](std::size_t i) {
        double n = i < args.size() ? vm_->toNumber(args[i]) : 0.0;
        return std::isfinite(n) ? std::clamp(n, -1.0, length + 1) : -1.0;
    };
    // The range the first arguments give: none for all, one for a character.
    auto range = [&](std::size_t given, double& begin, double& end) {
        begin = 0;
        end = length;
        if (given >= 1) {
            begin = index(0);
            end = given >= 2 ? index(1) : begin + 1;
        }
    };
    if (method == "getTextFormat") {
        double b = 0, e = 0;
        range(std::min<std::size_t>(args.size(), 2), b, e);
        // Empty, reversed or out-of-text ranges give a TextFormat with every member null rather
        // than undefined.
        if (b < 0 || e <= b || b >= length)
            return formatToScript(TextFormatSpec{});
        return formatToScript(f.formatOf(static_cast<std::size_t>(b), static_cast<std::size_t>(std::min(e, length))));
    }
    if (method == "setTextFormat") {
        if (args.empty())
            return Value();
        // The format is always the last argument, so the arguments before it give the range: (fmt)
        // covers all text, (i, fmt) one character, and (b, e, fmt) a span whose end is cut to the
        // length.
        TextFormatSpec spec = formatFromScript(args.back());
        double b = 0, e = 0;
        range(args.size() - 1, b, e);
        if (b < 0 || e <= b)
            return Value();
        f.applyFormat(static_cast<std::size_t>(b), static_cast<std::size_t>(std::min(e, length)), spec);
        fieldChanged(*object, false);
        return Value();
    }
    if (method == "getNewTextFormat")
        return formatToScript(f.newFormat);
    if (method == "setNewTextFormat") {
        if (!args.empty())
            f.newFormat.apply(formatFromScript(args[0]));
        return Value();
    }
    if (method == "replaceSel") {
        if (args.empty())
            return Value();
        // Clamps the selection into the text with its end at or after its begin. The inserted text
        // takes the first replaced character's format, or the new-text format at the end.
        std::size_t b = std::min(f.selectionBegin, f.text.size());
        std::size_t e = std::clamp(f.selectionEnd, b, f.text.size());
        std::u32string with = newlinesAsBreaks(TextFieldState::decode(vm_->toString(args[0])));
        f.replace(b, e, with, b < f.text.size() ? f.formatAt(b) : f.newFormat);
        // Afterwards the caret and an empty selection sit just after the inserted text.
        f.selectionBegin = f.selectionEnd = f.caret = b + with.size();
        f.hasSelection = true;
        fieldChanged(*object, true);
        return Value();
    }
    if (method == "replaceText") {
        if (args.size() < 3)
            return Value();
        // Needs three arguments. A negative begin or an end before the begin is rejected, and both
        // ends past the text are cut to its length.
        double b = index(0), e = index(1);
        if (b < 0 || e < b)
            return Value();
        auto from = static_cast<std::size_t>(std::min(b, length));
        auto to = static_cast<std::size_t>(std::min(e, length));
        f.replace(from, to, newlinesAsBreaks(TextFieldState::decode(vm_->toString(args[2]))), f.newFormat);
        fieldChanged(*object, true);
        return Value();
    }
    if (method == "removeTextField") {
        removeClip(clip);
        return Value();
    }
    if (method == "getDepth")
        return Value(depthOf(clip));
    return Value();
}

bool ScriptStage::isTextField(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    return object != nullptr && object->editText() != nullptr;
}

// Decides whether the focus may go to an object. Text fields and buttons can take it, and a
// level's root never can.
bool ScriptStage::focusable(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    // A level's root never takes the focus, whatever its settings.
    if (object == nullptr || object->parent == nullptr)
        return false;
    if (object->editText() != nullptr)
        return true;
    if (object->character && std::holds_alternative<swf::DefineButton>(*object->character))
        return true;
    // A clip takes the focus from a script when it asks for it
    // (focusEnabled) or acts as a button; tabEnabled lets only the Tab key
    // stop at it.
    Value self(static_cast<avm1::Object*>(clip));
    if (vm_->toBoolean(vm_->getMember(self, "focusEnabled")))
        return true;
    // tabFocus sets tabbing_ while it hands over the focus, so any clip it picked is accepted
    // here, including a tabEnabled clip that doesn't act as a button.
    if (tabbing_)
        return true;
    return object->clip && isPointerTarget(*object);
}

// Fills begin, end and caret. It returns false when the field has no selection or can't be
// selected.
bool ScriptStage::textSelection(ClipObject* clip, double out[3])
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || object->editText() == nullptr)
        return false;
    TextFieldState& f = fieldState(*object);
    if (!f.hasSelection || !f.selectable)
        return false;
    out[0] = static_cast<double>(f.selectionBegin);
    out[1] = static_cast<double>(f.selectionEnd);
    out[2] = static_cast<double>(f.caret);
    return true;
}

void ScriptStage::setTextSelection(ClipObject* clip, double begin, double end)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || object->editText() == nullptr)
        return;
    TextFieldState& f = fieldState(*object);
    if (!f.selectable)
        return;
    const double length = static_cast<double>(f.text.size());
    // A missing end selects to the end of the text.
    auto clampIndex = [&](double v) { return std::isnan(v) ? length : std::clamp(std::trunc(v), 0.0, length); };
    double b = clampIndex(begin), e = clampIndex(end);
    f.hasSelection = true;
    f.selectionBegin = static_cast<std::size_t>(std::min(b, e));
    f.selectionEnd = static_cast<std::size_t>(std::max(b, e));
    f.caret = static_cast<std::size_t>(e);
}

// Measures text as a field in the given format would lay it out: wrapped at the width when one is
// given, one line per paragraph otherwise. It returns a record of the results in pixels.
Value ScriptStage::textExtent(const Value& format, const std::string& text, std::optional<double> width)
{
    TextFieldState field;
    field.newFormat.apply(formatFromScript(format));
    field.multiline = field.wordWrap = width.has_value();
    field.setText(newlinesAsBreaks(TextFieldState::decode(text)));
    // A wrapping width is the field's, gutters included.
    const double fieldWidth = width ? std::clamp(*width, 0.0, 1e7) * kTwips : 0.0;
    // The format says no embedFonts: this measures the system face.
    auto lines = FieldLayout::layout(field, fieldWidth, [this](const TextFormatSpec& f) { return embeddedFont(f); },
                                     FieldLayout::Glyphs::System);
    auto pixels = [](double twips) { return std::round(twips / kTwips); };
    double height = 0;
    for (const FieldLine& line : lines)
        height += pixels(line.ascent) + pixels(line.descent);
    const double textWidth = std::floor(FieldLayout::textWidth(lines) / kTwips);
    avm1::Object* out = vm_->newObject();
    out->setProto(nullptr);  // a bare record, not an Object
    out->put("ascent", Value(pixels(lines.front().ascent)));
    out->put("descent", Value(pixels(lines.front().descent)));
    out->put("width", Value(textWidth));
    out->put("height", Value(height));
    // The field's size adds 4 pixels for the gutters, but a width the script gave is returned
    // unchanged as the field width.
    out->put("textFieldHeight", Value(height + 4));
    out->put("textFieldWidth", Value(width ? *width : textWidth + 4));
    return Value(out);
}

// Lists each non-empty embedded font name once, in dictionary order, and then the device font
// names, which are added even when a movie font has the same name.
std::vector<std::string> ScriptStage::fontNames()
{
    std::vector<std::string> out;
    for (const auto& [id, character] : context_.dictionary.movie().characters)
        if (const auto* font = character ? std::get_if<swf::DefineFont>(character.get()) : nullptr;
            font && !font->name.empty())
            if (std::find(out.begin(), out.end(), font->name) == out.end())
                out.push_back(font->name);
    for (const char* name : {"_sans", "_serif", "_typewriter", "Times New Roman", "Arial"})
        out.emplace_back(name);
    return out;
}

}  // namespace player::display
