// Static text as scripts read it through TextSnapshot: the characters of
// the text objects placed directly in a clip, found back from the glyph
// indexes through each font's code table.
#include <algorithm>

#include "player/avm1/Utf8.h"
#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"

namespace player::display {

using avm1::ClipObject;

namespace {

// Characters of one text object; a record that moves down (or up) starts a
// new line.
avm1::Host::StaticText readText(const swf::DefineText& text, const Dictionary& dictionary)
{
    avm1::Host::StaticText out;
    const swf::DefineFont* font = nullptr;
    std::optional<std::int16_t> lineY;
    std::size_t count = 0;
    for (const swf::TextRecord& record : text.records) {
        if (record.fontId)
            font = std::get_if<swf::DefineFont>(dictionary.find(*record.fontId));
        if (record.yOffset) {
            if (lineY && *lineY != *record.yOffset && count > 0)
                out.lineStarts.push_back(count);
            lineY = record.yOffset;
        }
        for (const swf::GlyphEntry& glyph : record.glyphs) {
            // A glyph the font has no code for still takes its place.
            std::uint32_t code = 0xFFFD;
            if (font != nullptr && glyph.index < font->codes.size())
                code = font->codes[glyph.index];
            avm1::utf8::append(out.text, code);
            ++count;
        }
    }
    return out;
}

}  // namespace

bool ScriptStage::staticTexts(ClipObject* clip, std::vector<StaticText>& out)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip || isButton(clip))
        return false;
    for (const auto& [depth, child] : object->clip->displayList())
        if (const auto* text = std::get_if<swf::DefineText>(child.character))
            out.push_back(readText(*text, context_.dictionary));
    return true;
}

}  // namespace player::display
