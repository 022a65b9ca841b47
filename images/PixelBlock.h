#pragma once
// Zero-filled memory for pixel blocks. Large blocks come straight from the
// system, asking for huge pages: a 4000 x 3000 picture would otherwise take
// thousands of page faults on its first write, which costs more than
// decoding it.
#include <cstddef>
#include <cstdint>
#include <memory>

struct PixelBlockDeleter {
  std::size_t mappedBytes = 0;  // 0 for blocks from the heap
  void operator()(std::uint8_t* block) const noexcept;
};

using PixelBlock = std::unique_ptr<std::uint8_t[], PixelBlockDeleter>;

// A zero-filled block of `bytes` bytes (at least 1), or null when the memory
// cannot be had.
PixelBlock AllocatePixelBlock(std::size_t bytes);
