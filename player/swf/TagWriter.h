#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/swf/ByteWriter.h"
#include "player/swf/CharacterTypes.h"
#include "player/swf/PlaceTypes.h"
#include "player/swf/ShapeTypes.h"
#include "player/swf/TagCode.h"
#include "player/swf/Timeline.h"

namespace player::swf {

// Builds a tag stream, for a whole movie or for the inside of a sprite. Each
// method writes one tag with the layout the parser reads.
class TagWriter {
public:
    // Any tag from a ready body (also for hand-made malformed fixtures).
    void raw(std::uint16_t code, std::span<const std::uint8_t> body);
    void raw(TagCode code, std::span<const std::uint8_t> body)
    {
        raw(static_cast<std::uint16_t>(code), body);
    }

    void showFrame();
    void end();
    void fileAttributes(std::uint32_t flags);
    void setBackgroundColor(Rgba color);
    void frameLabel(std::string_view label);
    void defineShape(const DefineShape& shape);
    void defineMorphShape(const DefineMorphShape& morph);
    // version 1, 2 or 3 of the tag (version 3 is PlaceObject3).
    void placeObject(const PlaceObject& place);
    void removeObject(const RemoveObject& remove);
    void defineSprite(std::uint16_t id, std::uint16_t frameCount, TagWriter& inner);
    void defineBitsLossless(const DefineBitsLossless& bitmap);
    void defineBitsJpeg(const DefineBitsJpeg& bitmap);
    void jpegTables(std::span<const std::uint8_t> tables);
    void defineFont(const DefineFont& font);
    void defineText(const DefineText& text);
    void defineEditText(const DefineEditText& edit);
    void doAction(const DoAction& action);
    void doInitAction(const DoInitAction& action);
    // DefineButton (version 1: the first action's code is the release
    // handler) or DefineButton2; a colour transform or sound body adds
    // DefineButtonCxform / DefineButtonSound after it.
    void defineButton(const DefineButton& button);
    void exportAssets(const std::vector<std::pair<std::uint16_t, std::string>>& names);
    // ImportAssets (file versions up to 7) or ImportAssets2.
    void importAssets(std::string_view url, const std::vector<std::pair<std::uint16_t, std::string>>& names,
                      bool version2 = false);

    std::uint16_t frames() const { return frames_; }
    const std::vector<std::uint8_t>& bytes() const { return out_.data(); }

private:
    ByteWriter out_;
    std::uint16_t frames_ = 0;
};

}  // namespace player::swf
