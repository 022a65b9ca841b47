#pragma once
// Where a bitmap is painted. The image library knows nothing of windows or
// toolkits: each display layer implements this one call.
#include <cstdint>

class cBitmap;

class cDrawSurface {
 public:
  virtual ~cDrawSurface() = default;

  // Puts the whole picture 1:1 with its top-left corner at (x, y), combined
  // with what is already there by the raster operation `rop` (SRCCOPY to
  // replace). False when the surface could not draw it.
  virtual bool PutDib(int x, int y, const cBitmap& bitmap, std::uint32_t rop) = 0;
};
