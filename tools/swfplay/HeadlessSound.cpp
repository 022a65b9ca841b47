/*
 * Connects a MovieSounds mixer to the player for a headless run and advances its SoundEngine one
 * movie frame at a time. Every frame is mixed, and the result is written to the WAVE file only
 * when writeTo succeeded; otherwise it goes to a scratch buffer. The constructor registers with
 * the player and the destructor unregisters.
 */
#include "tools/swfplay/HeadlessSound.h"

namespace swfplay {

HeadlessSound::HeadlessSound(player::display::Player& player, std::shared_ptr<const player::swf::Movie> movie)
    : player_(player), movie_(movie), sounds_(std::move(movie), engine_)
{
    player_.setSounds(&sounds_);
    player_.setSoundControl(&sounds_);
}

HeadlessSound::~HeadlessSound()
{
    player_.setSounds(nullptr);
    player_.setSoundControl(nullptr);
}

bool HeadlessSound::writeTo(const std::string& path)
{
    writing_ = wav_.open(path);
    return writing_;
}

bool HeadlessSound::mixFrame(int index)
{
    const auto frame = static_cast<std::uint64_t>(index);
    if (writing_)
        return sounds_.mixFrame(frame, wav_);
    // Two samples per sample frame, because the engine mixes stereo.
    silence_.resize(2 * player::sound::SoundEngine::framesForFrame(frame, movie_->header.frameRate));
    engine_.mix(silence_.data(), silence_.size() / 2);
    return true;
}

bool HeadlessSound::finish()
{
    return !writing_ || wav_.finish();
}

}  // namespace swfplay
