#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "player/bitmap/Bitmap.h"
#include "player/swf/CharacterTypes.h"

namespace player::bitmap {

class BitmapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decoders for the bitmap characters. They check the claimed dimensions
// against the limits and the data before allocating, and throw BitmapError
// for anything they cannot turn into pixels.
Bitmap decodeLossless(const swf::DefineBitsLossless& def);
// jpegTables: the movie's shared tables, used by version 1 only.
Bitmap decodeJpeg(const swf::DefineBitsJpeg& def, std::span<const std::uint8_t> jpegTables);

}  // namespace player::bitmap
