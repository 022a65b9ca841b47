#pragma once
// Draws bitmaps with a QPainter, through a cache that converts each loaded
// picture once.
#include "images/DrawSurface.h"

class QPainter;
class cQImageCache;

class cQtDrawSurface : public cDrawSurface {
 public:
  cQtDrawSurface(QPainter& painter, cQImageCache& cache) : painter_(painter), cache_(cache) {}

  // Supports the copy, paint, and, invert, inverted-copy, black and white
  // raster operations; false for any other.
  bool PutDib(int x, int y, const cBitmap& bitmap, std::uint32_t rop) override;

 private:
  QPainter& painter_;
  cQImageCache& cache_;
};
