#pragma once
// The one-byte picture type code stored in the package's image records.
#include <cstdint>

enum class ImageType : std::uint8_t {
  Unknown = 0,        // taken from the file name's extension
  WindowsBitmap = 1,
  Jpeg = 2,
};
