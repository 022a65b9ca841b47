/*
 * Holds one converted image and converts again when the bitmap or its pixel serial changes, or
 * when the held image is null.
 */
#include "images/qt/cQImageCache.h"

#include "images/cBitmap.h"
#include "images/qt/ToQImage.h"

const QImage& cQImageCache::Get(const cBitmap& bitmap) {
  if (bitmap_ != &bitmap || serial_ != bitmap.PixelSerial() || image_.isNull()) {
    image_ = ToQImage(bitmap);
    bitmap_ = &bitmap;
    serial_ = bitmap.PixelSerial();
  }
  return image_;
}

void cQImageCache::Clear() {
  bitmap_ = nullptr;
  serial_ = 0;
  image_ = QImage();
}
