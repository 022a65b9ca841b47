#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace player::avm1 {

// What the script Sound object asks of the sound system of the movie it
// plays in. The host hands it out (Host::soundControl()); without one, Sound
// objects behave as with sound switched off.
//
// Owners: a Sound object made on a clip, new Sound(clip), owns what it starts
// and its volume and pan are that clip's. The owner is Host::soundOwner(clip):
// the key the player names the clip's timeline by to the sound system, so the
// clip's own timeline sounds follow the same volume. Owner kGlobal is the
// Sound object made without a clip: its transform applies on top of every
// sound of the movie.
class SoundControl {
public:
    // The sound's character id, or an id above them for a sound loaded from
    // a file; 0: none.
    using SoundId = std::uint32_t;
    using VoiceId = std::uint32_t;  // one playing instance; 0: none
    using Owner = std::uintptr_t;
    static constexpr Owner kGlobal = 0;

    // Volume and pan in percent as a script sets them, and the four
    // percentages of the channel matrix (ll: left input to the left speaker).
    struct Transform {
        double volume = 100.0;
        double pan = 0.0;
        double ll = 100.0;
        double lr = 0.0;
        double rr = 100.0;
        double rl = 0.0;
        bool operator==(const Transform&) const = default;
    };

    virtual ~SoundControl() = default;

    // The sound exported under a linkage name (attachSound); 0 when there is
    // none or it cannot be played.
    virtual SoundId soundByName(std::string_view exportName) = 0;
    virtual std::optional<double> durationMs(SoundId sound) = 0;

    // Starts the sound `offsetSeconds` in, played `loops` times in all.
    virtual VoiceId start(SoundId sound, double offsetSeconds, int loops, Owner owner) = 0;
    // A sound from an MP3 file's bytes (loadSound); 0 when nothing in it
    // can be played.
    virtual SoundId loadSound(std::span<const std::uint8_t> mp3File) = 0;

    // Every playing instance of a sound, whoever started it.
    virtual void stopSound(SoundId sound) = 0;
    // One playing instance.
    virtual void stopVoice(VoiceId voice) = 0;
    // What an owner's Sound objects started, and its timeline's stream.
    virtual void stopOwner(Owner owner) = 0;
    // Every sound of the movie.
    virtual void stopAll() = 0;
    // Milliseconds into the sound, while the voice plays.
    virtual std::optional<double> positionMs(VoiceId voice) = 0;

    virtual Transform transform(Owner owner) = 0;
    virtual void setTransform(Owner owner, const Transform& transform) = 0;

    // Called with each voice started through start() that played to its end.
    // It runs on the thread that runs the movie's frames, once per frame,
    // never from inside start() or the other calls above. Setting an empty
    // handler removes it; whoever sets one removes it before going away.
    virtual void setCompletionHandler(std::function<void(VoiceId)> handler) = 0;
};

}  // namespace player::avm1
