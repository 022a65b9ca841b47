#pragma once

#include <vector>

#include "player/swf/ByteCursor.h"
#include "player/swf/PlaceTypes.h"
#include "player/swf/ShapeTypes.h"
#include "player/swf/Types.h"

// Readers for the records that tags are made of. Each one starts at a byte
// boundary and leaves the cursor at the byte after the record.
namespace player::swf::read {

Rect rect(ByteCursor& in);
Matrix matrix(ByteCursor& in);
ColorTransform colorTransform(ByteCursor& in, bool withAlpha);
Rgba rgb(ByteCursor& in);
Rgba rgba(ByteCursor& in);

// shapeVersion 1..4 decides colour sizes, count extensions and line style 2.
FillStyle fillStyle(ByteCursor& in, int shapeVersion);
LineStyle lineStyle(ByteCursor& in, int shapeVersion);
StyleArrays styleArrays(ByteCursor& in, int shapeVersion);
// Records up to and including the end record.
std::vector<ShapeRecord> shapeRecords(ByteCursor& in, int shapeVersion, unsigned fillBits,
                                      unsigned lineBits);
// SHAPEWITHSTYLE: style arrays, then records.
Shape shapeWithStyle(ByteCursor& in, int shapeVersion);
// SHAPE: records only (glyphs, morph edges).
std::vector<ShapeRecord> shape(ByteCursor& in);

MorphFillStyle morphFillStyle(ByteCursor& in);
MorphLineStyle morphLineStyle(ByteCursor& in, int morphVersion);

std::vector<Filter> filterList(ByteCursor& in);

}  // namespace player::swf::read
