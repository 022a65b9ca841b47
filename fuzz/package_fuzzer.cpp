// Opens arbitrary bytes as a saver package and reads every record a saver
// reads, extracting movies into a scratch folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "images/cImage.h"
#include "package/cPakFile_Saver.h"
#include "package/cPakImage.h"
#include "package/cPakMovie.h"
#include "package/cPakSettingsBRX.h"

namespace {

// Made once per process. mkdtemp fills in the X's in place in the string's own buffer. The
// registry variables point at stores inside the folder that are never created.
std::string ScratchFolder() {
  static const std::string folder = [] {
    std::string tmpl = "/tmp/swfsaver-fuzz-package-XXXXXX";
    std::string dir = ::mkdtemp(tmpl.data());
    // Registry references resolve against a store that does not exist.
    ::setenv("SWFSAVER_HKLM", (dir + "/no-such-store.sqlite3").c_str(), 1);
    ::setenv("SWFSAVER_HKCU", (dir + "/no-such-store-cu.sqlite3").c_str(), 1);
    std::filesystem::create_directory(dir + "/out");
    return dir;
  }();
  return folder;
}

// Catches std::exception so that one failing record does not stop the remaining reads. Other
// exception types still propagate.
template <typename F>
void Quietly(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dir = ScratchFolder();
  const std::string path = dir + "/input.pak";
  {
    // The inner scope closes the stream, so all bytes are in the file before the package opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Quietly([&] {
    cPakFile_Saver pak(path, true, win::GENERIC_READ);
    // Every slot is read by its own tag and id, each in its own Quietly, so a bad slot does not
    // skip the ones after it.
    for (std::uint32_t i = 0; i < pak.SlotCount(); ++i)
      Quietly([&] { (void)pak.Get(pak.Slot(i).Tag, pak.Slot(i).Id); });
    Quietly([&] {
      cImage preview;
      pak.SaverInfo().LoadPreview(preview);
    });
    // At most 30 movies are extracted, with ids 1 to 30, so a huge count in the input cannot make
    // one run long.
    const std::uint32_t movies = std::min<std::uint32_t>(pak.Count(kTagMovieData), 30);
    for (std::uint32_t id = 1; id <= movies; ++id)
      Quietly([&] {
        cPakMovie movie(pak, static_cast<std::int32_t>(id));
        movie.Extract(dir + "/out");
      });
    Quietly([&] {
      cPakSettingsBRX settings(pak, cPakSettingsBRX::Mode::Load);
      cImage logo;
      settings.LoadLogo(logo);
    });
  });
  // Nothing may land outside the scratch folder's "out" subfolder.
  std::error_code ec;
  // The "out" folder is emptied and made again on each run, so extracted files do not pile up. The
  // error_code overloads keep failures here from throwing.
  std::filesystem::remove_all(dir + "/out", ec);
  std::filesystem::create_directory(dir + "/out", ec);
  return 0;
}
