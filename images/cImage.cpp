/*
 * Chooses a decoder for a picture file, from an explicit type or from the name's extension, and
 * runs it. When loading fails the image is left without pixels.
 */
#include "images/cImage.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "support/cError.h"

namespace {

struct ExtensionType {
  std::string_view extension;
  ImageType type;
};

constexpr ExtensionType kExtensions[] = {
    {".jpg", ImageType::Jpeg},
    {".jpeg", ImageType::Jpeg},
    {".bmp", ImageType::WindowsBitmap},
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

ImageType cImage::TypeFromName(const std::string& name) {
  // Only the text from the last dot on counts. photo.tar.JPG gives Jpeg, and a name whose last dot
  // sits in a directory part gives Unknown.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return ImageType::Unknown;
  const std::string_view extension = std::string_view(name).substr(dot);
  for (const ExtensionType& entry : kExtensions)
    if (EqualsIgnoringCase(extension, entry.extension)) return entry.type;
  return ImageType::Unknown;
}

void cImage::Load(const std::string& name, std::uint32_t offset, ImageType type) {
  // Any earlier picture is dropped first, so a failure never leaves the previous pixels behind.
  Release();
  if (type == ImageType::Unknown) type = TypeFromName(name);
  switch (type) {
    case ImageType::Unknown:
      throw cError("Unknown image type.");
    case ImageType::WindowsBitmap:
      ReadBitmapFile(name, offset);
      return;
    case ImageType::Jpeg:
      // The text is the system's last error, not the decoder's code: the
      // decoder leaves the system's reason behind when there is one.
      if (ReadJpegFile(name, offset) != 0) {
        Release();
        throw cError::FromLastError(name);
      }
      return;
  }
  // Reached only for a type value outside the listed cases.
  throw cError("Unsupported image type.");
}
