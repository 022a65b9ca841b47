/*
 * Turns one stream's SoundStreamBlock bodies into PCM appended to a single buffer. The constructor
 * fixes the rate and channels from the stream head, and decodeBlock picks the codec's decoder per
 * block, keeping MP3 state (decoder, pending delay) across calls. Blocks must come in timeline
 * order into the same out buffer, which takes its format from the first block appended.
 */
#include "player/sound/StreamDecoder.h"

#include <algorithm>

#include "player/sound/AdpcmDecoder.h"
#include "player/sound/Mp3Decoder.h"
#include "player/sound/PcmDecoder.h"
#include "player/sound/SoundDecoder.h"

namespace player::sound {

StreamDecoder::StreamDecoder(const StreamHeadTag& head, const DecodeLimits& limits)
    : head_(head), limits_(limits), rate_(head.stream.rateHz()), channels_(head.stream.channels())
{
    // PCM and ADPCM at the 5.5 kHz rate code report 11025 because decodeBlock doubles their
    // frames; G.711 is checked last, so it is 8000 whatever its rate code.
    if (head.stream.codec == Codec::Mp3)
        mp3_ = std::make_unique<Mp3Decoder>(limits.maxFrames);
    else if (head.stream.rateCode == 0)
        rate_ = 11025;
    if (head.stream.codec == Codec::G711ALaw || head.stream.codec == Codec::G711MuLaw)
        rate_ = 8000;
}

StreamDecoder::~StreamDecoder() = default;

bool StreamDecoder::supported(std::string& error) const
{
    switch (head_.stream.codec) {
    case Codec::PcmNative:
    case Codec::PcmLittle:
    case Codec::Adpcm:
    case Codec::Mp3:
    case Codec::G711ALaw:
    case Codec::G711MuLaw:
        return true;
    default:
        error = std::string(codecName(head_.stream.codec)) + " stream sound is not supported";
        return false;
    }
}

std::size_t StreamDecoder::decodeBlock(std::span<const std::uint8_t> body, PcmBuffer& out)
{
    const std::size_t before = out.frames();
    PcmBuffer block;
    block.channels = channels_;
    block.rate = rate_;
    switch (head_.stream.codec) {
    case Codec::PcmNative:
    case Codec::PcmLittle:
        decodePcm(head_.stream, body, block, limits_.maxFrames);
        break;
    case Codec::Adpcm:
        AdpcmDecoder::decode(body, channels_, block, limits_.maxFrames);
        break;
    case Codec::G711ALaw:
    case Codec::G711MuLaw:
        decodeG711(head_.stream.codec == Codec::G711MuLaw, channels_, body, block, limits_.maxFrames);
        break;
    case Codec::Mp3: {
        // A body too short for its four leading bytes appends nothing and leaves firstBlock_ set,
        // so the seek of the next block is used.
        if (body.size() < 4)
            return 0;
        if (firstBlock_) {
            // Playback starts at this block: drop the delay it names.
            auto seek = static_cast<std::int16_t>(body[2] | (body[3] << 8));
            // A negative seek drops nothing.
            mp3Skip_ = seek > 0 ? static_cast<std::size_t>(seek) : 0;
        }
        mp3_->feed(body.subspan(4), block);
        if (!mp3_->hasFormat())
            break;
        rate_ = block.rate;
        channels_ = block.channels;
        // The delay can span blocks: with 1000 frames to skip and 576 decoded, all 576 go and 424
        // remain for the next block.
        std::size_t drop = std::min(mp3Skip_, block.frames());
        block.samples.erase(block.samples.begin(),
                            block.samples.begin() + static_cast<std::ptrdiff_t>(drop * static_cast<std::size_t>(channels_)));
        mp3Skip_ -= drop;
        break;
    }
    default:
        return 0;
    }
    firstBlock_ = false;
    if (head_.stream.codec != Codec::Mp3 && head_.stream.rateCode == 0 &&
        head_.stream.codec != Codec::G711ALaw && head_.stream.codec != Codec::G711MuLaw) {
        doubleFrames(block);
    }
    if (out.samples.empty()) {
        out.rate = rate_;
        out.channels = channels_;
    }
    // A block whose rate or channels differ from out's, such as an MP3 stream changing format, is
    // discarded and 0 is returned.
    if (out.channels != channels_ || out.rate != rate_)
        return 0;
    out.samples.insert(out.samples.end(), block.samples.begin(), block.samples.end());
    return out.frames() - before;
}

}  // namespace player::sound
