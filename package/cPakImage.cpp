/*
 * Reads or builds an image descriptor and hands its picture to a cImage, which loads it straight
 * from the package file at the picture record's position, so the picture never passes through
 * memory here.
 */
#include "package/cPakImage.h"

#include "images/cImage.h"

cPakImage::cPakImage(cPakFile& package, std::int32_t id, Mode mode)
    : cPakRecord(package, kTagImage, pak::kImageSize) {
  if (mode == Mode::Load) {
    LoadRecord(id);
    LoadText(pak::kImageNameRef);
    LoadText(pak::kImageExtraRef);
    return;
  }
  BuildRecord(id);
  pak::PutI32(Bytes(), pak::kImageNameRef, PakNewId);
  pak::PutI32(Bytes(), pak::kImageExtraRef, PakNewId);
  // Build leaves the picture unset; Save then stores the descriptor, and Id() becomes the id Put
  // returned rather than the one passed in.
  SetDataId(PakNewId);
  Save(id);
}

std::int32_t cPakImage::Save(std::int32_t id) {
  SaveRecord(id);
  return Id();
}

void cPakImage::LoadInto(cImage& image) const {
  const std::uint32_t position = Package().GetPosition(kTagImageData, DataId());
  image.Load(Package().Path(), position, static_cast<::ImageType>(ImageType()));
}
