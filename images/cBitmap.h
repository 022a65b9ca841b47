#pragma once
// The in-memory device-independent bitmap every picture ends up in: the
// information header, directly followed by a 256-entry colour table (so the
// two form one BITMAPINFO), and a separate block of bottom-up pixel rows of
// Stride bytes each.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "images/BitmapTypes.h"
#include "images/PixelBlock.h"
#include "support/ErrorCodes.h"

class cDrawSurface;
class cFile;

class cBitmap {
 public:
  using Block = PixelBlock;

  // No pixel block is ever larger than this, whatever a header claims. Fuzzing
  // builds use a small limit so that time goes into paths, not into memory.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  static constexpr std::uint32_t kMaxPixelBytes = 16u << 20;
#else
  static constexpr std::uint32_t kMaxPixelBytes = 512u << 20;
#endif

  BITMAPINFOHEADER Header{};
  RGBQUAD Colors[256]{};
  Block PixelMemory;                // the block; null when none is held
  std::uint8_t* Pixels = nullptr;   // its first byte while held, else null
  std::uint32_t Stride = 0;         // bytes per stored row

  cBitmap() = default;
  cBitmap(const cBitmap&) = delete;
  cBitmap& operator=(const cBitmap&) = delete;
  ~cBitmap() { Release(); }

  // ((width * bitCount + 31) / 32) * 4 in 32-bit unsigned arithmetic; a bit
  // count other than 1, 4 or 8 counts as 24.
  static std::uint32_t StrideFor(std::int32_t width, std::uint16_t bitCount);
  // Colour-table entries the picture carries.
  std::uint32_t ColorCount() const;
  // Bytes of stored pixel data: biSizeImage, or the rows' size when it is 0.
  std::uint32_t ImageBytes() const;
  // Replaces any block by a zero-filled one of Stride * biHeight bytes, with
  // Stride set from the header. False (and no pixels, last error set to "not
  // enough memory") when the dimensions are not positive, overflow 32 bits
  // or ask for more than kMaxPixelBytes.
  bool AllocatePixels();
  // Gives back the pixel block; the header, colours and Stride stay.
  void Release();
  bool HasPixels() const { return Pixels != nullptr; }
  // Puts the whole picture 1:1 at (x, y). False when there is nothing to
  // draw or the surface failed.
  bool Draw(cDrawSurface& surface, int x, int y, std::uint32_t rop) const;

  // Size of the block held: at least Stride * biHeight, more only when the
  // stored data of a bitmap file was larger than its rows.
  std::uint32_t PixelBytes() const { return pixelBytes_; }
  // Changes whenever a new pixel block is taken, so that displays can cache
  // a converted copy per load.
  std::uint64_t PixelSerial() const { return serial_; }

  // Windows bitmap files. Raise cError on failure and leave no pixels.
  void ReadBitmapFile(const std::string& name, std::uint32_t offset);
  void ReadBitmapStream(cFile& file);
  bool IsSupportedHeader() const;
  void Expand();
  void ExpandRle8();
  void ExpandRle4();

  // JPEG pictures: 0, or OpenFailed, SeekFailed, InvalidFormat, OutOfMemory.
  // The last error is cleared on entry and set for failures of the system.
  err::Code ReadJpegFile(const std::string& name, std::uint32_t offset);

 private:
  // AllocatePixels with a block of at least `minBytes`.
  bool AllocateBlock(std::uint32_t minBytes);
  void AdoptBlock(Block block, std::uint32_t bytes);
  using StreamExpander = bool (*)(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                                  std::size_t outSize, std::size_t stride);
  // Replaces the encoded block by its expansion; raises the format error.
  void ExpandStream(StreamExpander expander);
  void FlipRows();

  std::uint32_t pixelBytes_ = 0;
  std::uint64_t serial_ = 0;
};
