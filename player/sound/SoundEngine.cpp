/*
 * Keeps the voices of decoded sounds and the timelines' streams in one Mixer behind a single
 * mutex, so the movie thread and the audio thread pulling mix() never touch the mixer at once.
 * Decoding failures are logged to standard error and give null or 0. Event and script sounds
 * become voices through the private start(); streams are records holding a StreamDecoder whose
 * voice is created with the first decoded block. Voice and stream ids both count up from 1,
 * leaving 0 for nothing.
 */
#include "player/sound/SoundEngine.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "player/sound/EventVoice.h"
#include "player/sound/Mp3Decoder.h"
#include "player/sound/SoundDecoder.h"
#include "player/sound/StreamDecoder.h"
#include "player/sound/StreamVoice.h"

namespace player::sound {

// One timeline stream: its decoder state lives here, while its samples live in the mixer's voice,
// found again by id.
struct SoundEngine::Stream {
    Stream(StreamId streamId, OwnerId streamOwner, const StreamHeadTag& head, const DecodeLimits& limits)
        : id(streamId), owner(streamOwner), decoder(head, limits)
    {
    }
    StreamId id;
    OwnerId owner;
    StreamDecoder decoder;
    VoiceId voice = 0;  // created with the first decoded block
    // Shared with the voice, so the played count can still be read after the voice leaves the
    // mixer.
    std::shared_ptr<const std::uint64_t> played44;  // the voice's counter
    bool ended = false;
};

SoundEngine::SoundEngine(DecodeLimits limits) : limits_(limits) {}

SoundEngine::~SoundEngine() = default;

std::shared_ptr<const Sound> SoundEngine::defineSound(std::span<const std::uint8_t> body)
{
    std::string error;
    auto tag = readDefineSound(body, error);
    if (!tag) {
        std::cerr << "sound: unreadable DefineSound skipped: " << error << '\n';
        return nullptr;
    }
    auto pcm = decodeSound(*tag, limits_, error);
    if (!pcm) {
        std::cerr << "sound " << tag->id << ": skipped: " << error << '\n';
        return nullptr;
    }
    auto sound = std::make_shared<Sound>();
    sound->id = tag->id;
    sound->format = tag->format;
    sound->pcm = std::move(*pcm);
    return sound;
}

std::shared_ptr<const Sound> SoundEngine::decodeMp3File(std::span<const std::uint8_t> file, std::uint32_t id)
{
    Mp3Decoder decoder(limits_.maxFrames);
    auto sound = std::make_shared<Sound>();
    decoder.feed(file, sound->pcm);
    if (!decoder.hasFormat() || sound->pcm.frames() == 0) {
        std::cerr << "sound: loaded file skipped: no MP3 frame could be decoded\n";
        return nullptr;
    }
    sound->id = id;
    sound->format.codec = Codec::Mp3;
    // Maps the decoded rate back to a declared rate code: 48000 gives 3, 16000 gives 1, 8000 gives
    // 0.
    sound->format.rateCode = sound->pcm.rate >= 44100 ? 3 : sound->pcm.rate >= 22050 ? 2 : sound->pcm.rate >= 11025 ? 1 : 0;
    sound->format.stereo = sound->pcm.channels == 2;
    return sound;
}

// Callers hold mutex_; this only builds and adds the voice.
VoiceId SoundEngine::start(const std::shared_ptr<const Sound>& sound, std::size_t inFrame,
                           std::size_t outFrame, unsigned loops, std::vector<EnvelopePoint> envelope,
                           OwnerId owner)
{
    // The voice shares the decoded samples with the definition.
    std::shared_ptr<const PcmBuffer> pcm(sound, &sound->pcm);
    auto voice = std::make_unique<EventVoice>(pcm, EventVoice::Range{inFrame, outFrame, loops},
                                              Envelope(std::move(envelope)));
    // A voice finished at creation is discarded before taking an id, and 0 tells the caller
    // nothing started.
    if (voice->finished())
        return 0;
    voice->id = nextVoice_++;
    voice->owner = owner;
    // The Sound's address is the key that stopSound, isPlaying, syncStop and noMultiple match
    // voices by.
    voice->sound = sound.get();
    return mixer_.add(std::move(voice)).id;
}

VoiceId SoundEngine::startEventSound(const std::shared_ptr<const Sound>& sound, const SoundInfo& info,
                                     OwnerId owner)
{
    if (!sound)
        return 0;
    std::lock_guard lock(mutex_);
    const void* key = sound.get();
    // syncStop only stops: it removes every voice of this sound, whatever its owner, and starts
    // nothing.
    if (info.syncStop) {
        mixer_.removeIf([key](const Voice& v) { return v.sound == key; });
        return 0;
    }
    if (info.noMultiple) {
        for (const auto& v : mixer_.voices())
            if (v->sound == key)
                return 0;
    }
    const auto rate = static_cast<std::uint64_t>(sound->pcm.rate);
    // SOUNDINFO points count 44.1 kHz samples: an in point of 44100 on a 22050 Hz sound becomes
    // frame 22050.
    auto toFrame = [rate](std::uint32_t pos44) {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(pos44) * rate / 44100u);
    };
    std::size_t in = info.inPoint ? toFrame(*info.inPoint) : 0;
    std::size_t out = info.outPoint ? toFrame(*info.outPoint) : sound->pcm.frames();
    return start(sound, in, out, info.loops, info.envelope, owner);
}

