/*
 * Loads or builds the saver information record at id 0 and loads its preview picture. Building
 * points every text reference and the preview id at PakNewId, sets the minimum version to 5 and
 * stores the record at once.
 */
#include "package/cPakSaverInfo.h"

#include "package/cPakImage.h"

cPakSaverInfo::cPakSaverInfo(cPakFile& package, Mode mode)
    : cPakRecord(package, kTagSaverInfo, pak::kSaverInfoSize) {
  if (mode == Mode::Load) {
    LoadRecord(0);
    for (const std::uint32_t at : pak::kSaverTextRefs) LoadText(at);
    return;
  }
  BuildRecord(0);
  for (const std::uint32_t at : pak::kSaverTextRefs) pak::PutI32(Bytes(), at, PakNewId);
  SetPreviewImageId(PakNewId);
  SetMinFlashVersion(5);
  Save();
}

void cPakSaverInfo::Save() { SaveRecord(Id()); }

void cPakSaverInfo::LoadPreview(cImage& image) const {
  if (PreviewImageId() < 0) return;
  const cPakImage picture(Package(), PreviewImageId());
  picture.LoadInto(image);
}
