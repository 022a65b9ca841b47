#include "player/bitmap/BitmapCache.h"

#include "player/bitmap/BitmapDecoder.h"

namespace player::bitmap {

const Bitmap* BitmapCache::bitmap(std::uint16_t id)
{
    auto it = decoded_.find(id);
    if (it == decoded_.end()) {
        std::optional<Bitmap> result;
        const swf::Character* character = movie_->character(id);
        try {
            if (const auto* lossless = std::get_if<swf::DefineBitsLossless>(character))
                result = decodeLossless(*lossless);
            else if (const auto* jpeg = std::get_if<swf::DefineBitsJpeg>(character))
                result = decodeJpeg(*jpeg, movie_->jpegTables);
        } catch (const BitmapError& error) {
            problems_.push_back("bitmap " + std::to_string(id) + ": " + error.what());
        }
        it = decoded_.emplace(id, std::move(result)).first;
    }
    return it->second ? &*it->second : nullptr;
}

}  // namespace player::bitmap
