#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "player/swf/CharacterTypes.h"
#include "player/swf/Container.h"
#include "player/swf/Timeline.h"
#include "player/swf/Types.h"

namespace player::swf {

// The highest file version whose movies this engine plays.
constexpr int kHighestSwfVersion = 50;

struct MovieHeader {
    Compression compression = Compression::None;
    std::uint8_t version = 0;
    std::uint32_t declaredLength = 0;
    // What the file really holds of that (header included): less when it
    // ends early.
    std::uint32_t availableLength = 0;
    // Size of the file as read, before any decompression.
    std::uint32_t fileLength = 0;
    Rect stage;  // twips
    double frameRate = 0.0;
    std::uint16_t frameCount = 0;
};

// A movie file read into memory: its characters by id and its main
// timeline. Parts that could not be read are listed in `problems`; the rest
// is still playable.
// ImportAssets / ImportAssets2: characters another movie exports, to be
// made available here under the given ids.
struct ImportAssets {
    std::string url;
    std::vector<std::pair<std::uint16_t, std::string>> names;  // (id here, export name there)
    std::size_t frame = 0;  // 0-based frame of the tag
};

// What a movie asks of its scripts' limits (ScriptLimits); 0 keeps the
// player's default.
struct ScriptLimits {
    std::uint16_t maxRecursion = 0;
    std::uint16_t timeoutSeconds = 0;
};

struct Movie {
    MovieHeader header;
    std::uint32_t fileAttributes = 0;
    ScriptLimits scriptLimits;
    std::map<std::uint16_t, std::shared_ptr<const Character>> characters;
    std::vector<std::uint8_t> jpegTables;
    Timeline timeline;
    // ExportAssets: linkage names (as written) and their character ids.
    std::map<std::string, std::uint16_t> exports;
    std::vector<ImportAssets> imports;
    std::vector<std::string> problems;

    const Character* character(std::uint16_t id) const
    {
        auto it = characters.find(id);
        return it == characters.end() ? nullptr : it->second.get();
    }
};

// Throws SwfError when the file is no movie, cannot be decoded at all or is
// refused (ActionScript 3, a version newer than we play).
Movie parseMovie(std::span<const std::uint8_t> file, const ContainerLimits& limits = {});

}  // namespace player::swf
