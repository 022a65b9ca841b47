#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace player::bitmap {

// Inflates a zlib stream that must yield exactly `size` bytes (more are
// ignored); throws BitmapError when it yields fewer.
std::vector<std::uint8_t> inflateExactly(std::span<const std::uint8_t> data, std::size_t size);

}  // namespace player::bitmap
