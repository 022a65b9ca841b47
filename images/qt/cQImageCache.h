#pragma once
// Keeps the converted copy of one bitmap so that a window converts its
// picture once per load, not on every paint.
#include <cstdint>

#include <QImage>

class cBitmap;

class cQImageCache {
 public:
  // The bitmap as a QImage, converted again only when it is another bitmap
  // or it has taken a new pixel block since the last call.
  const QImage& Get(const cBitmap& bitmap);
  void Clear();

 private:
  const cBitmap* bitmap_ = nullptr;
  std::uint64_t serial_ = 0;
  QImage image_;
};
