#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "player/sound/SoundTransform.h"
#include "player/sound/Voice.h"

namespace player::sound {

// Adds the playing voices into 44.1 kHz stereo 16-bit output. Each voice's
// gains are its owner's transform followed by the global one; the sum is
// clipped to the 16-bit range. Not thread-safe: SoundEngine serialises calls.
class Mixer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    Voice& add(std::unique_ptr<Voice> voice);
    Voice* find(VoiceId id) const;
    const std::vector<std::unique_ptr<Voice>>& voices() const { return voices_; }
    // Removes without counting as completed.
    void remove(VoiceId id);
    template <typename Pred>
    void removeIf(Pred pred)
    {
        std::erase_if(voices_, [&](const std::unique_ptr<Voice>& v) { return pred(*v); });
    }

    void setTransform(OwnerId owner, const SoundTransform& transform);
    SoundTransform transform(OwnerId owner) const;
    void setGlobalTransform(const SoundTransform& transform) { global_ = transform; }
    const SoundTransform& globalTransform() const { return global_; }

    // Writes frames * 2 samples. Voices that finish are removed and their ids
    // collected for completed().
    void mix(std::int16_t* out, std::size_t frames);

    std::vector<VoiceId> takeCompleted();

private:
    // Nobody may be asking (a run without script): keep a bounded backlog.
    static constexpr std::size_t kMaxCompleted = 4096;

    GainMatrix gainsFor(OwnerId owner) const;

    std::vector<std::unique_ptr<Voice>> voices_;
    std::map<OwnerId, SoundTransform> transforms_;
    SoundTransform global_;
    std::vector<float> acc_;
    std::vector<VoiceId> completed_;
};

}  // namespace player::sound
