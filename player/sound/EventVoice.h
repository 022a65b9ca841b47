#pragma once

#include <memory>

#include "player/sound/Envelope.h"
#include "player/sound/PcmBuffer.h"
#include "player/sound/Voice.h"

namespace player::sound {

// A defined sound played from memory: between its in and out points, as
// many times as it loops, shaped by its envelope.
class EventVoice : public Voice {
public:
    struct Range {
        std::size_t inFrame = 0;   // source frames
        std::size_t outFrame = 0;  // exclusive; clamped to the sound's length
        unsigned loops = 1;
    };

    EventVoice(std::shared_ptr<const PcmBuffer> pcm, Range range, Envelope envelope);

    void render(float* acc, std::size_t frames, const GainMatrix& gains) override;
    bool finished() const override { return finished_; }

    // Source frame now playing, counted from the start of the sound.
    std::size_t sourceFrame() const { return static_cast<std::size_t>(pos_ >> 32); }
    int rate() const { return pcm_->rate; }

private:
    std::shared_ptr<const PcmBuffer> pcm_;
    Range range_;
    Envelope envelope_;
    std::uint64_t pos_;
    std::uint64_t step_;
    std::uint64_t played44_ = 0;
    unsigned loopsDone_ = 0;
    bool finished_ = false;
};

}  // namespace player::sound
