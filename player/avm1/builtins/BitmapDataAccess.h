#pragma once

#include <memory>

#include "player/avm1/Value.h"

namespace player::avm1 {

class PixelBuffer;

// True for an object flash.display.BitmapData made, disposed or not.
bool isBitmapData(const Value& v);
// Its pixels; null when v is no bitmap or was disposed.
PixelBuffer* bitmapPixels(const Value& v);
// The same, for holders that must keep the pixels alive (a clip showing them).
std::shared_ptr<PixelBuffer> sharedBitmapPixels(const Value& v);

}  // namespace player::avm1
