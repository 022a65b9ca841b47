/*
 * Serves decoded bitmaps by character id, decoding each on first request. bitmap() picks the
 * decoder by tag kind and, for JPEG tags, by leading bytes: PNG or GIF data goes to the injected
 * image decoder when one is set, and everything else goes to the JPEG decoder with the movie's
 * shared tables.
 */
#include "player/bitmap/BitmapCache.h"

#include "player/bitmap/BitmapDecoder.h"

#include <algorithm>

namespace player::bitmap {

namespace {

bool isJpeg(const std::vector<std::uint8_t>& data)
{
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
    static const std::uint8_t gif[] = {'G', 'I', 'F', '8'};
    auto startsWith = [&](const std::uint8_t* magic) {
        // Data shorter than four bytes matches neither signature, so it is treated as JPEG.
        return data.size() >= 4 && std::equal(magic, magic + 4, data.begin());
    };
    return !startsWith(png) && !startsWith(gif);
}

}  // namespace

Bitmap BitmapCache::decodeOther(const swf::DefineBitsJpeg& def) const
{
    auto decoded = imageDecoder_(def.imageData);
    if (!decoded || decoded->width <= 0 || decoded->height <= 0 || decoded->width > kMaxSide ||
        decoded->height > kMaxSide)
        throw BitmapError("image data not readable");
    return std::move(*decoded);
}

const Bitmap* BitmapCache::bitmap(std::uint16_t id)
{
    auto it = decoded_.find(id);
    if (it == decoded_.end()) {
        std::optional<Bitmap> result;
        // When a lookup is set, it answers for every id instead of the movie.
        const swf::Character* character = lookup_ ? lookup_(id) : movie_->character(id);
        try {
            if (const auto* lossless = std::get_if<swf::DefineBitsLossless>(character))
                result = decodeLossless(*lossless);
            else if (const auto* jpeg = std::get_if<swf::DefineBitsJpeg>(character))
                result = isJpeg(jpeg->imageData) || !imageDecoder_
                             ? decodeJpeg(*jpeg, movie_->jpegTables)
                             : decodeOther(*jpeg);
        } catch (const BitmapError& error) {
            problems_.push_back("bitmap " + std::to_string(id) + ": " + error.what());
        }
        // An empty result is stored too, so a missing or broken id yields null on later calls
        // without being decoded again.
        it = decoded_.emplace(id, std::move(result)).first;
    }
    return it->second ? &*it->second : nullptr;
}

}  // namespace player::bitmap
