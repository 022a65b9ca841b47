#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/bitmap/BitmapSource.h"
#include "player/swf/Movie.h"

namespace player::bitmap {

// Decodes a movie's bitmaps on first use and keeps them; failures are
// remembered (and listed) so a broken bitmap is tried only once.
class BitmapCache : public BitmapSource {
public:
    explicit BitmapCache(std::shared_ptr<const swf::Movie> movie) : movie_(std::move(movie)) {}

    // Decodes image formats other than JPEG (PNG, GIF) found in JPEG tags;
    // returns nullopt for data it cannot read.
    using ImageDecoder = std::function<std::optional<Bitmap>(std::span<const std::uint8_t>)>;
    void setImageDecoder(ImageDecoder decoder) { imageDecoder_ = std::move(decoder); }

    // Where ids are looked up when not in the movie itself: movies loaded
    // while it plays join its dictionary under ids of their own.
    using Lookup = std::function<const swf::Character*(std::uint16_t)>;
    void setLookup(Lookup lookup) { lookup_ = std::move(lookup); }

    const Bitmap* bitmap(std::uint16_t id) override;
    const std::vector<std::string>& problems() const { return problems_; }

private:
    Bitmap decodeOther(const swf::DefineBitsJpeg& def) const;

    std::shared_ptr<const swf::Movie> movie_;
    std::map<std::uint16_t, std::optional<Bitmap>> decoded_;
    std::vector<std::string> problems_;
    ImageDecoder imageDecoder_;
    Lookup lookup_;
};

}  // namespace player::bitmap
