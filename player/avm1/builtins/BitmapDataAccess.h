#pragma once

#include "player/avm1/Value.h"

namespace player::avm1 {

class PixelBuffer;

// True for an object flash.display.BitmapData made, disposed or not.
bool isBitmapData(const Value& v);
// Its pixels; null when v is no bitmap or was disposed.
PixelBuffer* bitmapPixels(const Value& v);

}  // namespace player::avm1
