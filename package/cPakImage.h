#pragma once
// An image descriptor ("IIMG") and the picture ("IMG") it points to.
#include "package/cPakRecord.h"

class cImage;

class cPakImage : public cPakRecord {
 public:
  enum class Mode { Load, Build };
  // Load: the record `id`; Build: a new descriptor stored at once under `id`
  // (PakNewId for the next free one).
  cPakImage(cPakFile& package, std::int32_t id, Mode mode = Mode::Load);

  std::int32_t Save(std::int32_t id);
  // Loads the picture straight from the package file into `image`.
  void LoadInto(cImage& image) const;

  std::uint8_t ImageType() const { return Bytes()[pak::kImageType]; }
  void SetImageType(std::uint8_t type) { Bytes()[pak::kImageType] = type; }
  std::int32_t DataId() const { return pak::GetI32(Bytes(), pak::kImageDataId); }
  void SetDataId(std::int32_t id) { pak::PutI32(Bytes(), pak::kImageDataId, id); }
};
