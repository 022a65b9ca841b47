#pragma once

// Small movies with sound made in code, a stand-in for the timeline that
// hands their sound tags to MovieSounds frame by frame, and the mixed output
// read back from the WAV file it was written to.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/TempDir.h"
#include "SoundFixtures.h"
#include "player/sound/MovieSounds.h"
#include "player/sound/WavWriter.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"
#include "player/swf/TagWriter.h"

namespace soundtest {

namespace swf = player::swf;

inline constexpr std::uint8_t kPcm16Mono44 = 0x3E;  // uncompressed little-endian, 44.1 kHz, 16-bit, mono

struct PlayOptions {
    std::uint16_t loops = 0;  // 0: no loop field
    bool syncStop = false;
    bool noMultiple = false;
};

inline std::vector<std::uint8_t> soundInfo(const PlayOptions& o)
{
    std::vector<std::uint8_t> out;
    out.push_back(static_cast<std::uint8_t>((o.syncStop ? 0x20 : 0) | (o.noMultiple ? 0x10 : 0) | (o.loops ? 0x04 : 0)));
    if (o.loops)
        put16(out, o.loops);
    return out;
}

// Builds a movie's tag stream with the sound tags written by hand.
class SoundMovie {
public:
    explicit SoundMovie(double frameRate, std::uint8_t version = 8) : frameRate_(frameRate), version_(version) {}

    void defineSound(std::uint16_t id, const std::vector<std::int16_t>& mono)
    {
        auto data = pcm16Bytes(mono);
        tags.raw(swf::TagCode::DefineSound,
                 soundtest::defineSound(id, kPcm16Mono44, static_cast<std::uint32_t>(mono.size()), data));
    }
    void startSound(std::uint16_t id, const PlayOptions& o = {})
    {
        std::vector<std::uint8_t> body;
        put16(body, id);
        auto info = soundInfo(o);
        body.insert(body.end(), info.begin(), info.end());
        tags.raw(swf::TagCode::StartSound, body);
    }
    void startSound2(const std::string& name, const PlayOptions& o = {})
    {
        std::vector<std::uint8_t> body(name.begin(), name.end());
        body.push_back(0);
        auto info = soundInfo(o);
        body.insert(body.end(), info.begin(), info.end());
        tags.raw(swf::TagCode::StartSound2, body);
    }
    void streamHead(std::uint16_t samplesPerBlock)
    {
        std::vector<std::uint8_t> body = {kPcm16Mono44, kPcm16Mono44};
        put16(body, samplesPerBlock);
        tags.raw(swf::TagCode::SoundStreamHead2, body);
    }
    void streamBlock(const std::vector<std::int16_t>& mono) { tags.raw(swf::TagCode::SoundStreamBlock, pcm16Bytes(mono)); }
    void exportAs(std::uint16_t id, const std::string& name) { tags.exportAssets({{id, name}}); }
    void showFrame() { tags.showFrame(); }

    std::shared_ptr<const swf::Movie> movie() const
    {
        swf::MovieWriterHeader header;
        header.version = version_;
        header.frameRate = frameRate_;
        auto file = swf::writeMovie(header, tags);
        return std::make_shared<const swf::Movie>(swf::parseMovie(file));
    }

    swf::TagWriter tags;

private:
    double frameRate_;
    std::uint8_t version_;
};

// Frame n of a movie starts at this output sample.
inline std::size_t frameStart(std::uint64_t n, double frameRate)
{
    return static_cast<std::size_t>(std::floor(static_cast<double>(n) * 44100.0 / frameRate));
}

// Plays the main timeline as the player does for sound: each frame's sound
// tags in order, then the frame's scripts (`afterFrame`), the per-frame
// collection, and the frame's share of output into a WAV file. The timeline
// loops. Returns the interleaved stereo samples the file holds.
class TimelineRun {
public:
    explicit TimelineRun(std::shared_ptr<const swf::Movie> movie)
        : movie_(std::move(movie)), sounds(movie_, engine)
    {
    }

    // The key the timeline goes by; by default one of its own.
    const void* key() const { return key_ ? key_ : &timelineKey_; }
    void setKey(const void* key) { key_ = key; }

    std::vector<std::int16_t> run(int frames, const std::function<void(int)>& afterFrame = {})
    {
        TempDir dir;
        player::sound::WavWriter wav;
        EXPECT_TRUE(wav.open(dir / "out.wav"));
        const auto& timeline = movie_->timeline.frames;
        for (int n = 0; n < frames; ++n) {
            if (!timeline.empty()) {
                int index = static_cast<int>(static_cast<std::size_t>(n) % timeline.size());
                for (const auto& tag : timeline[static_cast<std::size_t>(index)].tags) {
                    if (const auto* start = std::get_if<swf::StartSound>(&tag))
                        sounds.startSound(*start, key());
                    else if (const auto* head = std::get_if<swf::SoundStreamHead>(&tag))
                        sounds.streamHead(*head, key());
                    else if (const auto* block = std::get_if<swf::SoundStreamBlock>(&tag))
                        sounds.streamBlock(*block, key(), index);
                }
            }
            if (afterFrame)
                afterFrame(n);
            sounds.frameDone();
            EXPECT_TRUE(sounds.mixFrame(static_cast<std::uint64_t>(n), wav));
        }
        EXPECT_TRUE(wav.finish()) << wav.error();
        auto bytes = ReadAll(dir / "out.wav");
        std::vector<std::int16_t> samples;
        for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
            samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        return samples;
    }

private:
    std::shared_ptr<const swf::Movie> movie_;
    int timelineKey_ = 0;
    const void* key_ = nullptr;

public:
    player::sound::SoundEngine engine;
    player::sound::MovieSounds sounds;
};

// Left (channel 0) or right (1) samples of interleaved stereo output.
inline std::vector<std::int16_t> channel(const std::vector<std::int16_t>& stereo, int which)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = static_cast<std::size_t>(which); i < stereo.size(); i += 2)
        out.push_back(stereo[i]);
    return out;
}

// A run of distinct values, so a misplaced sample shows.
inline std::vector<std::int16_t> ramp(std::size_t frames, int start = 1, int step = 3)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < frames; ++i)
        out.push_back(static_cast<std::int16_t>(start + step * static_cast<int>(i % 9000)));
    return out;
}

}  // namespace soundtest
