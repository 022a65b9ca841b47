/*
 * Maps a placement ratio to an index in the stream's frame list, which must be sorted by frame
 * number for the binary search. It creates the decoder on the first show. It then feeds frames
 * forward from the last one decoded, or resets and starts again at the nearest earlier key frame.
 * Each decoding pass bumps the picture serial, and failures are kept as at most eight messages.
 */
#include "player/video/VideoPlayback.h"

#include <algorithm>

namespace player::video {

namespace {

// A broken stream repeats its complaint on every frame; a few describe it.
constexpr std::size_t kMaxProblems = 8;

}  // namespace

VideoPlayback::VideoPlayback(const swf::DefineVideoStream& stream) : stream_(stream) {}

VideoPlayback::~VideoPlayback() = default;

long VideoPlayback::targetIndex(std::uint16_t ratio) const
{
    const auto& frames = stream_.frames;
    // upper_bound finds the first frame numbered above the ratio, and the one before it is the
    // answer: with frames 0, 5, 10 and ratio 7 it stops at index 2 and 1 is returned; a ratio
    // below the first frame gives -1.
    auto after = std::upper_bound(frames.begin(), frames.end(), ratio,
                                  [](std::uint16_t r, const swf::VideoFrame& f) { return r < f.frame; });
    return static_cast<long>(after - frames.begin()) - 1;
}

long VideoPlayback::restartIndex(long target) const
{
    // Index 0 is returned without asking the decoder, since the stream's first frame is always a
    // valid starting point.
    for (long i = target; i > 0; --i)
        if (decoder_->isKeyframe(stream_.frames[static_cast<std::size_t>(i)].data))
            return i;
    return 0;
}

void VideoPlayback::note(std::string problem)
{
    if (problems_.size() < kMaxProblems)
        problems_.push_back(std::move(problem));
}

void VideoPlayback::decodeUpTo(long target)
{
    long from = decoded_ + 1;
    // Going back, or so far ahead that a later key frame is nearer, starts over.
    long restart = restartIndex(target);
    // decoded_ < 0 means nothing was fed yet; a restart after decoded_ skips frames: decoded 3,
    // target 20, key frame at 15 resets and decodes 15 to 20 only.
    if (target < decoded_ || decoded_ < 0 || restart > decoded_) {
        decoder_->reset();
        from = restart;
    }
    for (long i = from; i <= target; ++i) {
        const auto& frame = stream_.frames[static_cast<std::size_t>(i)];
        // A failed frame leaves picture_ showing the last good one, and decoded_ still moves on,
        // so the frame is not retried.
        if (auto problem = decoder_->decode(frame.data, picture_))
            note("video " + std::to_string(stream_.id) + " frame " + std::to_string(frame.frame) + ": " +
                 *problem);
        else
            havePicture_ = true;
        decoded_ = i;
    }
    ++serial_;
}

const bitmap::Bitmap* VideoPlayback::show(std::uint16_t ratio)
{
    long target = targetIndex(ratio);
    if (target < 0)
        return nullptr;
    // The decoder is made only once; when it cannot be made, the complaint is noted once and every
    // later call returns null.
    if (!triedDecoder_) {
        triedDecoder_ = true;
        decoder_ = makeVideoDecoder(stream_.codec, stream_.deblocking);
        if (!decoder_)
            note("video " + std::to_string(stream_.id) + ": codec " + std::to_string(stream_.codec) +
                 " cannot be decoded");
    }
    if (!decoder_)
        return nullptr;
    // The same target as last time decodes nothing and leaves the serial unchanged.
    if (target != decoded_)
        decodeUpTo(target);
    return havePicture_ ? &picture_ : nullptr;
}

}  // namespace player::video
