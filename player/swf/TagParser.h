#pragma once

#include "player/swf/ByteCursor.h"
#include "player/swf/CharacterTypes.h"
#include "player/swf/PlaceTypes.h"
#include "player/swf/ShapeTypes.h"
#include "player/swf/TagCode.h"
#include "player/swf/Timeline.h"

// Parsers for single tag bodies. Each reads only from the bounded cursor over
// its tag's body; trailing bytes that a tag does not define are ignored.
namespace player::swf::parse {

DefineShape defineShape(TagCode code, ByteCursor& body);
DefineMorphShape defineMorphShape(TagCode code, ByteCursor& body);
PlaceObject placeObject(TagCode code, ByteCursor& body);
RemoveObject removeObject(TagCode code, ByteCursor& body);
DefineBitsJpeg defineBitsJpeg(TagCode code, ByteCursor& body);
DefineBitsLossless defineBitsLossless(TagCode code, ByteCursor& body);
DefineFont defineFont(TagCode code, ByteCursor& body);
DefineText defineText(TagCode code, ByteCursor& body);
DefineEditText defineEditText(ByteCursor& body);
DoAction doAction(ByteCursor& body);
DoInitAction doInitAction(ByteCursor& body);
SetBackgroundColor setBackgroundColor(ByteCursor& body);
std::string frameLabel(ByteCursor& body);
DefineButton defineButton(TagCode code, ByteCursor& body);
// DefineFontInfo / DefineFontInfo2: the name, style and character codes of
// an earlier DefineFont (version 1), written into that font.
void defineFontInfo(TagCode code, ByteCursor& body, DefineFont& font);
// ExportAssets: (character id, linkage name) pairs.
std::vector<std::pair<std::uint16_t, std::string>> exportAssets(ByteCursor& body);
// ImportAssets / ImportAssets2: the source URL, then (id, name) pairs as
// ExportAssets lists them.
struct ImportedNames {
    std::string url;
    std::vector<std::pair<std::uint16_t, std::string>> names;
};
ImportedNames importAssets(TagCode code, ByteCursor& body);

}  // namespace player::swf::parse
