#pragma once

#include <vector>

#include "player/swf/ByteWriter.h"
#include "player/swf/PlaceTypes.h"
#include "player/swf/ShapeTypes.h"
#include "player/swf/Types.h"

// Writers for the records of RecordReader.h, with the same layouts. Values
// that the format cannot hold throw std::invalid_argument.
namespace player::swf::write {

void rect(ByteWriter& out, const Rect& r);
void matrix(ByteWriter& out, const Matrix& m);
void colorTransform(ByteWriter& out, const ColorTransform& cx, bool withAlpha);
void rgb(ByteWriter& out, Rgba c);
void rgba(ByteWriter& out, Rgba c);

void fillStyle(ByteWriter& out, const FillStyle& fill, int shapeVersion);
void lineStyle(ByteWriter& out, const LineStyle& line, int shapeVersion);
void styleArrays(ByteWriter& out, const StyleArrays& styles, int shapeVersion);
void shapeRecords(ByteWriter& out, const std::vector<ShapeRecord>& records, int shapeVersion,
                  unsigned fillBits, unsigned lineBits);
void shapeWithStyle(ByteWriter& out, const Shape& shape, int shapeVersion);
// Records only, with fill and line index widths of 1 (glyphs, morph edges).
void shape(ByteWriter& out, const std::vector<ShapeRecord>& records);

void morphFillStyle(ByteWriter& out, const MorphFillStyle& fill);
void morphLineStyle(ByteWriter& out, const MorphLineStyle& line, int morphVersion);

void filterList(ByteWriter& out, const std::vector<Filter>& filters);

}  // namespace player::swf::write
