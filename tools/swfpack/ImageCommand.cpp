// swfpack image: loads a picture exactly as the saver does and saves it.
#include "PackCommands.h"
#include "images/ImageExport.h"
#include "images/cImage.h"

void CommandImage(const std::string& file, std::uint32_t offset, std::uint8_t type,
                  const std::string& out) {
  cImage image;
  image.Load(file, offset, static_cast<ImageType>(type));
  SaveImageFile(image, out);
}
