/*
 * Hands out zero-filled pixel memory. Requests below one huge page (2 MiB) come from calloc.
 * Larger ones come from an anonymous mapping aligned to a huge-page boundary, and the deleter
 * stored with each block frees it the matching way.
 */
#include "images/PixelBlock.h"

#include <cstdlib>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Maps `bytes` rounded up to whole huge pages, at a huge-page boundary, so
// that the kernel can back it with huge pages.
std::uint8_t* MapAligned(std::size_t bytes, std::size_t& mapped) {
  mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  // One extra huge page is mapped so that an aligned start always lies inside the span. For
  // example, 5 MiB rounds to 6 MiB and 8 MiB is mapped; the slack before and after the aligned 6
  // MiB is then unmapped.
  const std::size_t span = mapped + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + span;
  if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
  auto* block = reinterpret_cast<std::uint8_t*>(aligned);
  madvise(block, mapped, MADV_HUGEPAGE);  // advice only; ignored where unsupported
  return block;
}

}  // namespace

// A nonzero size marks a mapped block; heap blocks carry 0.
void PixelBlockDeleter::operator()(std::uint8_t* block) const noexcept {
  if (mappedBytes != 0)
    munmap(block, mappedBytes);
  else
    std::free(block);
}

PixelBlock AllocatePixelBlock(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes >= kHugePage) {
    std::size_t mapped = 0;
    if (std::uint8_t* block = MapAligned(bytes, mapped)) return PixelBlock(block, PixelBlockDeleter{mapped});
    return PixelBlock(nullptr, PixelBlockDeleter{});
  }
  return PixelBlock(static_cast<std::uint8_t*>(std::calloc(bytes, 1)), PixelBlockDeleter{});
}
