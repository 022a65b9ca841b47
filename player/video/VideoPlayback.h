#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/bitmap/Bitmap.h"
#include "player/swf/CharacterTypes.h"
#include "player/video/VideoDecoder.h"

namespace player::video {

// One placed video's decoding state: which of its stream's frames the
// picture shows, and the decoder that got it there. Moving forward decodes
// only the frames in between; moving back starts again at the nearest key
// frame.
class VideoPlayback {
public:
    explicit VideoPlayback(const swf::DefineVideoStream& stream);
    ~VideoPlayback();

    // The picture for a placement ratio: the last frame whose number is at
    // most the ratio. Null before the first frame or when nothing decoded.
    const bitmap::Bitmap* show(std::uint16_t ratio);
    // Changes whenever the picture does, for redrawing only what changed.
    std::uint64_t pictureSerial() const { return serial_; }
    const std::vector<std::string>& problems() const { return problems_; }

private:
    // Index in the stream's frames of the picture for `ratio`, or -1.
    long targetIndex(std::uint16_t ratio) const;
    long restartIndex(long target) const;
    void decodeUpTo(long target);
    void note(std::string problem);

    const swf::DefineVideoStream& stream_;
    std::unique_ptr<VideoDecoder> decoder_;
    bool triedDecoder_ = false;
    long decoded_ = -1;  // index of the last frame fed to the decoder
    bitmap::Bitmap picture_;
    bool havePicture_ = false;
    std::uint64_t serial_ = 0;
    std::vector<std::string> problems_;
};

}  // namespace player::video
