/*
 * Sums each unfinished voice into a float accumulator, using gains built from the global transform
 * and the voice owner's transform. It then rounds and clamps to 16 bits, drops finished voices and
 * keeps their ids for takeCompleted. A transform is stored for an owner only while it differs from
 * the defaults.
 */
#include "player/sound/Mixer.h"

#include <algorithm>
#include <cmath>

namespace player::sound {

Voice& Mixer::add(std::unique_ptr<Voice> voice)
{
    voices_.push_back(std::move(voice));
    // The reference stays valid while the voice remains in voices_, since each voice lives in its
    // own unique_ptr.
    return *voices_.back();
}

Voice* Mixer::find(VoiceId id) const
{
    for (const auto& v : voices_)
        if (v->id == id)
            return v.get();
    return nullptr;
}

void Mixer::remove(VoiceId id)
{
    removeIf([id](const Voice& v) { return v.id == id; });
}

void Mixer::setTransform(OwnerId owner, const SoundTransform& transform)
{
    // Settings back at their defaults take no room (clips come and go).
    if (transform == SoundTransform{})
        transforms_.erase(owner);
    else
        transforms_[owner] = transform;
}

SoundTransform Mixer::transform(OwnerId owner) const
{
    auto it = transforms_.find(owner);
    return it == transforms_.end() ? SoundTransform{} : it->second;
}

GainMatrix Mixer::gainsFor(OwnerId owner) const
{
    return GainMatrix::from(global_).after(GainMatrix::from(transform(owner)));
}

void Mixer::mix(std::int16_t* out, std::size_t frames)
{
    // Zeroed on each call, so the voices add into silence.
    acc_.assign(frames * kChannels, 0.0f);
    for (const auto& voice : voices_)
        if (!voice->finished())
            voice->render(acc_.data(), frames, gainsFor(voice->owner));
    // This runs after rendering, so it reports voices that ended during this mix and voices that
    // were already finished when added. Past kMaxCompleted, ids are dropped.
    for (const auto& voice : voices_)
        if (voice->finished() && completed_.size() < kMaxCompleted)
            completed_.push_back(voice->id);
    std::erase_if(voices_, [](const std::unique_ptr<Voice>& v) { return v->finished(); });
    // For example, 40000.6 rounds to 40001 and is clamped to 32767.
    for (std::size_t i = 0; i < acc_.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(acc_[i]), -32768L, 32767L));
}

std::vector<VoiceId> Mixer::takeCompleted()
{
    std::vector<VoiceId> done;
    done.swap(completed_);
    return done;
}

}  // namespace player::sound