VoiceId SoundEngine::startSound(const std::shared_ptr<const Sound>& sound, double offsetSeconds, int loops,
                                OwnerId owner)
{
    if (!sound)
        return 0;
    std::lock_guard lock(mutex_);
    // Negative, NaN or infinite offsets start at the beginning and an offset past the end is
    // clamped to it; at 22050 Hz, 1.5 s starts at frame 33075.
    double frames = std::isfinite(offsetSeconds) && offsetSeconds > 0 ? offsetSeconds * sound->pcm.rate : 0.0;
    auto in = static_cast<std::size_t>(std::min(frames, static_cast<double>(sound->pcm.frames())));
    // Loops of 0 or less play once; larger counts stop at 65535.
    auto count = static_cast<unsigned>(std::clamp(loops, 1, 0xFFFF));
    return start(sound, in, sound->pcm.frames(), count, {}, owner);
}

void SoundEngine::stopSound(const Sound& sound)
{
    std::lock_guard lock(mutex_);
    mixer_.removeIf([&](const Voice& v) { return v.sound == &sound; });
}

void SoundEngine::stopVoice(VoiceId id)
{
    std::lock_guard lock(mutex_);
    mixer_.remove(id);
}

void SoundEngine::stopOwner(OwnerId owner)
{
    std::lock_guard lock(mutex_);
    mixer_.removeIf([owner](const Voice& v) { return v.owner == owner; });
    // The owner's streams are forgotten too, so their later blocks find no stream and are ignored.
    std::erase_if(streams_, [owner](const std::unique_ptr<Stream>& s) { return s->owner == owner; });
}

void SoundEngine::stopAll()
{
    std::lock_guard lock(mutex_);
    mixer_.removeIf([](const Voice&) { return true; });
    streams_.clear();
}

bool SoundEngine::isPlaying(const Sound& sound) const
{
    std::lock_guard lock(mutex_);
    for (const auto& v : mixer_.voices())
        if (v->sound == &sound)
            return true;
    return false;
}

bool SoundEngine::isPlaying(VoiceId id) const
{
    std::lock_guard lock(mutex_);
    return mixer_.find(id) != nullptr;
}

std::optional<std::uint64_t> SoundEngine::positionMs(VoiceId id) const
{
    std::lock_guard lock(mutex_);
    // Only event voices have a position; a stream voice or an ended voice gives nothing. Frame
    // 33075 of a 22050 Hz sound gives 1500 ms.
    auto* voice = dynamic_cast<EventVoice*>(mixer_.find(id));
    if (!voice)
        return std::nullopt;
    return static_cast<std::uint64_t>(voice->sourceFrame()) * 1000u / static_cast<std::uint64_t>(voice->rate());
}

std::vector<VoiceId> SoundEngine::takeCompleted()
{
    std::lock_guard lock(mutex_);
    return mixer_.takeCompleted();
}

StreamId SoundEngine::startStream(std::span<const std::uint8_t> headBody, OwnerId owner)
{
    std::string error;
    auto head = readStreamHead(headBody, error);
    if (!head) {
        std::cerr << "sound: unreadable stream head skipped: " << error << '\n';
        return 0;
    }
    // Support is checked before locking; the placeholder id 0 is replaced under the lock so ids
    // stay unique.
    auto stream = std::make_unique<Stream>(0, owner, *head, limits_);
    if (!stream->decoder.supported(error)) {
        std::cerr << "sound: stream skipped: " << error << '\n';
        return 0;
    }
    std::lock_guard lock(mutex_);
    stream->id = nextStream_++;
    streams_.push_back(std::move(stream));
    return streams_.back()->id;
}

SoundEngine::Stream* SoundEngine::findStream(StreamId id) const
{
    for (const auto& s : streams_)
        if (s->id == id)
            return s.get();
    return nullptr;
}

