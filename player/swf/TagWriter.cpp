/*
 * Serializes the in-memory tag structs back into a tag stream, following the field layouts that
 * TagParser reads. Each tag method builds the body in a local ByteWriter and passes it to raw,
 * which adds the short or long header and appends the result to out_. Optional fields are written
 * exactly when their std::optional holds a value, and the matching flag bits come from the same
 * test, so flags and fields agree. showFrame also counts frames in frames_, and defineSprite nests
 * another TagWriter's output inside a DefineSprite body. Bad versions and counts that cannot be
 * encoded throw std::invalid_argument before that tag reaches out_.
 */
#include "player/swf/TagWriter.h"

#include <stdexcept>

#include "player/swf/BitWriter.h"
#include "player/swf/RecordWriter.h"

namespace player::swf {

// Bodies under 63 bytes fit the 6-bit length field. From 63 on, the field holds 0x3F and a 32-bit
// length follows, since 0x3F in the short field always means the long form. A 3-byte
// SetBackgroundColor body (code 9) gets the header (9 << 6) | 3 = 0x0243.
void TagWriter::raw(std::uint16_t code, std::span<const std::uint8_t> body)
{
    if (body.size() < 0x3F) {
        out_.u16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        out_.u16(static_cast<std::uint16_t>((code << 6) | 0x3F));
        out_.u32(static_cast<std::uint32_t>(body.size()));
    }
    out_.bytes(body);
}

void TagWriter::showFrame()
{
    raw(TagCode::ShowFrame, {});
    // frames_ counts every ShowFrame written through this writer.
    ++frames_;
}

void TagWriter::end() { raw(TagCode::End, {}); }

void TagWriter::fileAttributes(std::uint32_t flags)
{
    ByteWriter body;
    body.u32(flags);
    raw(TagCode::FileAttributes, body.data());
}

void TagWriter::setBackgroundColor(Rgba color)
{
    ByteWriter body;
    write::rgb(body, color);
    raw(TagCode::SetBackgroundColor, body.data());
}

void TagWriter::frameLabel(std::string_view label)
{
    ByteWriter body;
    body.cstring(label);
    raw(TagCode::FrameLabel, body.data());
}

void TagWriter::defineShape(const DefineShape& shape)
{
    static constexpr TagCode codes[] = {TagCode::DefineShape, TagCode::DefineShape2,
                                        TagCode::DefineShape3, TagCode::DefineShape4};
    // The version is checked first because it indexes codes[] below.
    if (shape.version < 1 || shape.version > 4)
        throw std::invalid_argument("shape version must be 1..4");
    ByteWriter body;
    body.u16(shape.id);
    write::rect(body, shape.bounds);
    // Edge bounds and the flags byte exist only in version 4, with the bits that
    // parse::defineShape reads.
    if (shape.version == 4) {
        write::rect(body, shape.edgeBounds);
        body.u8(static_cast<std::uint8_t>((shape.usesFillWindingRule ? 4 : 0) |
                                          (shape.usesNonScalingStrokes ? 2 : 0) |
                                          (shape.usesScalingStrokes ? 1 : 0)));
    }
    write::shapeWithStyle(body, shape.shape, shape.version);
    raw(codes[shape.version - 1], body.data());
}

void TagWriter::defineMorphShape(const DefineMorphShape& morph)
{
    ByteWriter body;
    body.u16(morph.id);
    write::rect(body, morph.startBounds);
    write::rect(body, morph.endBounds);
    if (morph.version == 2) {
        write::rect(body, morph.startEdgeBounds);
        write::rect(body, morph.endEdgeBounds);
        body.u8(static_cast<std::uint8_t>((morph.usesNonScalingStrokes ? 2 : 0) |
                                          (morph.usesScalingStrokes ? 1 : 0)));
    }
    // Everything after the end-edges offset is built in its own buffer first, because the offset
    // must be written ahead of it and equals its size.
    ByteWriter rest;
    // Counts below 255 take one byte. Larger counts write 0xFF and then a 16-bit value, so 300
    // gives 0xFF then 300. 255 itself needs the long form because 0xFF is the escape.
    auto count = [&](std::size_t n) {
        if (n < 0xFF) {
            rest.u8(static_cast<std::uint8_t>(n));
        } else {
            rest.u8(0xFF);
            rest.u16(static_cast<std::uint16_t>(n));
        }
    };
    count(morph.fills.size());
    for (const auto& fill : morph.fills)
        write::morphFillStyle(rest, fill);
    count(morph.lines.size());
    for (const auto& line : morph.lines)
        write::morphLineStyle(rest, line, morph.version);
    // The start edges use the real style index widths.
    unsigned fillBits = BitWriter::unsignedBits(static_cast<std::uint32_t>(morph.fills.size()));
    unsigned lineBits = BitWriter::unsignedBits(static_cast<std::uint32_t>(morph.lines.size()));
    // Fill bits go in the high nibble and line bits in the low one, ahead of the start records,
    // which are written with version 3 passed on.
    rest.u8(static_cast<std::uint8_t>((fillBits << 4) | lineBits));
    write::shapeRecords(rest, morph.startRecords, 3, fillBits, lineBits);
    // The offset is the size of rest. parse::defineMorphShape adds it to the position right after
    // this field to find the end edges.
    body.u32(static_cast<std::uint32_t>(rest.size()));
    body.bytes(rest.data());
    // The end records follow through write::shape, with no style arrays.
    write::shape(body, morph.endRecords);
    raw(morph.version == 2 ? TagCode::DefineMorphShape2 : TagCode::DefineMorphShape, body.data());
}

void TagWriter::placeObject(const PlaceObject& place)
{
    ByteWriter body;
    if (place.version == 1) {
        // Version 1 has no flags, so the character id is required. A missing matrix is written as
        // a default-constructed Matrix, and the colour transform is written without alpha.
        if (!place.characterId)
            throw std::invalid_argument("PlaceObject needs a character");
        body.u16(*place.characterId);
        body.u16(place.depth);
        write::matrix(body, place.matrix.value_or(Matrix{}));
        if (place.colorTransform)
            write::colorTransform(body, *place.colorTransform, false);
        raw(TagCode::PlaceObject, body.data());
        return;
    }
    bool v3 = place.version == 3;
    // Flag bits follow from which optionals are set, at the bit positions that parse::placeObject
    // tests.
    unsigned flags = (place.clipActions ? 0x80u : 0u) | (place.clipDepth ? 0x40u : 0u) |
                     (place.name ? 0x20u : 0u) | (place.ratio ? 0x10u : 0u) |
                     (place.colorTransform ? 0x08u : 0u) | (place.matrix ? 0x04u : 0u) |
                     (place.characterId ? 0x02u : 0u) | (place.move ? 0x01u : 0u);
    body.u8(static_cast<std::uint8_t>(flags));
    if (v3) {
        unsigned flags3 = (place.backgroundColor ? 0x40u : 0u) | (place.visible ? 0x20u : 0u) |
                          (place.className ? 0x08u : 0u) | (place.cacheAsBitmap ? 0x04u : 0u) |
                          (place.blendMode ? 0x02u : 0u) | (place.filters ? 0x01u : 0u);
        body.u8(static_cast<std::uint8_t>(flags3));
    }
    body.u16(place.depth);
    // The fields follow in the order parse::placeObject reads them. The class name, like every
    // field in the second block, is written only for version 3 and ignored for version 2.
    if (v3 && place.className)
        body.cstring(*place.className);
    if (place.characterId)
        body.u16(*place.characterId);
    if (place.matrix)
        write::matrix(body, *place.matrix);
    if (place.colorTransform)
        write::colorTransform(body, *place.colorTransform, true);
    if (place.ratio)
        body.u16(*place.ratio);
    if (place.name)
        body.cstring(*place.name);
    if (place.clipDepth)
        body.u16(*place.clipDepth);
    if (v3) {
        if (place.filters)
            write::filterList(body, *place.filters);
        if (place.blendMode)
            body.u8(static_cast<std::uint8_t>(*place.blendMode));
        if (place.cacheAsBitmap)
            body.u8(*place.cacheAsBitmap);
        // visible is written whenever it is set, as 1 or 0, so a set false still emits the field.
        if (place.visible)
            body.u8(*place.visible ? 1 : 0);
        if (place.backgroundColor)
            write::rgba(body, *place.backgroundColor);
    }
    if (place.clipActions)
        body.bytes(*place.clipActions);
    raw(v3 ? TagCode::PlaceObject3 : TagCode::PlaceObject2, body.data());
}

void TagWriter::removeObject(const RemoveObject& remove)
{
    ByteWriter body;
    if (remove.characterId)
        body.u16(*remove.characterId);
    body.u16(remove.depth);
    // A character id selects the version 1 tag; without one, RemoveObject2 holds just the depth.
    raw(remove.characterId ? TagCode::RemoveObject : TagCode::RemoveObject2, body.data());
}

void TagWriter::defineSprite(std::uint16_t id, std::uint16_t frameCount, TagWriter& inner)
{
    ByteWriter body;
    body.u16(id);
    body.u16(frameCount);
    // The inner writer's tags go in verbatim, followed by a zero header that reads as an End tag.
    // frameCount comes from the caller, not from the inner writer's count.
    body.bytes(inner.bytes());
    body.u16(0);  // End
    raw(TagCode::DefineSprite, body.data());
}

void TagWriter::defineBitsLossless(const DefineBitsLossless& bitmap)
{
    ByteWriter body;
    body.u16(bitmap.id);
    body.u8(static_cast<std::uint8_t>(bitmap.format));
    body.u16(bitmap.width);
    body.u16(bitmap.height);
    if (bitmap.format == LosslessFormat::ColorMapped8) {
        // The table size is stored minus one, so only 1 to 256 entries fit; 256 becomes byte 255.
        if (bitmap.colorTableSize < 1 || bitmap.colorTableSize > 256)
            throw std::invalid_argument("colour table needs 1..256 entries");
        body.u8(static_cast<std::uint8_t>(bitmap.colorTableSize - 1));
    }
    body.bytes(bitmap.zlibData);
    raw(bitmap.version == 2 ? TagCode::DefineBitsLossless2 : TagCode::DefineBitsLossless,
        body.data());
}

void TagWriter::defineBitsJpeg(const DefineBitsJpeg& bitmap)
{
    static constexpr TagCode codes[] = {TagCode::DefineBits, TagCode::DefineBitsJPEG2,
                                        TagCode::DefineBitsJPEG3, TagCode::DefineBitsJPEG4};
    if (bitmap.version < 1 || bitmap.version > 4)
        throw std::invalid_argument("bitmap version must be 1..4");
    ByteWriter body;
    body.u16(bitmap.id);
    if (bitmap.version >= 3) {
        // The first field is the image data length, which the reader uses to split the image from
        // the alpha data.
        body.u32(static_cast<std::uint32_t>(bitmap.imageData.size()));
        if (bitmap.version == 4)
            body.u16(static_cast<std::uint16_t>(bitmap.deblocking * 256.0f));
        body.bytes(bitmap.imageData);
        body.bytes(bitmap.alphaData);
    } else {
        body.bytes(bitmap.imageData);
    }
    raw(codes[bitmap.version - 1], body.data());
}

void TagWriter::jpegTables(std::span<const std::uint8_t> tables) { raw(TagCode::JPEGTables, tables); }

void TagWriter::defineFont(const DefineFont& font)
{
    std::vector<ByteWriter> glyphs(font.glyphs.size());
    for (std::size_t i = 0; i < font.glyphs.size(); ++i)
        write::shape(glyphs[i], font.glyphs[i].records);

    ByteWriter body;
    body.u16(font.id);
    if (font.version == 1) {
        // Version 1 offsets count from the start of the offset table, which takes 2 bytes per
        // glyph. Glyphs of 5, 7 and 4 bytes get offsets 6, 11 and 18.
        std::uint32_t offset = static_cast<std::uint32_t>(2 * glyphs.size());
        for (const auto& glyph : glyphs) {
            body.u16(static_cast<std::uint16_t>(offset));
            offset += static_cast<std::uint32_t>(glyph.size());
        }
        for (const auto& glyph : glyphs)
            body.bytes(glyph.data());
        raw(TagCode::DefineFont, body.data());
        return;
    }
    // Offsets and codes are always written wide: simpler and always valid.
    unsigned flags = (font.hasLayout ? 0x80u : 0u) | (font.shiftJis ? 0x40u : 0u) |
                     (font.smallText ? 0x20u : 0u) | (font.ansi ? 0x10u : 0u) | 0x08u | 0x04u |
                     (font.italic ? 0x02u : 0u) | (font.bold ? 0x01u : 0u);
    body.u8(static_cast<std::uint8_t>(flags));
    body.u8(font.language);
    // The name length takes one byte, ahead of the raw name bytes.
    body.u8(static_cast<std::uint8_t>(font.name.size()));
    body.bytes({reinterpret_cast<const std::uint8_t*>(font.name.data()), font.name.size()});
    body.u16(static_cast<std::uint16_t>(glyphs.size()));
    // The table holds one 4-byte offset per glyph plus the code-table offset. Two glyphs of 10 and
    // 12 bytes get offsets 8 and 18, and the code table starts at 30.
    std::uint32_t offset = static_cast<std::uint32_t>(4 * (glyphs.size() + 1));
    for (const auto& glyph : glyphs) {
        body.u32(offset);
        offset += static_cast<std::uint32_t>(glyph.size());
    }
    body.u32(offset);
    for (const auto& glyph : glyphs)
        body.bytes(glyph.data());
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        body.u16(i < font.codes.size() ? font.codes[i] : 0);
    if (font.hasLayout) {
        body.s16(font.ascent);
        body.s16(font.descent);
        body.s16(font.leading);
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            body.s16(i < font.advances.size() ? font.advances[i] : 0);
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            write::rect(body, i < font.glyphBounds.size() ? font.glyphBounds[i] : Rect{});
        body.u16(static_cast<std::uint16_t>(font.kerning.size()));
        // Kerning codes are 16-bit, to match the wide-codes flag set above.
        for (const auto& pair : font.kerning) {
            body.u16(pair.left);
            body.u16(pair.right);
            body.s16(pair.adjustment);
        }
    }
    raw(font.version == 3 ? TagCode::DefineFont3 : TagCode::DefineFont2, body.data());
}

void TagWriter::defineText(const DefineText& text)
{
    unsigned glyphBits = 0;
    unsigned advanceBits = 0;
    // One index width and one advance width serve the whole tag, so each is the largest any glyph
    // in any record needs.
    for (const auto& record : text.records)
        for (const auto& glyph : record.glyphs) {
            glyphBits = std::max(glyphBits, BitWriter::unsignedBits(glyph.index));
            advanceBits = std::max(advanceBits, BitWriter::signedBits(glyph.advance));
        }
    ByteWriter body;
    body.u16(text.id);
    write::rect(body, text.bounds);
    write::matrix(body, text.matrix);
    body.u8(static_cast<std::uint8_t>(glyphBits));
    body.u8(static_cast<std::uint8_t>(advanceBits));
    for (const auto& record : text.records) {
        // Bit 0x80 marks a record and keeps the flags byte from reading as the 0 terminator; the
        // other bits follow the optionals.
        unsigned flags = 0x80u | (record.fontId ? 0x08u : 0u) | (record.color ? 0x04u : 0u) |
                         (record.yOffset ? 0x02u : 0u) | (record.xOffset ? 0x01u : 0u);
        body.u8(static_cast<std::uint8_t>(flags));
        if (record.fontId)
            body.u16(*record.fontId);
        if (record.color) {
            if (text.version == 2)
                write::rgba(body, *record.color);
            else
                write::rgb(body, *record.color);
        }
        if (record.xOffset)
            body.s16(*record.xOffset);
        if (record.yOffset)
            body.s16(*record.yOffset);
        // The height is written only together with a font id, which is where the reader expects
        // it.
        if (record.fontId)
            body.u16(record.height);
        // The glyph count must fit in one byte.
        if (record.glyphs.size() > 0xFF)
            throw std::invalid_argument("too many glyphs in one text record");
        body.u8(static_cast<std::uint8_t>(record.glyphs.size()));
        BitWriter bits(body);
        for (const auto& glyph : record.glyphs) {
            bits.ub(glyphBits, glyph.index);
            bits.sb(advanceBits, glyph.advance);
        }
    }
    // A zero byte ends the record list.
    body.u8(0);
    raw(text.version == 2 ? TagCode::DefineText2 : TagCode::DefineText, body.data());
}

void TagWriter::defineEditText(const DefineEditText& edit)
{
    ByteWriter body;
    body.u16(edit.id);
    write::rect(body, edit.bounds);
    // Presence flags come from which optionals are set, at the bit positions that
    // parse::defineEditText tests.
    unsigned high = (edit.initialText ? 0x80u : 0u) | (edit.wordWrap ? 0x40u : 0u) |
                    (edit.multiline ? 0x20u : 0u) | (edit.password ? 0x10u : 0u) |
                    (edit.readOnly ? 0x08u : 0u) | (edit.textColor ? 0x04u : 0u) |
                    (edit.maxLength ? 0x02u : 0u) | (edit.fontId ? 0x01u : 0u);
    unsigned low = (edit.fontClass ? 0x80u : 0u) | (edit.autoSize ? 0x40u : 0u) |
                   (edit.hasLayout ? 0x20u : 0u) | (edit.noSelect ? 0x10u : 0u) |
                   (edit.border ? 0x08u : 0u) | (edit.wasStatic ? 0x04u : 0u) |
                   (edit.html ? 0x02u : 0u) | (edit.useOutlines ? 0x01u : 0u);
    body.u8(static_cast<std::uint8_t>(high));
    body.u8(static_cast<std::uint8_t>(low));
    if (edit.fontId)
        body.u16(*edit.fontId);
    if (edit.fontClass)
        body.cstring(*edit.fontClass);
    // The height is written whenever a font id or a font class is written.
    if (edit.fontId || edit.fontClass)
        body.u16(edit.fontHeight);
    if (edit.textColor)
        write::rgba(body, *edit.textColor);
    if (edit.maxLength)
        body.u16(*edit.maxLength);
    if (edit.hasLayout) {
        body.u8(static_cast<std::uint8_t>(edit.align));
        body.u16(edit.leftMargin);
        body.u16(edit.rightMargin);
        body.u16(edit.indent);
        body.s16(edit.leading);
    }
    body.cstring(edit.variableName);
    if (edit.initialText)
        body.cstring(*edit.initialText);
    raw(TagCode::DefineEditText, body.data());
}

void TagWriter::doAction(const DoAction& action) { raw(TagCode::DoAction, action.actions); }

void TagWriter::doInitAction(const DoInitAction& action)
{
    ByteWriter body;
    body.u16(action.spriteId);
    body.bytes(action.actions);
    raw(TagCode::DoInitAction, body.data());
}

void TagWriter::defineButton(const DefineButton& button)
{
    if (button.version != 1 && button.version != 2)
        throw std::invalid_argument("button version must be 1 or 2");
    ByteWriter body;
    body.u16(button.id);
    std::size_t offsetAt = 0;
    // Version 2 reserves a 16-bit action offset, which is patched once its target is known.
    if (button.version == 2) {
        body.u8(button.trackAsMenu ? 1 : 0);
        offsetAt = body.data().size();
        body.u16(0);  // patched below once the records are written
    }
    for (const auto& record : button.records) {
        // Filter and blend flags are set only when there is something to write, so a Normal blend
        // mode with no filters writes neither.
        std::uint8_t flags = record.states & 0x0F;
        if (button.version == 2) {
            if (!record.filters.empty())
                flags |= 0x10;
            if (record.blendMode != BlendMode::Normal)
                flags |= 0x20;
        }
        body.u8(flags);
        body.u16(record.characterId);
        body.u16(record.depth);
        write::matrix(body, record.matrix);
        if (button.version == 2) {
            write::colorTransform(body, record.colorTransform, true);
            if (!record.filters.empty())
                write::filterList(body, record.filters);
            if (record.blendMode != BlendMode::Normal)
                body.u8(static_cast<std::uint8_t>(record.blendMode));
        }
    }
    // A zero byte ends the record list.
    body.u8(0);
    if (button.version == 1) {
        // Version 1 keeps only the first action's bytes; its conditions are not written.
        if (!button.actions.empty())
            body.bytes(button.actions.front().actions);
        raw(TagCode::DefineButton, body.data());
    } else {
        if (!button.actions.empty()) {
            std::size_t first = body.data().size();
            std::vector<std::uint8_t> bytes = body.data();
            // The offset counts from the offset field to the first action record and is stored low
            // byte first. With the field at byte 3 and the records ending at 25, it is 22.
            auto offset = static_cast<std::uint16_t>(first - offsetAt);
            bytes[offsetAt] = static_cast<std::uint8_t>(offset & 0xFF);
            bytes[offsetAt + 1] = static_cast<std::uint8_t>(offset >> 8);
            ByteWriter actions;
            for (std::size_t i = 0; i < button.actions.size(); ++i) {
                const auto& action = button.actions[i];
                bool last = i + 1 == button.actions.size();
                // The size of every record but the last counts its 4 header bytes. The last record
                // gets 0, which the reader takes as the rest of the tag.
                actions.u16(last ? 0 : static_cast<std::uint16_t>(action.actions.size() + 4));
                // Conditions fill the low 9 bits and the key code the top 7.
                actions.u16(static_cast<std::uint16_t>((action.conditions & 0x01FF) | (action.keyCode << 9)));
                actions.bytes(action.actions);
            }
            bytes.insert(bytes.end(), actions.data().begin(), actions.data().end());
            raw(TagCode::DefineButton2, bytes);
        } else {
            // With no actions the offset stays 0, which the reader treats as no actions.
            raw(TagCode::DefineButton2, body.data());
        }
    }
    // A colour transform and a sound body go out as separate tags after the button tag, not inside
    // it.
    if (button.colorTransform) {
        ByteWriter cx;
        cx.u16(button.id);
        write::colorTransform(cx, *button.colorTransform, false);
        raw(TagCode::DefineButtonCxform, cx.data());
    }
    if (!button.soundBody.empty())
        raw(TagCode::DefineButtonSound, button.soundBody);
}

void TagWriter::exportAssets(const std::vector<std::pair<std::uint16_t, std::string>>& names)
{
    ByteWriter body;
    body.u16(static_cast<std::uint16_t>(names.size()));
    for (const auto& [id, name] : names) {
        body.u16(id);
        body.cstring(name);
    }
    raw(TagCode::ExportAssets, body.data());
}

void TagWriter::importAssets(std::string_view url,
                             const std::vector<std::pair<std::uint16_t, std::string>>& names, bool version2)
{
    ByteWriter body;
    body.cstring(url);
    // Version 2 puts two bytes, 1 and 0, between the URL and the list; the reader skips them.
    if (version2) {
        body.u8(1);
        body.u8(0);
    }
    body.u16(static_cast<std::uint16_t>(names.size()));
    for (const auto& [id, name] : names) {
        body.u16(id);
        body.cstring(name);
    }
    raw(version2 ? TagCode::ImportAssets2 : TagCode::ImportAssets, body.data());
}

}  // namespace player::swf
