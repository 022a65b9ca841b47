#pragma once

#include "player/bitmap/Bitmap.h"
#include "player/video/YuvPicture.h"

namespace player::video {

// Studio-range BT.601 YUV to premultiplied ARGB. Chroma is taken from the
// sample covering each pixel, without interpolation: the recorded pictures
// of embedded video keep the 2x2 chroma blocks sharp. A picture with alpha
// is taken as premultiplied already, as the recorded pictures blend it.
class YuvConverter {
public:
    static void convert(const YuvPicture& picture, bitmap::Bitmap& out);
};

}  // namespace player::video
