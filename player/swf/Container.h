#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace player::swf {

enum class Compression : std::uint8_t { None, Zlib, Lzma };

// The file with its outer layer taken off: the 8-byte file header's fields
// and the (decompressed) bytes that follow it.
struct Container {
    Compression compression = Compression::None;
    std::uint8_t version = 0;
    std::uint32_t declaredLength = 0;  // whole uncompressed file, header included
    std::vector<std::uint8_t> body;    // everything after the 8-byte header
    // The data ended (or its stream broke) before declaredLength was reached.
    bool truncated = false;
    std::string truncation;  // why, when truncated
};

struct ContainerLimits {
    // Largest uncompressed movie we agree to hold in memory.
    std::uint32_t maxUncompressed = 256u << 20;
    // Memory the LZMA decoder may use for its dictionary.
    std::uint64_t maxLzmaMemory = 128u << 20;
};

// Throws SwfError for a file that is not a movie at all or claims more than
// the limits allow. Broken or short compressed data is not an error: the
// container comes back truncated and holds what could be recovered.
Container openContainer(std::span<const std::uint8_t> file, const ContainerLimits& limits = {});

}  // namespace player::swf
