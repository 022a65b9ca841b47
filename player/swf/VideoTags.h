#pragma once

#include <cstdint>

#include "player/swf/ByteCursor.h"
#include "player/swf/CharacterTypes.h"

// Readers for the two embedded-video tags: the stream's definition and one
// frame's payload addressed to a stream.
namespace player::swf::parse {

// DefineVideoStream without frames; they arrive in later VideoFrame tags.
DefineVideoStream defineVideoStream(ByteCursor& body);

struct AddressedVideoFrame {
    std::uint16_t streamId = 0;
    VideoFrame frame;
};
AddressedVideoFrame videoFrame(ByteCursor& body);

}  // namespace player::swf::parse
