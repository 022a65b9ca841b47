#pragma once

#include <deque>
#include <memory>

#include "player/sound/PcmBuffer.h"
#include "player/sound/Voice.h"

namespace player::sound {

// A stream sound, fed block by block as the timeline reaches its frames.
// When the fed frames run out the stream waits (silent, position held) until
// the next block comes or the stream is ended; the number of 44.1 kHz frames
// it has played is the clock the timeline follows.
class StreamVoice : public Voice {
public:
    StreamVoice(int rate, int channels);

    void append(const PcmBuffer& block);
    // No more blocks will come: finish once what is buffered has played.
    void end() { ended_ = true; }

    void render(float* acc, std::size_t frames, const GainMatrix& gains) override;
    bool finished() const override { return ended_ && bufferedFrames() == 0; }

    std::uint64_t played44() const { return *played44_; }
    // Shared with the stream's record, which outlives the voice.
    std::shared_ptr<const std::uint64_t> playedCounter() const { return played44_; }
    // Source frames fed but not yet played.
    std::size_t bufferedFrames() const;
    int rate() const { return rate_; }
    int channels() const { return channels_; }

private:
    std::deque<std::int16_t> buffer_;
    int rate_;
    int channels_;
    std::uint64_t pos_ = 0;  // 32.32, relative to the front of buffer_
    std::uint64_t step_;
    std::shared_ptr<std::uint64_t> played44_ = std::make_shared<std::uint64_t>(0);
    bool ended_ = false;
};

}  // namespace player::sound
