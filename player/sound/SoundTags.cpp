/*
 * Turns the bodies of the sound tags into plain structs, reading fields in order through a
 * ByteCursor. Each public reader runs its parse inside guarded, which turns a SwfError thrown
 * during reading into an empty result plus the error's text; other exceptions pass through.
 * StartSound, StartSound2 and DefineButtonSound share soundInfo for their SOUNDINFO records.
 */
#include "player/sound/SoundTags.h"

#include "player/swf/ByteCursor.h"
#include "player/swf/SwfError.h"

namespace player::sound {

using player::swf::ByteCursor;
using player::swf::SwfError;

namespace {

// Reads the optional fields in the order of the flag bits: in point, out point, loop count, then
// envelope. A field whose bit is clear keeps its default, so loops stays 1 unless bit 0x04 is set.
SoundInfo soundInfo(ByteCursor& in)
{
    SoundInfo info;
    std::uint8_t flags = in.u8();
    info.syncStop = (flags & 0x20) != 0;
    info.noMultiple = (flags & 0x10) != 0;
    if (flags & 0x01)
        info.inPoint = in.u32();
    if (flags & 0x02)
        info.outPoint = in.u32();
    if (flags & 0x04)
        info.loops = in.u16();
    if (flags & 0x08) {
        // The point count is one byte, so an envelope holds at most 255 points of eight bytes
        // each.
        std::uint8_t count = in.u8();
        info.envelope.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            EnvelopePoint point;
            point.pos44 = in.u32();
            point.left = in.u16();
            point.right = in.u16();
            info.envelope.push_back(point);
        }
    }
    return info;
}

template <typename Fn>
auto guarded(std::string& error, Fn&& fn) -> std::optional<decltype(fn())>
{
    try {
        return fn();
    } catch (const SwfError& e) {
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace

std::optional<DefineSoundTag> readDefineSound(std::span<const std::uint8_t> body, std::string& error)
{
    return guarded(error, [&] {
        ByteCursor in(body);
        DefineSoundTag tag;
        tag.id = in.u16();
        tag.format = SoundFormat::fromByte(in.u8());
        tag.sampleCount = in.u32();
        // The sample data is a view into body, valid only while the caller's bytes live.
        tag.data = in.rest();
        return tag;
    });
}

std::optional<StreamHeadTag> readStreamHead(std::span<const std::uint8_t> body, std::string& error)
{
    return guarded(error, [&] {
        ByteCursor in(body);
        StreamHeadTag tag;
        tag.playback = SoundFormat::fromByte(in.u8());
        tag.stream = SoundFormat::fromByte(in.u8());
        tag.samplesPerBlock = in.u16();
        // Some writers leave the seek field out; it is only a hint.
        if (tag.stream.codec == Codec::Mp3 && in.remaining() >= 2)
            tag.latencySeek = in.s16();
        // Without the seek field latencySeek stays 0, and bytes after it are ignored.
        return tag;
    });
}

std::optional<StartSoundTag> readStartSound(std::span<const std::uint8_t> body, std::string& error)
{
    return guarded(error, [&] {
        ByteCursor in(body);
        StartSoundTag tag;
        tag.id = in.u16();
        tag.info = soundInfo(in);
        return tag;
    });
}

std::optional<StartSoundTag> readStartSound2(std::span<const std::uint8_t> body, std::string& error)
{
    return guarded(error, [&] {
        ByteCursor in(body);
        StartSoundTag tag;
        tag.className = in.cstring();
        tag.info = soundInfo(in);
        return tag;
    });
}

std::optional<ButtonSoundTag> readButtonSound(std::span<const std::uint8_t> body, std::string& error)
{
    return guarded(error, [&] {
        ByteCursor in(body);
        ButtonSoundTag tag;
        tag.buttonId = in.u16();
        for (std::size_t i = 0; i < 4; ++i) {
            tag.soundIds[i] = in.u16();
            // An entry whose sound id is 0 has no SOUNDINFO after it, so its info keeps the
            // defaults and the next id follows at once.
            if (tag.soundIds[i] != 0)
                tag.infos[i] = soundInfo(in);
        }
        return tag;
    });
}

std::optional<SoundInfo> readSoundInfo(std::span<const std::uint8_t> body, std::string& error)
{
    return guarded(error, [&] {
        ByteCursor in(body);
        return soundInfo(in);
    });
}

}  // namespace player::sound
