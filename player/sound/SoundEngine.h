#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "player/sound/DecodeLimits.h"
#include "player/sound/Mixer.h"
#include "player/sound/Sound.h"
#include "player/sound/SoundTags.h"
#include "player/sound/SoundTransform.h"

namespace player::sound {

using StreamId = std::uint32_t;

// Everything the timeline and the script objects need from sound.
//
// Definitions: hand each DefineSound body to defineSound() and keep the
// returned pointer under the character id (and under its export name, for
// attachSound). A sound that cannot be decoded returns null after one line on
// standard error; starting a null sound does nothing.
//
// Event sounds: StartSound / StartSound2 / button sounds call
// startEventSound() with the tag's SOUNDINFO. syncStop stops every instance
// of that sound; noMultiple starts nothing while one is playing. The script
// Sound object's start(offset, loops) calls startSound(); its stop() calls
// stopSound() (or stopAll() without a name); position() and duration come
// from positionMs() and Sound::durationMs(). takeCompleted() lists the
// voices that played to their end since the last call: call it once per
// frame and fire onSoundComplete for them.
//
// Stream sounds: at SoundStreamHead/SoundStreamHead2 call startStream() for
// that timeline, then streamBlock() with each frame's SoundStreamBlock as
// the frame is entered. The stream is the clock: streamPlayedSeconds() says
// how far the sound has played; a timeline with a stream moves to frame
// startFrame + floor(seconds * frameRate), dropping frames when drawing lags,
// and keeps at least one frame's block fed ahead (streamBufferedSeconds()),
// since a stream that runs out of blocks waits silently. A jump in the
// timeline (gotoAndPlay, a stop) calls stopStream(); a new head or the next
// block after a jump starts a new stream.
//
// Transforms: each voice belongs to an owner (a clip, for its Sound
// object; 0 is the root). setTransform(owner) sets that Sound object's
// volume, pan and matrix; setGlobalTransform() is the Sound object without a
// target, applied on top of every voice.
//
// Output: mix() is the only pull. It may be called from another thread (the
// audio device); every method locks. A headless run mixes exactly
// framesForFrame(n, rate) frames after running frame n, which keeps the
// sound in step with the frames sample for sample.
class SoundEngine {
public:
    explicit SoundEngine(DecodeLimits limits = {});
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    std::shared_ptr<const Sound> defineSound(std::span<const std::uint8_t> body);
    // A whole MP3 file (a script's loadSound) as sound `id`; null after one
    // line on standard error when no frame of it decodes.
    std::shared_ptr<const Sound> decodeMp3File(std::span<const std::uint8_t> file, std::uint32_t id);

    // 0 when nothing was started.
    VoiceId startEventSound(const std::shared_ptr<const Sound>& sound, const SoundInfo& info,
                            OwnerId owner = 0);
    VoiceId startSound(const std::shared_ptr<const Sound>& sound, double offsetSeconds, int loops,
                       OwnerId owner = 0);
    void stopSound(const Sound& sound);
    void stopVoice(VoiceId id);
    void stopOwner(OwnerId owner);  // event and stream sounds of a removed clip
    void stopAll();
    bool isPlaying(const Sound& sound) const;
    bool isPlaying(VoiceId id) const;
    // Milliseconds into the sound of a playing voice.
    std::optional<std::uint64_t> positionMs(VoiceId id) const;
    std::vector<VoiceId> takeCompleted();

    // 0 (after one line on standard error) when the head is unreadable or
    // its codec unsupported; blocks for stream 0 are ignored.
    StreamId startStream(std::span<const std::uint8_t> headBody, OwnerId owner = 0);
    void streamBlock(StreamId stream, std::span<const std::uint8_t> blockBody);
    // Play out what is buffered, then finish (the timeline's last block).
    void endStream(StreamId stream);
    // Silences the stream at once and forgets it.
    void stopStream(StreamId stream);
    // Nothing for a stream that was stopped or never started.
    std::optional<double> streamPlayedSeconds(StreamId stream) const;
    double streamBufferedSeconds(StreamId stream) const;

    void setTransform(OwnerId owner, const SoundTransform& transform);
    SoundTransform transform(OwnerId owner) const;
    void setGlobalTransform(const SoundTransform& transform);
    SoundTransform globalTransform() const;

    void mix(std::int16_t* out, std::size_t frames);
    std::size_t activeVoices() const;

    // Output frames that belong to frame `index` (0-based) at `frameRate`:
    // the whole-frame boundaries of index * 44100 / frameRate, so the sum
    // over n frames never drifts.
    static std::size_t framesForFrame(std::uint64_t index, double frameRate);

private:
    struct Stream;

    VoiceId start(const std::shared_ptr<const Sound>& sound, std::size_t inFrame, std::size_t outFrame,
                  unsigned loops, std::vector<EnvelopePoint> envelope, OwnerId owner);
    Stream* findStream(StreamId id) const;

    DecodeLimits limits_;
    mutable std::mutex mutex_;
    Mixer mixer_;
    std::vector<std::unique_ptr<Stream>> streams_;
    VoiceId nextVoice_ = 1;
    StreamId nextStream_ = 1;
};

}  // namespace player::sound
