#pragma once

#include <cstdint>
#include <vector>

#include "player/swf/Container.h"
#include "player/swf/TagWriter.h"
#include "player/swf/Types.h"

namespace player::swf {

struct MovieWriterHeader {
    std::uint8_t version = 10;
    Rect stage{0, 550 * 20, 0, 400 * 20};
    double frameRate = 24.0;
    // 0: the number of ShowFrame tags written.
    std::uint16_t frameCount = 0;
    Compression compression = Compression::None;
};

// A complete movie file around a tag stream (an End tag is appended).
std::vector<std::uint8_t> writeMovie(const MovieWriterHeader& header, const TagWriter& tags);

}  // namespace player::swf
