#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "player/avm1/SoundControl.h"
#include "player/sound/SoundEngine.h"
#include "player/sound/TimelineSounds.h"
#include "player/swf/Movie.h"

namespace player::sound {

class WavWriter;

// The sound of one playing movie: what its timelines and its scripts ask for,
// played through a SoundEngine.
//
// Sounds are decoded the first time something plays them, by character id
// (StartSound, button sounds) or by export name (StartSound2, attachSound);
// one that cannot be decoded is reported once and stays silent. Each timeline
// key owns its sounds, so a clip's Sound object transform reaches the sounds
// its timeline starts. A clip that leaves the stage takes its stream and the
// sounds its Sound objects started with it; event sounds from its frames play
// on.
//
// Threads: everything but the engine's mix() runs on the thread that runs
// the movie; the engine may be pulled from the audio thread meanwhile.
//
// Headless: after running frame n, mixFrame(n, wav) writes exactly
// SoundEngine::framesForFrame(n, frame rate) stereo frames, which keeps a
// file in step with the frames sample for sample.
class MovieSounds : public TimelineSounds, public avm1::SoundControl {
public:
    MovieSounds(std::shared_ptr<const swf::Movie> movie, SoundEngine& engine);
    ~MovieSounds() override;
    MovieSounds(const MovieSounds&) = delete;
    MovieSounds& operator=(const MovieSounds&) = delete;

    SoundEngine& engine() { return engine_; }
    const swf::Movie& movie() const { return *movie_; }

    // The decoded sound of a DefineSound character; null when there is none
    // or it cannot be decoded.
    std::shared_ptr<const Sound> sound(SoundId id);

    // Mixes frame `index`'s share of output (see above) into `out`; false
    // when writing failed.
    bool mixFrame(std::uint64_t index, WavWriter& out);

    // TimelineSounds
    void startSound(const swf::StartSound& tag, const void* timeline) override;
    void streamHead(const swf::SoundStreamHead& tag, const void* timeline) override;
    void streamBlock(const swf::SoundStreamBlock& tag, const void* timeline, int frame) override;
    void timelineJumped(const void* timeline) override;
    void timelineRemoved(const void* timeline) override;
    void buttonTransition(const swf::DefineButton& button, int transition) override;
    void frameDone() override;
    avm1::SoundControl* scriptControl() override { return this; }
    std::optional<double> streamPlayedSeconds(const void* timeline) const override;
    // How much of the timeline's stream is fed and not yet played.
    double streamBufferedSeconds(const void* timeline) const;

    // SoundControl
    SoundId soundByName(std::string_view exportName) override;
    std::optional<double> durationMs(SoundId sound) override;
    VoiceId start(SoundId sound, double offsetSeconds, int loops, Owner owner) override;
    SoundId loadSound(std::span<const std::uint8_t> mp3File) override;
    void stopSound(SoundId sound) override;
    void stopVoice(VoiceId voice) override;
    void stopOwner(Owner owner) override;
    void stopAll() override;
    std::optional<double> positionMs(VoiceId voice) override;
    Transform transform(Owner owner) override;
    void setTransform(Owner owner, const Transform& transform) override;
    void setCompletionHandler(std::function<void(VoiceId)> handler) override;

private:
    struct TimelineStream {
        std::vector<std::uint8_t> head;
        StreamId id = 0;
        bool failed = false;  // the head cannot be played; stay quiet
    };
    struct ScriptVoice {
        Owner owner = 0;
        bool gone = false;  // seen stopped; dropped once its completion can no longer be pending
    };

    std::shared_ptr<const Sound> soundByExport(std::string_view name);
    void warnOnce(const void* what, const std::string& message);
    void forgetStreams(const std::function<bool(const void*)>& which);

    std::shared_ptr<const swf::Movie> movie_;
    SoundEngine& engine_;
    std::map<SoundId, std::shared_ptr<const Sound>> sounds_;  // null: undecodable
    // Loaded files count on from above the character ids.
    SoundId nextLoaded_ = 0x10000;
    std::map<const void*, TimelineStream> streams_;
    std::map<std::uint16_t, std::optional<ButtonSoundTag>> buttons_;
    std::map<VoiceId, ScriptVoice> scriptVoices_;
    std::set<const void*> warned_;
    std::function<void(VoiceId)> completionHandler_;
    std::vector<std::int16_t> scratch_;
};

}  // namespace player::sound
