#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "player/sound/DecodeLimits.h"
#include "player/sound/PcmBuffer.h"
#include "player/sound/SoundTags.h"

namespace player::sound {

class Mp3Decoder;

// Decodes the SoundStreamBlock bodies of one stream, in timeline order.
// PCM and ADPCM blocks stand alone; MP3 blocks share one decoder so that
// frames may borrow bits from earlier blocks.
class StreamDecoder {
public:
    StreamDecoder(const StreamHeadTag& head, const DecodeLimits& limits);
    ~StreamDecoder();

    // False, with the reason in error, when the stream's codec cannot be
    // decoded at all.
    bool supported(std::string& error) const;

    // Appends the block's frames to out (which must be empty or hold this
    // stream's earlier output). Returns the number of frames appended.
    std::size_t decodeBlock(std::span<const std::uint8_t> body, PcmBuffer& out);

    int rate() const { return rate_; }
    int channels() const { return channels_; }

private:
    StreamHeadTag head_;
    DecodeLimits limits_;
    std::unique_ptr<Mp3Decoder> mp3_;
    std::size_t mp3Skip_ = 0;  // decoder delay still to drop
    bool firstBlock_ = true;
    int rate_;
    int channels_;
};

}  // namespace player::sound
