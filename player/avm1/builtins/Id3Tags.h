#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace player::avm1 {

// The text frames (T..., except the user-defined TXXX) and comments (COMM)
// of an ID3v2.3 or v2.4 tag at the start of an MP3 file, as (frame id,
// UTF-8 text) in file order. A file without such a tag has none; a damaged
// tag gives the frames before the damage.
std::vector<std::pair<std::string, std::string>> readId3Frames(std::span<const std::uint8_t> file);

// The friendlier name a script also sees a frame under ("TIT2":
// "songname"...), or nullptr.
const char* id3Alias(const std::string& frameId);

}  // namespace player::avm1
