#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/sound/PcmBuffer.h"

struct mpg123_handle_struct;

namespace player::sound {

// MP3 frames fed from memory, in pieces if need be (stream blocks); the
// decoder keeps its bit reservoir between pieces. The first decoded format
// fixes the rate and channels of the output; a later change of format ends
// decoding, as a sound cannot change its rate midway.
class Mp3Decoder {
public:
    explicit Mp3Decoder(std::size_t maxFrames);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Appends every frame that the bytes so far complete. out's rate and
    // channels are set when the first format is known. False once the
    // decoder has failed for good.
    bool feed(std::span<const std::uint8_t> bytes, PcmBuffer& out);

    bool hasFormat() const { return rate_ != 0; }
    std::size_t produced() const { return produced_; }

private:
    bool drain(PcmBuffer& out);

    mpg123_handle_struct* handle_ = nullptr;
    std::size_t maxFrames_;
    std::size_t produced_ = 0;
    long rate_ = 0;
    int channels_ = 0;
    bool failed_ = false;
};

}  // namespace player::sound
