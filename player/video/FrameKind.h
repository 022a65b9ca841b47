#pragma once

#include <cstdint>
#include <span>

namespace player::video {

// Whether a payload of the given DefineVideoStream codec stands alone (an
// intra frame), read from the codec's own frame header. Unknown codecs and
// payloads too short to tell count as dependent, so playback falls back to
// decoding from the stream's first frame.
bool isKeyframe(std::uint8_t codec, std::span<const std::uint8_t> payload);

}  // namespace player::video
