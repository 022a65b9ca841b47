#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "player/bitmap/Bitmap.h"

namespace player::video {

// Turns one stream's frame payloads, fed in order, into pictures. Inter
// frames build on what was decoded before, so a caller that jumps must
// reset() and start again from a key frame.
class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;

    // Decodes the next payload into `out` (premultiplied ARGB, the stream's
    // coded size). On failure `out` is left as it was and the reason is
    // returned; later frames may still decode.
    virtual std::optional<std::string> decode(std::span<const std::uint8_t> payload,
                                              bitmap::Bitmap& out) = 0;
    // Whether a payload can be decoded without any frame before it.
    virtual bool isKeyframe(std::span<const std::uint8_t> payload) const = 0;
    virtual void reset() = 0;
};

// A decoder for a DefineVideoStream codec id with its deblocking setting;
// nullptr when this build cannot decode that codec.
std::unique_ptr<VideoDecoder> makeVideoDecoder(std::uint8_t codec, std::uint8_t deblocking);

}  // namespace player::video
