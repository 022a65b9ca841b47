/*
 * Connects a movie's sound tags and script sound calls to a SoundEngine. Sounds are decoded once
 * and cached by id, failures included. Each timeline has one stream, started at its first block
 * and stopped or forgotten on jumps, removal and stops. Voices started by script are kept with
 * their owner, so frameDone can tell completion from stopping before calling the handler. Owners
 * are timeline addresses, with 0 for button sounds and kGlobal standing for every sound.
 */
#include "player/sound/MovieSounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <iterator>

#include "player/sound/WavWriter.h"

namespace player::sound {

namespace {

// A timeline's address is its owner id, so timelineRemoved and stopOwner can match owners back to
// timelines.
OwnerId ownerOf(const void* timeline)
{
    return static_cast<OwnerId>(reinterpret_cast<std::uintptr_t>(timeline));
}

// Compares byte by byte after tolower, so only single-byte letters fold. The lengths must match.
bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The braced list is positional, so both transform types must keep volume, pan and the four gains
// in this order.
SoundTransform toEngine(const avm1::SoundControl::Transform& t)
{
    return {t.volume, t.pan, t.ll, t.lr, t.rr, t.rl};
}

avm1::SoundControl::Transform fromEngine(const SoundTransform& t)
{
    return {t.volume, t.pan, t.ll, t.lr, t.rr, t.rl};
}

}  // namespace

MovieSounds::MovieSounds(std::shared_ptr<const swf::Movie> movie, SoundEngine& engine)
    : movie_(std::move(movie)), engine_(engine)
{
}

MovieSounds::~MovieSounds()
{
    // The engine may outlive this movie (a device kept open between movies).
    for (auto& [timeline, stream] : streams_)
        if (stream.id)
            engine_.stopStream(stream.id);
    // Voices started by script are stopped too; event sounds started by tags are left running.
    for (auto& [voice, script] : scriptVoices_)
        engine_.stopVoice(voice);
}

void MovieSounds::warnOnce(const void* what, const std::string& message)
{
    // insert gives false for a pointer already seen, so each tag or button warns only once however
    // often it runs.
    if (warned_.insert(what).second)
        std::cerr << "sound: " << message << '\n';
}

std::shared_ptr<const Sound> MovieSounds::sound(SoundId id)
{
    auto known = sounds_.find(id);
    if (known != sounds_.end())
        return known->second;
    std::shared_ptr<const Sound> made;
    // Only ids that fit in 16 bits name movie characters. Larger ids, which are loaded files, are
    // found only in the cache.
    if (const auto* character = id <= 0xFFFF ? movie_->character(static_cast<std::uint16_t>(id)) : nullptr) {
        if (const auto* define = std::get_if<swf::DefineSound>(character))
            made = engine_.defineSound(define->body);
    }
    // A miss is cached as null too, so a missing id or a non-sound id is not looked up again.
    sounds_.emplace(id, made);
    return made;
}

std::shared_ptr<const Sound> MovieSounds::soundByExport(std::string_view name)
{
    const auto& exports = movie_->exports;
    auto exact = exports.find(std::string(name));
    if (exact != exports.end())
        return sound(exact->second);
    // Movies before version 7 look names up regardless of case.
    if (movie_->header.version < 7) {
        // When several names differ only by case, the first match in iteration order wins.
        for (const auto& [exported, id] : exports)
            if (sameNameIgnoringCase(exported, name))
                return sound(id);
    }
    return nullptr;
}

bool MovieSounds::mixFrame(std::uint64_t index, WavWriter& out)
{
    // Mixes as many output frames as the engine gives this movie frame at the movie's rate, so the
    // WAV keeps step with the frames.
    std::size_t frames = SoundEngine::framesForFrame(index, movie_->header.frameRate);
    scratch_.assign(frames * Mixer::kChannels, 0);
    engine_.mix(scratch_.data(), frames);
    return out.write(scratch_);
}

void MovieSounds::startSound(const swf::StartSound& tag, const void* timeline)
{
    std::string error;
    // StartSound2 tags name the sound by its exported class; plain tags name it by character id.
    auto start = tag.byClassName ? readStartSound2(tag.body, error) : readStartSound(tag.body, error);
    if (!start) {
        warnOnce(&tag, "unreadable start-sound tag skipped: " + error);
        return;
    }
    auto played = tag.byClassName ? soundByExport(start->className) : sound(start->id);
    if (!played) {
        warnOnce(&tag, tag.byClassName ? "no sound exported as \"" + start->className + "\""
                                       : "no playable sound " + std::to_string(start->id));
        return;
    }
    // The timeline that ran the tag owns the voice, so that timeline's transform and stops apply
    // to it.
    engine_.startEventSound(played, start->info, ownerOf(timeline));
}

void MovieSounds::streamHead(const swf::SoundStreamHead& tag, const void* timeline)
{
    // operator[] makes an empty entry the first time a timeline is seen.
    TimelineStream& stream = streams_[timeline];
    // A looping timeline meets its head again each time round; the stream
    // carries on rather than cutting off what is still buffered.
    if (stream.head == tag.body)
        return;
    if (stream.id)
        engine_.stopStream(stream.id);
    // A different head resets the id to 0, so the next block starts a fresh stream. It also clears
    // failed.
    stream = TimelineStream{tag.body, 0, false};
}

void MovieSounds::streamBlock(const swf::SoundStreamBlock& tag, const void* timeline, int frame)
{
    (void)frame;  // blocks are fed in the order the frames run
    auto found = streams_.find(timeline);
    if (found == streams_.end() || found->second.failed)
        return;
    TimelineStream& stream = found->second;
    // The engine stream starts at the first block, not at the head. A failed start marks the
    // timeline so later blocks are skipped until a different head comes.
    if (!stream.id) {
        stream.id = engine_.startStream(stream.head, ownerOf(timeline));
        if (!stream.id) {
            stream.failed = true;
            return;
        }
    }
    engine_.streamBlock(stream.id, tag.body);
}

void MovieSounds::timelineJumped(const void* timeline)
{
    auto found = streams_.find(timeline);
    if (found == streams_.end() || !found->second.id)
        return;
    engine_.stopStream(found->second.id);
    found->second.id = 0;  // the next block starts a new stream with the same head
}

void MovieSounds::timelineRemoved(const void* timeline)
{
    auto found = streams_.find(timeline);
    if (found != streams_.end()) {
        if (found->second.id)
            engine_.stopStream(found->second.id);
        streams_.erase(found);
    }
    // Uses the same address comparison as ownerOf. The entries of stopped script voices stay until
    // frameDone drops them as gone.
    const Owner owner = reinterpret_cast<std::uintptr_t>(timeline);
    for (auto& [voice, script] : scriptVoices_)
        if (script.owner == owner)
            engine_.stopVoice(voice);
    // A clip made later in the same place starts with its own settings.
    engine_.setTransform(ownerOf(timeline), SoundTransform{});
}

void MovieSounds::buttonTransition(const swf::DefineButton& button, int transition)
{
    // Transitions 0 to 3 index the button's four sound slots.
    if (button.soundBody.empty() || transition < 0 || transition > 3)
        return;
    // Sounds are read once per button id. A failed read stays cached as empty, so it is neither
    // retried nor warned about again.
    auto [entry, fresh] = buttons_.try_emplace(button.id);
    if (fresh) {
        std::string error;
        entry->second = readButtonSound(button.soundBody, error);
        if (!entry->second)
            warnOnce(&button, "unreadable button sounds of button " + std::to_string(button.id) + ": " + error);
    }
    if (!entry->second)
        return;
    auto index = static_cast<std::size_t>(transition);
    std::uint16_t id = entry->second->soundIds[index];
    // A slot id of 0 means this transition has no sound.
    if (id == 0)
        return;
    // Owner 0 ties button sounds to no timeline.
    engine_.startEventSound(sound(id), entry->second->infos[index], 0);
}

void MovieSounds::frameDone()
{
    std::vector<VoiceId> finished;
    // Only voices started through start() are reported; completed event sounds are ignored here.
    for (VoiceId voice : engine_.takeCompleted())
        if (scriptVoices_.erase(voice))
            finished.push_back(voice);
    // A voice seen stopped in the previous frame would have been reported by
    // now had it completed: it was stopped, and nobody is told.
    std::erase_if(scriptVoices_, [](const auto& entry) { return entry.second.gone; });
    // For example, a voice stopped after frame N's call is marked gone at N+1 and erased silently
    // at N+2. A voice that ran out is taken from takeCompleted at N+1 and reported.
    for (auto& [voice, script] : scriptVoices_)
        script.gone = !engine_.isPlaying(voice);
    // Handlers run last: they may start and stop sounds.
    if (completionHandler_)
        for (VoiceId voice : finished)
            completionHandler_(voice);
}

std::optional<double> MovieSounds::streamPlayedSeconds(const void* timeline) const
{
    auto found = streams_.find(timeline);
    // No value while no stream is running, as after a jump or before the first block.
    if (found == streams_.end() || !found->second.id)
        return std::nullopt;
    return engine_.streamPlayedSeconds(found->second.id);
}

double MovieSounds::streamBufferedSeconds(const void* timeline) const
{
    auto found = streams_.find(timeline);
    if (found == streams_.end() || !found->second.id)
        return 0.0;
    return engine_.streamBufferedSeconds(found->second.id);
}

avm1::SoundControl::SoundId MovieSounds::soundByName(std::string_view exportName)
{
    auto played = soundByExport(exportName);
    return played ? played->id : 0;
}

std::optional<double> MovieSounds::durationMs(SoundId id)
{
    auto played = id ? sound(id) : nullptr;
    if (!played)
        return std::nullopt;
    // To the nearest millisecond, as scripts have always been told.
    const PcmBuffer& pcm = played->pcm;
    // For example, 100 frames at 44100 Hz is 2.27 ms, reported as 2. A zero rate gives 0 instead
    // of dividing.
    return pcm.rate > 0 ? std::round(static_cast<double>(pcm.frames()) * 1000.0 / pcm.rate) : 0.0;
}

avm1::SoundControl::VoiceId MovieSounds::start(SoundId id, double offsetSeconds, int loops, Owner owner)
{
    auto played = id ? sound(id) : nullptr;
    // A null sound is passed to the engine as well. Only a nonzero voice id is recorded for
    // completion.
    VoiceId voice = engine_.startSound(played, offsetSeconds, loops, static_cast<OwnerId>(owner));
    if (voice)
        scriptVoices_[voice] = ScriptVoice{owner, false};
    return voice;
}

avm1::SoundControl::SoundId MovieSounds::loadSound(std::span<const std::uint8_t> mp3File)
{
    // A movie that loads sounds in a loop cannot use up the ids: they run
    // out long after memory would.
    if (nextLoaded_ == 0)
        return 0;
    // The engine is given the id that the sound will be cached under.
    auto loaded = engine_.decodeMp3File(mp3File, nextLoaded_);
    if (!loaded)
        return 0;
    // Decoded files are large: only the latest few stay startable (voices
    // playing an older one keep its samples until they end).
    constexpr std::size_t kKeptFiles = 16;
    // Loaded ids start at 0x10000 and only grow, so the first one found there is the oldest. With
    // 16 already kept, it is erased before the new one is added, which leaves 16.
    auto firstLoaded = sounds_.lower_bound(0x10000);
    if (static_cast<std::size_t>(std::distance(firstLoaded, sounds_.end())) >= kKeptFiles)
        sounds_.erase(firstLoaded);
    sounds_.emplace(nextLoaded_, std::move(loaded));
    return nextLoaded_++;
}

void MovieSounds::stopVoice(VoiceId voice)
{
    engine_.stopVoice(voice);
}

void MovieSounds::stopSound(SoundId id)
{
    // A zero or unknown id stops nothing.
    if (auto played = id ? sound(id) : nullptr)
        engine_.stopSound(*played);
}

void MovieSounds::forgetStreams(const std::function<bool(const void*)>& which)
{
    // Only the id is cleared and the head is kept, so the next block starts a new stream on the
    // same head.
    for (auto& [timeline, stream] : streams_)
        if (which(timeline))
            stream.id = 0;  // the engine dropped it; the next block starts afresh
}

void MovieSounds::stopOwner(Owner owner)
{
    // kGlobal means every sound, not a single timeline.
    if (owner == kGlobal) {
        stopAll();
        return;
    }
    engine_.stopOwner(static_cast<OwnerId>(owner));
    // The timeline whose address equals the owner forgets its stream id, as stopAll does for every
    // timeline.
    forgetStreams([owner](const void* timeline) { return reinterpret_cast<std::uintptr_t>(timeline) == owner; });
}

void MovieSounds::stopAll()
{
    engine_.stopAll();
    forgetStreams([](const void*) { return true; });
}

std::optional<double> MovieSounds::positionMs(VoiceId voice)
{
    auto ms = engine_.positionMs(voice);
    if (!ms)
        return std::nullopt;
    return static_cast<double>(*ms);
}

avm1::SoundControl::Transform MovieSounds::transform(Owner owner)
{
    // kGlobal reads the global transform; any other owner reads its own.
    return fromEngine(owner == kGlobal ? engine_.globalTransform() : engine_.transform(static_cast<OwnerId>(owner)));
}

void MovieSounds::setTransform(Owner owner, const Transform& transform)
{
    if (owner == kGlobal)
        engine_.setGlobalTransform(toEngine(transform));
    else
        engine_.setTransform(static_cast<OwnerId>(owner), toEngine(transform));
}

void MovieSounds::setCompletionHandler(std::function<void(VoiceId)> handler)
{
    // Replaces any earlier handler. An empty handler leaves frameDone reporting to nobody.
    completionHandler_ = std::move(handler);
}

}  // namespace player::sound
