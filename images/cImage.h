#pragma once
// The picture a window shows: a bitmap loaded from a Windows bitmap file or a
// JPEG stream stored at some offset inside a larger file.
#include <cstdint>
#include <string>

#include "images/ImageType.h"
#include "images/cBitmap.h"

class cImage : public cBitmap {
 public:
  // Loads the picture stored `offset` bytes into the file. A type of Unknown
  // is taken from the name's extension. Raises cError and leaves the image
  // without pixels on failure.
  void Load(const std::string& name, std::uint32_t offset, ImageType type);

  // ".jpg" or ".jpeg" give Jpeg, ".bmp" gives WindowsBitmap, in any letter
  // case, counted from the last "." of the whole name; anything else Unknown.
  static ImageType TypeFromName(const std::string& name);
};
