/*
 * Reads the DefineVideoStream and VideoFrame tag bodies field by field in file order, keeping each
 * frame's compressed bytes undecoded.
 */
#include "player/swf/VideoTags.h"

namespace player::swf::parse {

DefineVideoStream defineVideoStream(ByteCursor& body)
{
    DefineVideoStream video;
    video.id = body.u16();
    video.frameCount = body.u16();
    video.width = body.u16();
    video.height = body.u16();
    const std::uint8_t flags = body.u8();
    // Bits 1 to 3 hold the deblocking level and bit 0 the smoothing flag, so flags 0x05 gives
    // level 2 with smoothing on.
    video.deblocking = static_cast<std::uint8_t>((flags >> 1) & 0x07);
    video.smoothing = (flags & 0x01) != 0;
    video.codec = body.u8();
    return video;
}

AddressedVideoFrame videoFrame(ByteCursor& body)
{
    AddressedVideoFrame out;
    out.streamId = body.u16();
    out.frame.frame = body.u16();
    // Everything after the stream id and frame number is the payload; an empty one is reported
    // through the cursor.
    auto bytes = body.rest();
    if (bytes.empty())
        body.fail("video frame without data");
    out.frame.data.assign(bytes.begin(), bytes.end());
    return out;
}

}  // namespace player::swf::parse