void SoundEngine::streamBlock(StreamId id, std::span<const std::uint8_t> blockBody)
{
    std::lock_guard lock(mutex_);
    Stream* stream = findStream(id);
    // An ended or unknown stream ignores blocks, as does a block that decodes to no frames.
    if (!stream || stream->ended)
        return;
    PcmBuffer block;
    if (stream->decoder.decodeBlock(blockBody, block) == 0)
        return;
    // The cast relies on a stream's voice id only ever naming the StreamVoice created below.
    auto* voice = static_cast<StreamVoice*>(stream->voice ? mixer_.find(stream->voice) : nullptr);
    if (!voice) {
        // The voice existed and has left the mixer, so the stream stays silent rather than
        // restarting midway.
        if (stream->voice)
            return;  // played out and gone
        auto created = std::make_unique<StreamVoice>(block.rate, block.channels);
        created->id = nextVoice_++;
        created->owner = stream->owner;
        // The Stream record is this voice's sound key, so stopSound never matches a stream voice.
        created->sound = stream;
        stream->voice = created->id;
        stream->played44 = created->playedCounter();
        voice = static_cast<StreamVoice*>(&mixer_.add(std::move(created)));
    }
    // A timeline fed faster than anything plays it must not grow without end.
    if (voice->bufferedFrames() < limits_.maxFrames)
        voice->append(block);
}

void SoundEngine::endStream(StreamId id)
{
    std::lock_guard lock(mutex_);
    Stream* stream = findStream(id);
    if (!stream)
        return;
    stream->ended = true;
    // Without a voice yet, marking the stream ended is all there is to do.
    if (auto* voice = static_cast<StreamVoice*>(stream->voice ? mixer_.find(stream->voice) : nullptr))
        voice->end();
}

void SoundEngine::stopStream(StreamId id)
{
    std::lock_guard lock(mutex_);
    Stream* stream = findStream(id);
    if (!stream)
        return;
    if (stream->voice)
        mixer_.remove(stream->voice);
    std::erase_if(streams_, [id](const std::unique_ptr<Stream>& s) { return s->id == id; });
}

std::optional<double> SoundEngine::streamPlayedSeconds(StreamId id) const
{
    std::lock_guard lock(mutex_);
    Stream* stream = findStream(id);
    if (!stream)
        return std::nullopt;
    // The counter is in output frames: 66150 at 44100 Hz is 1.5 s; before the first block it reads
    // 0.
    return stream->played44 ? static_cast<double>(*stream->played44) / Mixer::kRate : 0.0;
}

double SoundEngine::streamBufferedSeconds(StreamId id) const
{
    std::lock_guard lock(mutex_);
    Stream* stream = findStream(id);
    if (!stream || !stream->voice)
        return 0.0;
    auto* voice = static_cast<StreamVoice*>(mixer_.find(stream->voice));
    // Buffered frames are at the stream's own rate, not the output rate.
    return voice ? static_cast<double>(voice->bufferedFrames()) / voice->rate() : 0.0;
}

void SoundEngine::setTransform(OwnerId owner, const SoundTransform& transform)
{
    std::lock_guard lock(mutex_);
    mixer_.setTransform(owner, transform);
}

SoundTransform SoundEngine::transform(OwnerId owner) const
{
    std::lock_guard lock(mutex_);
    return mixer_.transform(owner);
}

void SoundEngine::setGlobalTransform(const SoundTransform& transform)
{
    std::lock_guard lock(mutex_);
    mixer_.setGlobalTransform(transform);
}

SoundTransform SoundEngine::globalTransform() const
{
    std::lock_guard lock(mutex_);
    return mixer_.globalTransform();
}

void SoundEngine::mix(std::int16_t* out, std::size_t frames)
{
    std::lock_guard lock(mutex_);
    // The lock is held for the whole mix, so a movie-thread call waits for the pull to finish, and
    // the pull waits for it.
    mixer_.mix(out, frames);
}

std::size_t SoundEngine::activeVoices() const
{
    std::lock_guard lock(mutex_);
    return mixer_.voices().size();
}

std::size_t SoundEngine::framesForFrame(std::uint64_t index, double frameRate)
{
    // A zero, negative, NaN or infinite rate gives no frames.
    if (!(frameRate > 0.0) || !std::isfinite(frameRate))
        return 0;
    auto boundary = [frameRate](std::uint64_t n) {
        return static_cast<std::uint64_t>(std::floor(static_cast<double>(n) * Mixer::kRate / frameRate));
    };
    // At 24 frames per second the boundaries are 0, 1837 and 3675, so frame 0 gets 1837 and frame
    // 1 gets 1838; the sum over n frames is boundary(n) and never drifts.
    return static_cast<std::size_t>(boundary(index + 1) - boundary(index));
}

}  // namespace player::sound
