#include "player/bitmap/Inflate.h"

#include <zlib.h>

#include "player/bitmap/BitmapDecoder.h"

namespace player::bitmap {

std::vector<std::uint8_t> inflateExactly(std::span<const std::uint8_t> data, std::size_t size)
{
    // Compressed data cannot expand beyond about 1032:1, so a claim larger
    // than that is refused before the buffer is made.
    if (size / 1032 > data.size() + 1)
        throw BitmapError("bitmap data too short for its size");
    std::vector<std::uint8_t> out(size);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw BitmapError("zlib initialisation failed");
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(size);
    int status = Z_OK;
    while (stream.avail_out > 0 && status == Z_OK)
        status = inflate(&stream, Z_NO_FLUSH);
    std::size_t produced = size - stream.avail_out;
    inflateEnd(&stream);
    if (produced < size)
        throw BitmapError("bitmap data ends early");
    return out;
}

}  // namespace player::bitmap
