#pragma once
// The saver information record ("SAVR", id 0): title, company, preview
// picture and the lowest player version the movies need.
#include "package/cPakRecord.h"

class cImage;

class cPakSaverInfo : public cPakRecord {
 public:
  enum class Mode { Load, Build };
  cPakSaverInfo(cPakFile& package, Mode mode);

  void Save();
  // Loads the preview picture into `image` when the record names one.
  void LoadPreview(cImage& image) const;

  const char* Title() const { return Text(pak::kSaverTextRefs[1]); }
  const char* Company() const { return Text(pak::kSaverTextRefs[2]); }
  std::int32_t PreviewImageId() const { return pak::GetI32(Bytes(), pak::kSaverPreviewImageId); }
  void SetPreviewImageId(std::int32_t id) { pak::PutI32(Bytes(), pak::kSaverPreviewImageId, id); }
  std::uint32_t MinFlashVersion() const { return pak::GetU32(Bytes(), pak::kSaverMinFlashVersion); }
  void SetMinFlashVersion(std::uint32_t v) { pak::PutU32(Bytes(), pak::kSaverMinFlashVersion, v); }
};
