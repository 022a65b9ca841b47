/*
 * Draws a bitmap on a QPainter under one of seven raster operations, each mapped to a Qt
 * composition mode. For the two operations that ignore the pixels, it fills the picture's
 * rectangle black or white instead.
 */
#include "images/qt/cQtDrawSurface.h"

#include <QPainter>

#include "images/BitmapTypes.h"
#include "images/cBitmap.h"
#include "images/qt/cQImageCache.h"

namespace {

enum class Fill { None, Black, White };

struct RopMode {
  std::uint32_t rop;
  QPainter::CompositionMode mode;
  Fill fill;  // operations that ignore the picture and fill its rectangle
};

constexpr RopMode kRopModes[] = {
    {SRCCOPY, QPainter::CompositionMode_Source, Fill::None},
    {SRCPAINT, QPainter::RasterOp_SourceOrDestination, Fill::None},
    {SRCAND, QPainter::RasterOp_SourceAndDestination, Fill::None},
    {SRCINVERT, QPainter::RasterOp_SourceXorDestination, Fill::None},
    {NOTSRCCOPY, QPainter::RasterOp_NotSource, Fill::None},
    {BLACKNESS, QPainter::CompositionMode_Source, Fill::Black},
    {WHITENESS, QPainter::CompositionMode_Source, Fill::White},
};

}  // namespace

bool cQtDrawSurface::PutDib(int x, int y, const cBitmap& bitmap, std::uint32_t rop) {
  const RopMode* mode = nullptr;
  for (const RopMode& entry : kRopModes)
    if (entry.rop == rop) mode = &entry;
  if (!mode || !bitmap.HasPixels()) return false;

  const QImage& image = cache_.Get(bitmap);
  if (image.isNull()) return false;
  // The painter's state is saved and restored around the draw, so the composition mode set here
  // does not carry over to later painting.
  painter_.save();
  painter_.setCompositionMode(mode->mode);
  // The rectangle takes the cached image's size, so blackness and whiteness cover exactly where
  // the picture would go.
  const QRect target(x, y, image.width(), image.height());
  if (mode->fill == Fill::None)
    painter_.drawImage(target.topLeft(), image);
  else
    painter_.fillRect(target, mode->fill == Fill::Black ? Qt::black : Qt::white);
  painter_.restore();
  return true;
}
