// swfpack check: opens a package as the saver would and reads every record
// the saver reads, reporting each problem on a line of its own.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "PackCommands.h"
#include "images/cImage.h"
#include "package/cPakFile_Saver.h"
#include "package/cPakImage.h"
#include "package/cPakMovie.h"
#include "package/cPakSettingsBRX.h"
#include "support/cError.h"

namespace {

// Movie ids above this cap are never looked at.
constexpr std::uint32_t kMaxMovies = 30;

// Writes each problem on its own line and counts them. The count is the result of CommandCheck.
class Checker {
 public:
  explicit Checker(std::ostream& out) : out_(out) {}

  // Runs `step`; a failure becomes one reported problem.
  bool Try(const std::string& what, const std::function<void()>& step) {
    try {
      step();
      return true;
    } catch (const std::exception& e) {
      out_ << what << ": " << e.what() << "\n";
      ++problems_;
      return false;
    }
  }
  void Problem(const std::string& text) {
    out_ << text << "\n";
    ++problems_;
  }
  int problems() const { return problems_; }

 private:
  std::ostream& out_;
  int problems_ = 0;
};

// Accepts the three movie signatures, 'F', 'C' or 'Z' followed by "WS", and needs at least an 8
// byte header.
bool LooksLikeMovie(const PakBlock& data) {
  if (data.size() < 8) return false;
  const char* sig = reinterpret_cast<const char*>(data.data());
  return (sig[0] == 'F' || sig[0] == 'C' || sig[0] == 'Z') && sig[1] == 'W' && sig[2] == 'S';
}

void CheckPicture(Checker& c, cPakFile& pak, std::int32_t imageId, const std::string& what) {
  // A negative id means the package has no such picture, so there is nothing to check.
  if (imageId < 0) return;
  c.Try(what + " (image " + std::to_string(imageId) + ")", [&] {
    const cPakImage image(pak, imageId);
    // The data record is looked up before decoding, so a missing record is reported plainly
    // instead of as a load failure.
    if (pak.Find(kTagImageData, image.DataId()) < 0)
      throw cError("its picture data (IMG " + std::to_string(image.DataId()) + ") is missing");
    cImage picture;
    image.LoadInto(picture);
  });
}

}  // namespace

int CommandCheck(const std::string& package, std::ostream& out) {
  Checker c(out);
  std::unique_ptr<cPakFile_Saver> pak;
  // If the package cannot be opened, that one problem is the whole report.
  if (!c.Try("package", [&] {
        pak = std::make_unique<cPakFile_Saver>(package, true, win::GENERIC_READ);
      }))
    return c.problems();

  const cPakSaverInfo& info = pak->SaverInfo();
  if (!info.Title() || !*info.Title()) c.Problem("saver information: no title");
  if (!info.Company() || !*info.Company()) c.Problem("saver information: no company");
  CheckPicture(c, *pak, info.PreviewImageId(), "preview picture");

  // Movies are checked by ids 1 to the number of movie data records, capped at kMaxMovies.
  const std::uint32_t movieCount = std::min(pak->Count(kTagMovieData), kMaxMovies);
  if (movieCount < 1) c.Problem("movies: the package holds no movie data");
  for (std::uint32_t id = 1; id <= movieCount; ++id) {
    c.Try("movie " + std::to_string(id), [&] {
      const cPakMovie movie(*pak, static_cast<std::int32_t>(id));
      const char* name = movie.FileName();
      // Rejects names with a slash, backslash or colon, and "." and "..", so a name cannot leave
      // the folder it is written to.
      if (!name || !*name || std::strpbrk(name, "\\/:") || !std::strcmp(name, ".") ||
          !std::strcmp(name, ".."))
        throw cError("its file name is not a plain file name");
      // A data id of -1 skips the data check for that movie.
      if (movie.DataId() == -1) return;
      const PakBlock data = pak->Get(movie.DataTag(), movie.DataId());
      if (!LooksLikeMovie(data)) throw cError("its data is not a movie file");
    });
  }

  // The settings are checked only when a settings record with id 0 exists.
  if (pak->Find(kTagSettings, 0) >= 0) {
    c.Try("settings layout", [&] {
      const cPakSettingsBRX settings(*pak, cPakSettingsBRX::Mode::Load);
      if (settings.SoundOptions() > 3) throw cError("sound options above 3");
      // CheckPicture runs its own Try, so a bad logo is reported under its own label and does not
      // end the settings step.
      CheckPicture(c, *pak, settings.LogoImageId(), "logo picture");
    });
  }
  return c.problems();
}
