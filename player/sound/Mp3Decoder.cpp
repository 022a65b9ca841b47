/*
 * Decodes MP3 bytes pushed in from memory into signed 16-bit PCM through the mpg123 feed
 * interface. The constructor sets up one library handle per decoder, limited to 16-bit mono or
 * stereo output; feed() hands bytes to the library and drain() pulls every frame those bytes
 * complete into a PcmBuffer, tracking the format and the running frame count against maxFrames.
 * Once failed_ is set, every later feed() returns false without touching the handle.
 */
#include "player/sound/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace player::sound {

namespace {

void initLibrary()
{
    // std::call_once makes the library's global setup run once even when decoders are built on
    // several threads.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

Mp3Decoder::Mp3Decoder(std::size_t maxFrames) : maxFrames_(maxFrames)
{
    initLibrary();
    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    // With no handle the decoder stays failed; feed() checks failed_ first, so the null handle is
    // never used.
    if (!handle_) {
        failed_ = true;
        return;
    }
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // The movie says how many samples of decoder delay to drop; the library's
    // own trimming from encoder tags would drop them twice.
    mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Movies count an encoder's info frame among their samples: it plays as a
    // frame of silence rather than being skipped.
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME, 0.0);
    // Clearing every format and then allowing each rate the library lists, in mono and stereo,
    // makes every decoded sample a signed 16-bit value whatever the source.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle_) != MPG123_OK)
        failed_ = true;
}

Mp3Decoder::~Mp3Decoder()
{
    if (handle_)
        mpg123_delete(handle_);
}

bool Mp3Decoder::feed(std::span<const std::uint8_t> bytes, PcmBuffer& out)
{
    // At the frame limit, new bytes are dropped unfed and the result only reports an earlier
    // failure.
    if (failed_ || produced_ >= maxFrames_)
        return !failed_;
    // Empty input skips the library call but still drains whatever earlier bytes left decodable.
    if (!bytes.empty() && mpg123_feed(handle_, bytes.data(), bytes.size()) != MPG123_OK) {
        failed_ = true;
        return false;
    }
    return drain(out);
}

bool Mp3Decoder::drain(PcmBuffer& out)
{
    std::array<std::int16_t, 4608> chunk{};
    while (produced_ < maxFrames_) {
        std::size_t done = 0;
        int rc = mpg123_read(handle_, chunk.data(), sizeof chunk, &done);
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle_, &rate, &channels, &encoding);
            // Only a change after the first format fails; the first NEW_FORMAT just records the
            // format.
            if (rate_ != 0 && (rate != rate_ || channels != channels_)) {
                failed_ = true;
                return false;
            }
            rate_ = rate;
            channels_ = channels;
            out.rate = static_cast<int>(rate);
            out.channels = channels;
            continue;
        }
        if (done > 0 && channels_ > 0) {
            // done counts bytes: a full chunk of stereo is 9216 / 2 / 2 = 2304 frames, and the min
            // keeps produced_ from passing maxFrames.
            std::size_t frames = done / sizeof(std::int16_t) / static_cast<std::size_t>(channels_);
            frames = std::min(frames, maxFrames_ - produced_);
            out.samples.insert(out.samples.end(), chunk.begin(),
                               chunk.begin() + static_cast<std::ptrdiff_t>(frames * static_cast<std::size_t>(channels_)));
            produced_ += frames;
        }
        // OK with output means more may be waiting; OK without output, NEED_MORE and DONE all mean
        // the bytes so far are used up; any other code fails the decoder for good.
        if (rc == MPG123_OK && done > 0)
            continue;
        if (rc == MPG123_OK)
            return true;  // nothing more without new input
        if (rc == MPG123_NEED_MORE || rc == MPG123_DONE)
            return true;
        failed_ = true;
        return false;
    }
    return true;
}

}  // namespace player::sound
