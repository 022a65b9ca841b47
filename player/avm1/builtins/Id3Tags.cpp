#include "player/avm1/builtins/Id3Tags.h"

#include <algorithm>

#include "player/avm1/Utf8.h"
#include "player/swf/ByteCursor.h"
#include "player/swf/SwfError.h"

namespace player::avm1 {

namespace {

std::uint32_t bigEndian(std::span<const std::uint8_t> b)
{
    std::uint32_t v = 0;
    for (std::uint8_t byte : b)
        v = (v << 8) | byte;
    return v;
}

// Tag and v2.4 frame sizes keep the top bit of every byte clear.
std::uint32_t synchsafe(std::span<const std::uint8_t> b)
{
    std::uint32_t v = 0;
    for (std::uint8_t byte : b)
        v = (v << 7) | (byte & 0x7F);
    return v;
}

// Text in one of the tag's four encodings, up to its terminator or end;
// the cursor moves past the terminator.
std::string readText(swf::ByteCursor& in, std::uint8_t encoding)
{
    std::string out;
    if (encoding == 0 || encoding == 3) {
        while (!in.atEnd()) {
            std::uint8_t c = in.u8();
            if (c == 0)
                break;
            if (encoding == 3)
                out += static_cast<char>(c);
            else
                utf8::append(out, c);  // Latin-1
        }
        return out;
    }
    bool little = false;  // encoding 2 is big-endian without a mark
    bool first = true;
    std::uint32_t high = 0;
    while (in.remaining() >= 2) {
        auto pair = in.bytes(2);
        std::uint32_t unit = little ? (pair[0] | (pair[1] << 8)) : ((pair[0] << 8) | pair[1]);
        if (first && encoding == 1 && (unit == 0xFFFE || unit == 0xFEFF)) {
            // The byte-order mark as read big-endian: FFFE means little-endian.
            little = unit == 0xFFFE;
            first = false;
            continue;
        }
        first = false;
        if (little)
            unit = pair[0] | (pair[1] << 8);
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000 && high) {
            utf8::append(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
            continue;
        }
        high = 0;
        utf8::append(out, unit);
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> readId3Frames(std::span<const std::uint8_t> file)
{
    std::vector<std::pair<std::string, std::string>> frames;
    try {
        swf::ByteCursor in(file);
        if (in.remaining() < 10)
            return frames;
        auto header = in.bytes(10);
        if (header[0] != 'I' || header[1] != 'D' || header[2] != '3')
            return frames;
        const std::uint8_t version = header[3];
        const std::uint8_t flags = header[5];
        // v2.2's three-letter frames and unsynchronised tags are rare enough
        // to leave unread.
        if ((version != 3 && version != 4) || (flags & 0x80))
            return frames;
        swf::ByteCursor tag = in.sub(std::min<std::size_t>(synchsafe(header.subspan(6, 4)), in.remaining()));
        if (flags & 0x40) {
            // An extended header: its size counts itself in v2.4, not in v2.3.
            auto size = tag.bytes(4);
            std::uint32_t skip = version == 4 ? synchsafe(size) : bigEndian(size);
            tag.skip(version == 4 ? (skip >= 4 ? skip - 4 : 0) : skip);
        }
        while (tag.remaining() >= 10) {
            auto frameHeader = tag.bytes(10);
            if (frameHeader[0] == 0)
                break;  // padding
            std::string id(reinterpret_cast<const char*>(frameHeader.data()), 4);
            auto sizeBytes = frameHeader.subspan(4, 4);
            std::uint32_t size = version == 4 ? synchsafe(sizeBytes) : bigEndian(sizeBytes);
            swf::ByteCursor body = tag.sub(size);
            const bool text = id[0] == 'T' && id != "TXXX";
            if ((!text && id != "COMM") || body.atEnd())
                continue;
            std::uint8_t encoding = body.u8();
            if (encoding > 3)
                continue;
            if (id == "COMM") {
                body.skip(std::min<std::size_t>(3, body.remaining()));  // language
                readText(body, encoding);                              // short description
            }
            frames.emplace_back(id, readText(body, encoding));
        }
    } catch (const swf::SwfError&) {
        // Damaged past this point: what was read stands.
    }
    return frames;
}

const char* id3Alias(const std::string& frameId)
{
    struct Alias {
        const char* frame;
        const char* name;
    };
    static constexpr Alias kAliases[] = {
        {"TIT2", "songname"}, {"TPE1", "artist"}, {"TALB", "album"}, {"TYER", "year"},
        {"COMM", "comment"},  {"TCON", "genre"},  {"TRCK", "track"},
    };
    for (const Alias& a : kAliases)
        if (frameId == a.frame)
            return a.name;
    return nullptr;
}

}  // namespace player::avm1
