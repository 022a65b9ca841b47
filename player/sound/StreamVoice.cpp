/*
 * Buffers a stream's decoded blocks and resamples them to 44.1 kHz stereo while mixing. append
 * adds frames, render reads them from pos_ in 32.32 fixed point and trims the frames played, and
 * played44_ counts output frames as the clock.
 */
#include "player/sound/StreamVoice.h"

namespace player::sound {

// step_ is source frames per output frame in 32.32: at 22050 Hz it is 0x80000000, half a frame.
StreamVoice::StreamVoice(int rate, int channels)
    : rate_(rate), channels_(channels), step_(stepFor(rate))
{
}

void StreamVoice::append(const PcmBuffer& block)
{
    // A block in another format is dropped without notice.
    if (block.channels != channels_ || block.rate != rate_)
        return;
    buffer_.insert(buffer_.end(), block.samples.begin(), block.samples.end());
}

std::size_t StreamVoice::bufferedFrames() const
{
    std::size_t frames = buffer_.size() / static_cast<std::size_t>(channels_);
    auto at = static_cast<std::size_t>(pos_ >> 32);
    return frames > at ? frames - at : 0;
}

void StreamVoice::render(float* acc, std::size_t frames, const GainMatrix& gains)
{
    const auto channels = static_cast<std::size_t>(channels_);
    const std::size_t available = buffer_.size() / channels;
    for (std::size_t n = 0; n < frames; ++n) {
        auto i = static_cast<std::size_t>(pos_ >> 32);
        if (i >= available)
            break;  // starved: wait for the next block
        // The next block may not be here yet: hold the last frame instead.
        const std::size_t j = i + 1 < available ? i + 1 : i;
        const float frac = static_cast<float>(pos_ & 0xffffffffu) * (1.0f / 4294967296.0f);
        float left;
        float right;
        if (channels == 2) {
            left = buffer_[2 * i] + (buffer_[2 * j] - buffer_[2 * i]) * frac;
            right = buffer_[2 * i + 1] + (buffer_[2 * j + 1] - buffer_[2 * i + 1]) * frac;
        } else {
            left = right = buffer_[i] + (buffer_[j] - buffer_[i]) * frac;
        }
        acc[2 * n] += gains.ll * left + gains.rl * right;
        acc[2 * n + 1] += gains.lr * left + gains.rr * right;
        pos_ += step_;
        // The counter grows only for frames rendered, so a starved stream's clock stops.
        ++*played44_;
    }
    // Forget the frames played; keep the one still needed for interpolation.
    auto done = static_cast<std::size_t>(pos_ >> 32);
    if (done > available)
        done = available;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(done * channels));
    // Only whole frames are removed and the fraction stays: pos 3.25 becomes 0.25 after three
    // frames go.
    pos_ -= static_cast<std::uint64_t>(done) << 32;
}

}  // namespace player::sound
