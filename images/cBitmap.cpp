/*
 * Sizes, allocates and releases the pixel block of a cBitmap and does small whole-picture
 * operations on it. AllocateBlock computes the row size and the total in 64 bits and checks them
 * against kMaxPixelBytes. Only after that does it set Stride and ask AllocatePixelBlock for
 * memory. AdoptBlock then stores the block and stamps it with a fresh serial, so caches notice the
 * change.
 */
#include "images/cBitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

#include "images/DrawSurface.h"
#include "platform/sys/LastError.h"

namespace {

std::uint64_t NextSerial() {
  // One counter serves every bitmap and starts at 0, so the first serial handed out is 1 and 0
  // never names a block.
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

}  // namespace

std::uint32_t cBitmap::StrideFor(std::int32_t width, std::uint16_t bitCount) {
  const std::uint32_t bits = (bitCount == 1 || bitCount == 4 || bitCount == 8) ? bitCount : 24u;
  // Rows are padded to a multiple of four bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
  // bytes.
  return (static_cast<std::uint32_t>(width) * bits + 31u) / 32u * 4u;
}

std::uint32_t cBitmap::ColorCount() const {
  if (Header.biClrUsed != 0) return Header.biClrUsed;
  switch (Header.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

std::uint32_t cBitmap::ImageBytes() const {
  if (Header.biSizeImage != 0) return Header.biSizeImage;
  return StrideFor(Header.biWidth, Header.biBitCount) * static_cast<std::uint32_t>(Header.biHeight);
}

bool cBitmap::AllocatePixels() { return AllocateBlock(0); }

bool cBitmap::AllocateBlock(std::uint32_t minBytes) {
  Release();
  const std::int32_t width = Header.biWidth;
  const std::int32_t height = Header.biHeight;
  // The row size in 64 bits, so that a hostile width cannot wrap it into a
  // small block that the rows then overrun.
  const std::uint64_t bits = (Header.biBitCount == 1 || Header.biBitCount == 4 ||
                              Header.biBitCount == 8) ? Header.biBitCount : 24u;
  const std::uint64_t stride =
      width > 0 ? (static_cast<std::uint64_t>(width) * bits + 31u) / 32u * 4u : 0;
  const std::uint64_t rows = height > 0 ? stride * static_cast<std::uint64_t>(height) : 0;
  const std::uint64_t bytes = std::max<std::uint64_t>(rows, minBytes);
  // A zero or negative width or height gives rows 0 and fails here, as does any total over the
  // limit, in both cases before Stride is touched.
  if (rows == 0 || bytes > kMaxPixelBytes) {
    win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  Stride = static_cast<std::uint32_t>(stride);
  Block block = AllocatePixelBlock(static_cast<std::size_t>(bytes));
  if (!block) {
    win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  AdoptBlock(std::move(block), static_cast<std::uint32_t>(bytes));
  return true;
}

void cBitmap::AdoptBlock(Block block, std::uint32_t bytes) {
  PixelMemory = std::move(block);
  Pixels = PixelMemory.get();
  pixelBytes_ = bytes;
  serial_ = NextSerial();
}

void cBitmap::Release() {
  if (!PixelMemory) return;
  PixelMemory.reset();
  Pixels = nullptr;
  pixelBytes_ = 0;
}

bool cBitmap::Draw(cDrawSurface& surface, int x, int y, std::uint32_t rop) const {
  if (!HasPixels()) return false;
  return surface.PutDib(x, y, *this, rop);
}

void cBitmap::FlipRows() {
  const std::size_t height = static_cast<std::size_t>(Header.biHeight);
  std::vector<std::uint8_t> row(Stride);
  // Swaps rows from both ends toward the middle through one spare row; with an odd height the
  // middle row stays in place.
  for (std::size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::uint8_t* a = Pixels + top * Stride;
    std::uint8_t* b = Pixels + bottom * Stride;
    std::memcpy(row.data(), a, Stride);
    std::memcpy(a, b, Stride);
    std::memcpy(b, row.data(), Stride);
  }
}
