/*
 * Turns the body of a single tag into its in-memory struct, reading only through the ByteCursor
 * the caller passes for that tag. Most parsers first derive a version from the TagCode, because
 * later fields appear or change width with it. They then read fields in a fixed order, taking
 * shared records through the read:: helpers and bit-packed glyph data through BitReader. Offsets
 * stored inside a tag (morph end edges, JPEG alpha, font tables, button actions) are checked
 * against the body before the cursor moves, and a bad one is reported through fail. Byte blocks
 * kept undecoded, such as action bytecode or compressed pixels, are copied into owning vectors.
 */
#include "player/swf/TagParser.h"

#include "player/swf/BitReader.h"
#include "player/swf/RecordReader.h"

namespace player::swf::parse {

namespace {

// The returned vector owns a copy of the bytes, unlike the span the cursor hands out.
std::vector<std::uint8_t> copy(std::span<const std::uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Any code other than the first three yields 4, so callers must pass only the four shape codes;
// DefineShape4 (83) falls to the default.
int shapeVersionOf(TagCode code)
{
    switch (code) {
    case TagCode::DefineShape: return 1;
    case TagCode::DefineShape2: return 2;
    case TagCode::DefineShape3: return 3;
    default: return 4;
    }
}

// Glyph outlines of a font: the offset table holds where each glyph starts,
// relative to base; each glyph ends where the next one (or `end`) starts.
std::vector<Shape> glyphShapes(ByteCursor& table, const std::vector<std::uint32_t>& offsets,
                               std::uint32_t end)
{
    std::vector<Shape> glyphs;
    glyphs.reserve(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::uint32_t from = offsets[i];
        // Glyph i covers bytes offsets[i] up to offsets[i+1], and the last glyph ends at end. For
        // example, offsets {6, 10, 18} with end 30 give glyphs of 4, 8 and 12 bytes.
        std::uint32_t to = i + 1 < offsets.size() ? offsets[i + 1] : end;
        // from > to catches offsets that run backwards; to > size catches offsets that point past
        // the table.
        if (from > to || to > table.size())
            table.fail("glyph offset out of range");
        // The skip and the sub-cursor work on the copy, so table stays where it was and every
        // offset is measured from the same start.
        ByteCursor whole(table);
        whole.skip(from);
        ByteCursor glyph = whole.sub(to - from);
        Shape outline;
        // A zero-length glyph keeps an empty outline instead of reading records from no bytes.
        if (glyph.remaining() > 0)
            outline.records = read::shape(glyph);
        glyphs.push_back(std::move(outline));
    }
    return glyphs;
}

}  // namespace

DefineShape defineShape(TagCode code, ByteCursor& body)
{
    DefineShape def;
    def.version = shapeVersionOf(code);
    def.id = body.u16();
    def.bounds = read::rect(body);
    // Only version 4 carries edge bounds and a flags byte: 0x04 is the fill winding rule, 0x02
    // non-scaling strokes and 0x01 scaling strokes.
    if (def.version == 4) {
        def.edgeBounds = read::rect(body);
        std::uint8_t flags = body.u8();
        def.usesFillWindingRule = (flags & 0x04) != 0;
        def.usesNonScalingStrokes = (flags & 0x02) != 0;
        def.usesScalingStrokes = (flags & 0x01) != 0;
    }
    def.shape = read::shapeWithStyle(body, def.version);
    return def;
}

DefineMorphShape defineMorphShape(TagCode code, ByteCursor& body)
{
    DefineMorphShape def;
    def.version = code == TagCode::DefineMorphShape2 ? 2 : 1;
    def.id = body.u16();
    def.startBounds = read::rect(body);
    def.endBounds = read::rect(body);
    // Version 2 adds two edge rectangles and a flags byte with the same stroke bits as
    // DefineShape4, but no winding bit.
    if (def.version == 2) {
        def.startEdgeBounds = read::rect(body);
        def.endEdgeBounds = read::rect(body);
        std::uint8_t flags = body.u8();
        def.usesNonScalingStrokes = (flags & 0x02) != 0;
        def.usesScalingStrokes = (flags & 0x01) != 0;
    }
    // The offset counts from the byte right after itself, which is stylesStart. With stylesStart
    // 40 and an offset of 100, the end edges begin at byte 140 of the body.
    std::uint32_t endEdgesOffset = body.u32();
    std::size_t stylesStart = body.position();
    // A count byte of 0xFF is an escape: the real count follows as a 16-bit value, so the byte
    // never means 255 by itself.
    std::size_t fills = body.u8();
    if (fills == 0xFF)
        fills = body.u16();
    for (std::size_t i = 0; i < fills; ++i)
        def.fills.push_back(read::morphFillStyle(body));
    std::size_t lines = body.u8();
    if (lines == 0xFF)
        lines = body.u16();
    for (std::size_t i = 0; i < lines; ++i)
        def.lines.push_back(read::morphLineStyle(body, def.version));
    def.startRecords = read::shape(body);
    // The end edges sit where the offset says, which normally is right here.
    std::size_t endStart = stylesStart + endEdgesOffset;
    // endStart may not fall back into the start records already read or run past the tag. Any gap
    // before it is skipped.
    if (endStart < body.position() || endStart > body.size())
        body.fail("morph end edges offset out of range");
    body.skip(endStart - body.position());
    // If no bytes are left, there are no end records and endRecords stays empty.
    if (body.remaining() > 0)
        def.endRecords = read::shape(body);
    return def;
}

PlaceObject placeObject(TagCode code, ByteCursor& body)
{
    PlaceObject place;
    // Version 1 has a fixed layout. Its colour transform has no flag and is read only when bytes
    // remain after the matrix.
    if (code == TagCode::PlaceObject) {
        place.version = 1;
        place.characterId = body.u16();
        place.depth = body.u16();
        place.matrix = read::matrix(body);
        if (body.remaining() > 0)
            place.colorTransform = read::colorTransform(body, false);
        return place;
    }
    // Versions 2 and 3 open with flags saying which optional fields follow. They are read in the
    // same order that TagWriter::placeObject writes them.
    place.version = code == TagCode::PlaceObject3 ? 3 : 2;
    std::uint8_t flags = body.u8();
    // Version 2 has no second flags byte; using 0 keeps every version 3 field unread.
    std::uint8_t flags3 = place.version == 3 ? body.u8() : 0;
    place.depth = body.u16();
    place.move = (flags & 0x01) != 0;
    bool hasCharacter = (flags & 0x02) != 0;
    bool hasImage = (flags3 & 0x10) != 0;
    // The class name is read when flag 0x08 of the second byte is set, or when both the image flag
    // and the character flag are set.
    if ((flags3 & 0x08) != 0 || (hasImage && hasCharacter))
        place.className = body.cstring();
    if (hasCharacter)
        place.characterId = body.u16();
    if (flags & 0x04)
        place.matrix = read::matrix(body);
    if (flags & 0x08)
        place.colorTransform = read::colorTransform(body, true);
    if (flags & 0x10)
        place.ratio = body.u16();
    if (flags & 0x20)
        place.name = body.cstring();
    if (flags & 0x40)
        place.clipDepth = body.u16();
    if (flags3 & 0x01)
        place.filters = read::filterList(body);
    if (flags3 & 0x02) {
        std::uint8_t mode = body.u8();
        // Blend mode bytes 0 and 1, and anything above 14, become Normal. For example, 3 is kept
        // and 15 becomes Normal.
        place.blendMode = mode <= 1 || mode > 14 ? BlendMode::Normal : static_cast<BlendMode>(mode);
    }
    if (flags3 & 0x04)
        place.cacheAsBitmap = body.u8();
    if (flags3 & 0x20)
        place.visible = body.u8() != 0;
    if (flags3 & 0x40)
        place.backgroundColor = read::rgba(body);
    // Clip actions are not decoded; everything left in the tag is kept as raw bytes.
    if (flags & 0x80)
        place.clipActions = copy(body.rest());
    return place;
}

RemoveObject removeObject(TagCode code, ByteCursor& body)
{
    RemoveObject remove;
    // Version 1 names the character before the depth; RemoveObject2 carries only the depth.
    if (code == TagCode::RemoveObject)
        remove.characterId = body.u16();
    remove.depth = body.u16();
    return remove;
}

DefineBitsJpeg defineBitsJpeg(TagCode code, ByteCursor& body)
{
    DefineBitsJpeg def;
    def.id = body.u16();
    switch (code) {
    case TagCode::DefineBits: def.version = 1; break;
    case TagCode::DefineBitsJPEG2: def.version = 2; break;
    case TagCode::DefineBitsJPEG3: def.version = 3; break;
    default: def.version = 4; break;
    }
    if (def.version >= 3) {
        // In versions 3 and 4, this field is the length of the image data, and the alpha data is
        // whatever follows it.
        std::uint32_t alphaOffset = body.u32();
        if (def.version == 4)
            def.deblocking = static_cast<float>(body.u16()) / 256.0f;
        // The check runs after the deblocking field, against what remains, so the image slice
        // stays inside the tag.
        if (alphaOffset > body.remaining())
            body.fail("alpha offset beyond the tag");
        def.imageData = copy(body.bytes(alphaOffset));
        def.alphaData = copy(body.rest());
    } else {
        def.imageData = copy(body.rest());
    }
    return def;
}

DefineBitsLossless defineBitsLossless(TagCode code, ByteCursor& body)
{
    DefineBitsLossless def;
    def.version = code == TagCode::DefineBitsLossless2 ? 2 : 1;
    def.id = body.u16();
    std::uint8_t format = body.u8();
    // Only formats 3, 4 and 5 are accepted.
    if (format < 3 || format > 5)
        body.fail("unknown lossless bitmap format " + std::to_string(format));
    def.format = static_cast<LosslessFormat>(format);
    def.width = body.u16();
    def.height = body.u16();
    if (def.format == LosslessFormat::ColorMapped8)
        def.colorTableSize = static_cast<std::uint16_t>(body.u8() + 1);
    def.zlibData = copy(body.rest());
    return def;
}

DefineFont defineFont(TagCode code, ByteCursor& body)
{
    DefineFont font;
    font.id = body.u16();
    if (code == TagCode::DefineFont) {
        font.version = 1;
        // After the id, a version 1 body is an offset table followed by the glyphs, and every
        // offset counts from the table's start.
        ByteCursor table(body.rest(), body.offset());
        if (table.size() == 0)
            return font;
        ByteCursor head(table);
        std::uint16_t first = head.u16();
        // The first glyph starts right after the table of 2-byte offsets, so the first offset also
        // gives the count: 8 means 4 glyphs.
        std::size_t count = first / 2;
        std::vector<std::uint32_t> offsets{first};
        for (std::size_t i = 1; i < count; ++i)
            offsets.push_back(head.u16());
        font.glyphs = glyphShapes(table, offsets, static_cast<std::uint32_t>(table.size()));
        return font;
    }
    font.version = code == TagCode::DefineFont3 ? 3 : 2;
    std::uint8_t flags = body.u8();
    font.hasLayout = (flags & 0x80) != 0;
    font.shiftJis = (flags & 0x40) != 0;
    font.smallText = (flags & 0x20) != 0;
    font.ansi = (flags & 0x10) != 0;
    // 0x08 makes glyph offsets 32-bit, and 0x04 makes character codes 16-bit.
    bool wideOffsets = (flags & 0x08) != 0;
    bool wideCodes = (flags & 0x04) != 0;
    font.italic = (flags & 0x02) != 0;
    font.bold = (flags & 0x01) != 0;
    font.language = body.u8();
    auto nameBytes = body.bytes(body.u8());
    font.name.assign(nameBytes.begin(), nameBytes.end());
    // Trailing NUL bytes are stripped from the name.
    while (!font.name.empty() && font.name.back() == '\0')
        font.name.pop_back();
    std::uint16_t glyphCount = body.u16();
    // With no glyphs and nothing after the count, there are no tables to read.
    if (glyphCount == 0 && body.remaining() == 0)
        return font;
    ByteCursor table(body.rest(), body.offset());
    ByteCursor head(table);
    std::vector<std::uint32_t> offsets;
    for (std::uint16_t i = 0; i < glyphCount; ++i)
        offsets.push_back(wideOffsets ? head.u32() : head.u16());
    // The offset after the last glyph offset points at the code table, and it also marks the end
    // of the last glyph.
    std::uint32_t codeTable = wideOffsets ? head.u32() : head.u16();
    font.glyphs = glyphShapes(table, offsets, codeTable);
    // glyphShapes only checks this value when there is at least one glyph, so it is checked here
    // before the skip.
    if (codeTable > table.size())
        table.fail("code table offset out of range");
    ByteCursor rest(table);
    rest.skip(codeTable);
    // One code per glyph follows. Only with the layout flag do ascent, descent, leading, per-glyph
    // advances and bounds, and kerning pairs come after it.
    for (std::uint16_t i = 0; i < glyphCount; ++i)
        font.codes.push_back(wideCodes ? rest.u16() : rest.u8());
    if (!font.hasLayout)
        return font;
    font.ascent = rest.s16();
    font.descent = rest.s16();
    font.leading = rest.s16();
    for (std::uint16_t i = 0; i < glyphCount; ++i)
        font.advances.push_back(rest.s16());
    for (std::uint16_t i = 0; i < glyphCount; ++i)
        font.glyphBounds.push_back(read::rect(rest));
    std::uint16_t kerningCount = rest.u16();
    for (std::uint16_t i = 0; i < kerningCount; ++i) {
        KerningPair pair;
        // Kerning codes use the same width that the wide-codes flag chose.
        pair.left = wideCodes ? rest.u16() : rest.u8();
        pair.right = wideCodes ? rest.u16() : rest.u8();
        pair.adjustment = rest.s16();
        font.kerning.push_back(pair);
    }
    return font;
}

DefineText defineText(TagCode code, ByteCursor& body)
{
    DefineText text;
    text.version = code == TagCode::DefineText2 ? 2 : 1;
    text.id = body.u16();
    text.bounds = read::rect(body);
    text.matrix = read::matrix(body);
    // These two bit widths apply to every glyph entry of every record in the tag.
    unsigned glyphBits = body.u8();
    unsigned advanceBits = body.u8();
    for (;;) {
        std::uint8_t flags = body.u8();
        // A flags byte of 0 ends the record list.
        if (flags == 0)
            break;
        TextRecord record;
        // 0x08 brings a font id here and a height after the offsets. 0x04 brings a colour, with
        // alpha only in DefineText2. 0x01 and 0x02 bring the x and y offsets.
        if (flags & 0x08)
            record.fontId = body.u16();
        if (flags & 0x04)
            record.color = text.version == 2 ? read::rgba(body) : read::rgb(body);
        if (flags & 0x01)
            record.xOffset = body.s16();
        if (flags & 0x02)
            record.yOffset = body.s16();
        if (flags & 0x08)
            record.height = body.u16();
        std::uint8_t count = body.u8();
        // Each entry is glyphBits of unsigned index followed by advanceBits of signed advance.
        // With 5 and 9 bits, one entry takes 14 bits.
        BitReader bits(body);
        for (unsigned i = 0; i < count; ++i) {
            GlyphEntry entry;
            entry.index = bits.ub(glyphBits);
            entry.advance = bits.sb(advanceBits);
            record.glyphs.push_back(entry);
        }
        text.records.push_back(std::move(record));
    }
    return text;
}

DefineEditText defineEditText(ByteCursor& body)
{
    DefineEditText edit;
    edit.id = body.u16();
    edit.bounds = read::rect(body);
    // Two flag bytes select the optional fields, which are read below in a fixed order.
    std::uint8_t high = body.u8();
    std::uint8_t low = body.u8();
    bool hasText = (high & 0x80) != 0;
    edit.wordWrap = (high & 0x40) != 0;
    edit.multiline = (high & 0x20) != 0;
    edit.password = (high & 0x10) != 0;
    edit.readOnly = (high & 0x08) != 0;
    bool hasColor = (high & 0x04) != 0;
    bool hasMaxLength = (high & 0x02) != 0;
    bool hasFont = (high & 0x01) != 0;
    bool hasFontClass = (low & 0x80) != 0;
    edit.autoSize = (low & 0x40) != 0;
    edit.hasLayout = (low & 0x20) != 0;
    edit.noSelect = (low & 0x10) != 0;
    edit.border = (low & 0x08) != 0;
    edit.wasStatic = (low & 0x04) != 0;
    edit.html = (low & 0x02) != 0;
    edit.useOutlines = (low & 0x01) != 0;
    if (hasFont)
        edit.fontId = body.u16();
    if (hasFontClass)
        edit.fontClass = body.cstring();
    // The font height follows when either a font id or a font class name is present.
    if (hasFont || hasFontClass)
        edit.fontHeight = body.u16();
    if (hasColor)
        edit.textColor = read::rgba(body);
    if (hasMaxLength)
        edit.maxLength = body.u16();
    if (edit.hasLayout) {
        std::uint8_t align = body.u8();
        // Alignment values above 3 fall back to Left.
        edit.align = align <= 3 ? static_cast<TextAlign>(align) : TextAlign::Left;
        edit.leftMargin = body.u16();
        edit.rightMargin = body.u16();
        edit.indent = body.u16();
        edit.leading = body.s16();
    }
    // The variable name is always present; the initial text comes only with flag 0x80 of the first
    // byte.
    edit.variableName = body.cstring();
    if (hasText)
        edit.initialText = body.cstring();
    return edit;
}

DoAction doAction(ByteCursor& body) { return DoAction{copy(body.rest())}; }

DoInitAction doInitAction(ByteCursor& body)
{
    DoInitAction init;
    // A sprite id precedes the bytecode, which is kept undecoded.
    init.spriteId = body.u16();
    init.actions = copy(body.rest());
    return init;
}

SetBackgroundColor setBackgroundColor(ByteCursor& body) { return {read::rgb(body)}; }

std::string frameLabel(ByteCursor& body) { return body.cstring(); }

namespace {

ButtonRecord buttonRecord(std::uint8_t flags, int version, ByteCursor& body)
{
    ButtonRecord record;
    // The low four flag bits are the button states. Version 2 always adds a colour transform, and
    // may add filters (0x10) and a blend mode (0x20).
    record.states = flags & 0x0F;
    record.characterId = body.u16();
    record.depth = body.u16();
    record.matrix = read::matrix(body);
    if (version == 2) {
        record.colorTransform = read::colorTransform(body, true);
        if (flags & 0x10)
            record.filters = read::filterList(body);
        if (flags & 0x20) {
            std::uint8_t mode = body.u8();
            record.blendMode = mode <= 1 || mode > 14 ? BlendMode::Normal : static_cast<BlendMode>(mode);
        }
    }
    return record;
}

}  // namespace

DefineButton defineButton(TagCode code, ByteCursor& body)
{
    DefineButton button;
    button.version = code == TagCode::DefineButton2 ? 2 : 1;
    button.id = body.u16();
    std::uint16_t actionOffset = 0;
    std::size_t actionStart = 0;
    if (button.version == 2) {
        button.trackAsMenu = (body.u8() & 0x01) != 0;
        // The position is saved before reading the offset, because the offset counts from this
        // field.
        actionStart = body.position();
        actionOffset = body.u16();
    }
    for (;;) {
        std::uint8_t flags = body.u8();
        if (flags == 0)
            break;
        button.records.push_back(buttonRecord(flags, button.version, body));
    }
    // A version 1 button has one action block, made of all the remaining bytes and fired by the
    // kOverDownToOverUp condition.
    if (button.version == 1) {
        ButtonAction release;
        release.conditions = kOverDownToOverUp;
        release.actions = copy(body.rest());
        button.actions.push_back(std::move(release));
        return button;
    }
    // An offset of 0 means the button has no actions.
    if (actionOffset == 0)
        return button;
    // The offset counts from the offset field itself; it must land after the records.
    std::size_t first = actionStart + actionOffset;
    // With the offset field at byte 3 and a value of 20, the first action record starts at byte
    // 23.
    if (first < body.position() || first > body.size())
        body.fail("button action offset outside the tag");
    body.skip(first - body.position());
    for (;;) {
        // Each record starts with its size, which counts these 4 header bytes, followed by its
        // condition word.
        std::uint16_t size = body.u16();
        std::uint16_t conditions = body.u16();
        ButtonAction action;
        // Conditions take the low 9 bits and the key code the top 7, so 0x0A01 gives conditions 1
        // and key code 5.
        action.conditions = conditions & 0x01FF;
        action.keyCode = static_cast<std::uint8_t>(conditions >> 9);
        // Size 0 marks the last record, which takes every remaining byte.
        if (size == 0) {
            action.actions = copy(body.rest());
            button.actions.push_back(std::move(action));
            break;
        }
        // A size below 4 could not even hold the header, and size - 4 would wrap.
        if (size < 4 || size - 4u > body.remaining())
            body.fail("button action record size outside the tag");
        action.actions = copy(body.bytes(size - 4u));
        button.actions.push_back(std::move(action));
    }
    return button;
}

void defineFontInfo(TagCode code, ByteCursor& body, DefineFont& font)
{
    body.u16();  // font id, already matched by the caller
    auto nameBytes = body.bytes(body.u8());
    font.name.assign(nameBytes.begin(), nameBytes.end());
    while (!font.name.empty() && font.name.back() == '\0')
        font.name.pop_back();
    // The flag bits sit lower here than in DefineFont2, from 0x20 for small text down to 0x01 for
    // wide codes.
    std::uint8_t flags = body.u8();
    font.smallText = (flags & 0x20) != 0;
    font.shiftJis = (flags & 0x10) != 0;
    font.ansi = (flags & 0x08) != 0;
    font.italic = (flags & 0x04) != 0;
    font.bold = (flags & 0x02) != 0;
    bool wideCodes = (flags & 0x01) != 0;
    // DefineFontInfo2 adds a language byte and always uses 16-bit codes, whatever the flag says.
    if (code == TagCode::DefineFontInfo2) {
        font.language = body.u8();
        wideCodes = true;
    }
    // Earlier codes are dropped. At most one code is read per existing glyph, and fewer if the
    // body ends first.
    font.codes.clear();
    for (std::size_t i = 0; i < font.glyphs.size() && !body.atEnd(); ++i)
        font.codes.push_back(wideCodes ? body.u16() : body.u8());
}

std::vector<std::pair<std::uint16_t, std::string>> exportAssets(ByteCursor& body)
{
    std::vector<std::pair<std::uint16_t, std::string>> result;
    std::uint16_t count = body.u16();
    // Each entry takes at least three bytes, so the count cannot outgrow the tag.
    for (std::uint16_t i = 0; i < count && !body.atEnd(); ++i) {
        std::uint16_t id = body.u16();
        result.emplace_back(id, body.cstring());
    }
    return result;
}

ImportedNames importAssets(TagCode code, ByteCursor& body)
{
    ImportedNames result;
    result.url = body.cstring();
    // ImportAssets2 has two reserved bytes between the URL and the list.
    if (code == TagCode::ImportAssets2) {
        body.u8();  // reserved
        body.u8();  // reserved
    }
    result.names = exportAssets(body);
    return result;
}

}  // namespace player::swf::parse
