/*
 * Loads or builds a movie descriptor and writes its movie data to a file on request. Loading also
 * resolves the key action's target. Extract records the written path and a flag, which the
 * destructor uses to delete the file again.
 */
#include "package/cPakMovie.h"

#include "package/ResolveRegistryRef.h"
#include "package/cFile.h"
#include "platform/sys/LastError.h"
#include "support/Paths.h"
#include "support/cError.h"

namespace {

bool IsSafeFileName(const char* name) {
  if (name == nullptr) return false;
  const std::string n(name);
  // Null and empty names are refused here too, not only names holding a separator.
  if (n.empty() || n == "." || n == "..") return false;
  for (const char c : n)
    if (IsPathSeparator(c)) return false;
  return true;
}

}  // namespace

cPakMovie::cPakMovie(cPakFile& package, std::int32_t id, Mode mode)
    : cPakRecord(package, kTagMovie, pak::kMovieSize) {
  if (mode == Mode::Load) {
    LoadRecord(id);
    LoadText(pak::kMovieFileNameRef);
    LoadText(pak::kMovieTargetRef);
    keyAction_ = Bytes()[pak::kMovieKeyAction];
    if (keyAction_ != kKeyNone) {
      const char* target = TargetText();
      if (target == nullptr || !ResolveRegistryRef(target, target, target_, 300))
        keyAction_ = kKeyNone;
    }
    return;
  }
  BuildRecord(id);
  pak::PutI32(Bytes(), pak::kMovieFileNameRef, PakNewId);
  pak::PutI32(Bytes(), pak::kMovieTargetRef, PakNewId);
  SetDataId(PakNewId);
  pak::PutU32(Bytes(), pak::kMovieDataTag, kTagMovieData);
  Save(id);
}

cPakMovie::~cPakMovie() {
  if (extracted_) DeletePath(extractPath_);
}

std::int32_t cPakMovie::Save(std::int32_t id) {
  SaveRecord(id);
  return Id();
}

void cPakMovie::Extract(const std::string& folder) {
  // A data id of -1 means no movie data is linked, so nothing is written and extracted_ stays
  // false.
  if (DataId() == -1) return;
  if (!IsSafeFileName(FileName())) {
    win::SetLastError(win::ERROR_INVALID_NAME);
    // The invalid-name code is set first so FromLastError reports it; a null name is reported as
    // an empty string.
    throw cError::FromLastError(FileName() ? FileName() : "");
  }
  extractPath_ = JoinPath(folder, FileName());
  cFile file;
  try {
    file.Create(extractPath_, win::FILE_ATTRIBUTE_NORMAL, win::FILE_SHARE_READ, /*noFollow=*/true);
    Package().CopyToFile(DataTag(), DataId(), file);
    // Set only once the copy has finished, so a failed extraction leaves the flag false and the
    // destructor deletes nothing.
    extracted_ = true;
  } catch (...) {
    // The file is closed before the error goes on to the caller.
    file.Close();
    throw;
  }
  file.Close();
}
