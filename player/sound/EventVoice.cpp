/*
 * Plays a PCM buffer at the output rate by stepping a 32.32 fixed-point source position and
 * interpolating linearly between neighbouring frames. At the end of the in–out range it rewinds
 * for each loop. The envelope is applied by the count of output frames played.
 */
#include "player/sound/EventVoice.h"

#include <algorithm>

namespace player::sound {

EventVoice::EventVoice(std::shared_ptr<const PcmBuffer> pcm, Range range, Envelope envelope)
    : pcm_(std::move(pcm)), range_(range), envelope_(std::move(envelope))
{
    range_.outFrame = std::min(range_.outFrame, pcm_->frames());
    range_.loops = std::max(range_.loops, 1u);
    // The upper 32 bits hold the source frame and the lower 32 the fraction. step_ is added once
    // per output frame.
    pos_ = static_cast<std::uint64_t>(range_.inFrame) << 32;
    step_ = stepFor(pcm_->rate);
    // An empty range, or a channel count other than 1 or 2, plays nothing.
    finished_ = range_.inFrame >= range_.outFrame || pcm_->channels < 1 || pcm_->channels > 2;
}

void EventVoice::render(float* acc, std::size_t frames, const GainMatrix& gains)
{
    const std::int16_t* data = pcm_->samples.data();
    const bool stereo = pcm_->channels == 2;
    const std::uint64_t loopLength = static_cast<std::uint64_t>(range_.outFrame - range_.inFrame) << 32;
    for (std::size_t n = 0; n < frames && !finished_; ++n) {
        auto i = static_cast<std::size_t>(pos_ >> 32);
        if (i >= range_.outFrame) {
            if (++loopsDone_ >= range_.loops) {
                finished_ = true;
                break;
            }
            // Subtracting the range length keeps the fractional part, so the position does not
            // jump when it loops.
            pos_ -= loopLength;
            i = static_cast<std::size_t>(pos_ >> 32);
        }
        // At the last frame in range, j stays at i, so that frame is never blended with the frame
        // past outFrame.
        const std::size_t j = i + 1 < range_.outFrame ? i + 1 : i;
        // For example, low bits of 0x80000000 give a fraction of 0.5.
        const float frac = static_cast<float>(pos_ & 0xffffffffu) * (1.0f / 4294967296.0f);
        float left;
        float right;
        if (stereo) {
            left = data[2 * i] + (data[2 * j] - data[2 * i]) * frac;
            right = data[2 * i + 1] + (data[2 * j + 1] - data[2 * i + 1]) * frac;
        } else {
            left = right = data[i] + (data[j] - data[i]) * frac;
        }
        if (!envelope_.empty()) {
            float el;
            float er;
            envelope_.levels(played44_, el, er);
            left *= el;
            right *= er;
        }
        // Left output takes ll of the left source plus rl of the right; right output takes lr of
        // the left plus rr of the right.
        acc[2 * n] += gains.ll * left + gains.rl * right;
        acc[2 * n + 1] += gains.lr * left + gains.rr * right;
        pos_ += step_;
        ++played44_;
    }
}

}  // namespace player::sound
