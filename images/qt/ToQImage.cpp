/*
 * Converts a bitmap into a 32-bit Qt image row by row, top first. It returns a null image when
 * there are no pixels or Qt cannot allocate the image.
 */
#include "images/qt/ToQImage.h"

#include "images/DibRows.h"
#include "images/cBitmap.h"

QImage ToQImage(const cBitmap& bitmap) {
  if (!bitmap.HasPixels() || bitmap.Header.biWidth <= 0 || bitmap.Header.biHeight <= 0) return {};
  QImage image(bitmap.Header.biWidth, bitmap.Header.biHeight, QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < image.height(); ++y)
    DibRowToXrgb(bitmap, static_cast<std::uint32_t>(y), reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
  return image;
}
