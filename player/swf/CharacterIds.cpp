/*
 * Rewrites character ids in copies when characters and timelines move between movies. A character
 * gets its new id, and each reference it holds goes through the map: bitmap fills in shape and
 * morph styles, fonts of text records and edit texts, button record characters, and sprite
 * timelines. A timeline has each frame's tags walked: placed and removed characters, init-action
 * sprites and started sounds are mapped. Sound ids sit in the first two bytes of raw bodies, so
 * they are read and written there directly.
 */
#include "player/swf/CharacterIds.h"

#include <type_traits>

namespace player::swf {

namespace {

// 0xFFFF in a bitmap fill means "no bitmap".
constexpr std::uint16_t kNoBitmap = 0xFFFF;

void setLeadingId(std::vector<std::uint8_t>& body, std::uint16_t id)
{
    // A body shorter than two bytes is left as it is.
    if (body.size() >= 2) {
        body[0] = static_cast<std::uint8_t>(id & 0xFF);
        body[1] = static_cast<std::uint8_t>(id >> 8);
    }
}

std::uint16_t leadingId(const std::vector<std::uint8_t>& body)
{
    // Low byte first. A body too short to hold an id yields 0, and that 0 is then passed to the
    // map.
    return body.size() >= 2 ? static_cast<std::uint16_t>(body[0] | (body[1] << 8)) : 0;
}

template <class Fill>
void mapFill(Fill& fill, const IdMap& map)
{
    // Only fills whose type isBitmap accepts and whose id is not the no-bitmap marker are mapped,
    // so the marker survives the move.
    if (isBitmap(fill.type) && fill.bitmapId != kNoBitmap)
        fill.bitmapId = map(fill.bitmapId);
}

void mapStyles(StyleArrays& styles, const IdMap& map)
{
    for (auto& fill : styles.fills)
        mapFill(fill, map);
    // A line style without a fill of its own has no id to map.
    for (auto& line : styles.lines)
        if (line.fill)
            mapFill(*line.fill, map);
}

void mapShape(Shape& shape, const IdMap& map)
{
    mapStyles(shape.styles, map);
    // Style changes that bring new style arrays carry fills of their own.
    for (auto& record : shape.records)
        if (auto* change = std::get_if<StyleChange>(&record); change && change->newStyles)
            mapStyles(*change->newStyles, map);
}

void mapFrame(Frame& frame, const IdMap& map)
{
    for (auto& tag : frame.tags) {
        if (auto* place = std::get_if<PlaceObject>(&tag)) {
            // Tags with no character id, such as moves at a depth, stay unchanged.
            if (place->characterId)
                place->characterId = map(*place->characterId);
        } else if (auto* remove = std::get_if<RemoveObject>(&tag)) {
            if (remove->characterId)
                remove->characterId = map(*remove->characterId);
        } else if (auto* init = std::get_if<DoInitAction>(&tag)) {
            init->spriteId = map(init->spriteId);
        } else if (auto* sound = std::get_if<StartSound>(&tag)) {
            // A sound started by class name has no id in its body; otherwise the sound id is in
            // the body's first two bytes.
            if (!sound->byClassName)
                setLeadingId(sound->body, map(leadingId(sound->body)));
        }
    }
}

}  // namespace

Timeline withMappedIds(const Timeline& timeline, const IdMap& map)
{
    Timeline copy = timeline;
    for (auto& frame : copy.frames)
        mapFrame(frame, map);
    return copy;
}

Character withMappedIds(const Character& character, std::uint16_t newId, const IdMap& map)
{
    Character copy = character;
    std::visit(
        [&](auto& c) {
            using Kind = std::decay_t<decltype(c)>;
            // Every kind gets newId; kinds with no branch below (bitmaps, fonts, videos) need
            // nothing else.
            c.id = newId;
            if constexpr (std::is_same_v<Kind, DefineShape>) {
                mapShape(c.shape, map);
            } else if constexpr (std::is_same_v<Kind, DefineMorphShape>) {
                for (auto& fill : c.fills)
                    mapFill(fill, map);
                for (auto& line : c.lines)
                    if (line.fill)
                        mapFill(*line.fill, map);
            } else if constexpr (std::is_same_v<Kind, DefineSprite>) {
                // Uses the timeline overload, so the sprite's own placements, init actions and
                // sounds are mapped.
                c.timeline = withMappedIds(c.timeline, map);
            } else if constexpr (std::is_same_v<Kind, DefineText>) {
                for (auto& record : c.records)
                    if (record.fontId)
                        record.fontId = map(*record.fontId);
            } else if constexpr (std::is_same_v<Kind, DefineEditText>) {
                if (c.fontId)
                    c.fontId = map(*c.fontId);
            } else if constexpr (std::is_same_v<Kind, DefineButton>) {
                for (auto& record : c.records)
                    record.characterId = map(record.characterId);
                // The sound records inside would need their own mapping;
                // a moved button plays no transition sounds.
                c.soundBody.clear();
            } else if constexpr (std::is_same_v<Kind, DefineSound>) {
                // The body repeats the id in its first two bytes. It is set to newId rather than
                // mapped, so the body and the id field agree.
                setLeadingId(c.body, newId);
            }
        },
        copy);
    return copy;
}

}  // namespace player::swf
