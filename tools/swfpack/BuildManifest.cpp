// swfpack build: a whole saver package from a TOML manifest.
//
//   title = "Waves"                 company = "Acme"
//   min_player_version = 5          preview = "preview.jpg"
//   [[movies]]  file = "intro.swf"  name = "intro.swf"  key = 0x70
//               key_action = "none" | "interactive" | "open"  target = "..."
//   [settings]  title = "Waves settings"  logo = "logo.bmp"  sound_options = 1
//   [[settings.links]]  target = "https://..."  caption = "Home"  rect = [l, t, r, b]
//
// Files are found relative to the manifest's folder; every text becomes a
// "PSTR" record and picture types come from the picture files.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <toml++/toml.h>

#include "PackCommands.h"
#include "package/cPakFile_Saver.h"
#include "package/cPakImage.h"
#include "package/cPakMovie.h"
#include "package/cPakSettingsBRX.h"
#include "support/cError.h"

namespace fs = std::filesystem;

namespace {

// Checked before the temporary package is created.
constexpr std::size_t kMaxMovies = 30;

// Reads the whole file. A file that cannot be opened gives OpenFailed, and an empty one is
// rejected, so every stored record holds at least one byte.
std::vector<unsigned char> ReadInput(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw cError::FromCode(err::OpenFailed, path.string());
  std::vector<unsigned char> data{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  if (data.empty()) throw cError("The file is empty: " + path.string());
  return data;
}

// 1 for a Windows bitmap, 2 for JPEG: by the file's first bytes, which is
// what the picture really is whatever its name says.
std::uint8_t PictureType(const std::vector<unsigned char>& data, const fs::path& path) {
  // Checks the "BM" bitmap header and the JPEG start bytes FF D8 FF. Anything else is
  // InvalidFormat.
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return 1;
  if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return 2;
  throw cError::FromCode(err::InvalidFormat, path.string());
}

// Stores the raw bytes as an image data record first, so its id can go into the image record. That
// record is named after the file's leaf name and saved under the id it returns.
std::int32_t StorePicture(cPakFile& pak, const fs::path& path) {
  const auto data = ReadInput(path);
  const std::uint8_t type = PictureType(data, path);
  const std::int32_t dataId =
      pak.Put(kTagImageData, PakNewId, data.data(), static_cast<std::uint32_t>(data.size()));
  cPakImage image(pak, PakNewId, cPakImage::Mode::Build);
  image.StoreText(pak::kImageNameRef, path.filename().string());
  image.SetImageType(type);
  image.SetDataId(dataId);
  return image.Save(image.Id());
}

// A missing key and a value that is not text both throw, with where naming the place in the
// manifest.
std::string Required(const toml::table& t, const char* key, const std::string& where) {
  const auto v = t[key].value<std::string>();
  if (!v) throw cError(where + ": missing text \"" + key + "\"");
  return *v;
}

// An absent key means no key action. Integers 0 to 2 are stored as they are, without mapping to
// the named constants. Names map to the constants, and anything else, an integer out of range
// included, throws.
std::uint8_t KeyActionFrom(const toml::node_view<const toml::node>& node, const std::string& where) {
  if (!node) return cPakMovie::kKeyNone;
  if (const auto n = node.value<std::int64_t>(); n && *n >= 0 && *n <= 2)
    return static_cast<std::uint8_t>(*n);
  if (const auto s = node.value<std::string>()) {
    if (*s == "none") return cPakMovie::kKeyNone;
    if (*s == "interactive") return cPakMovie::kKeyInteractive;
    if (*s == "open") return cPakMovie::kKeyOpenTarget;
  }
  throw cError(where + ": key_action must be none, interactive, open or 0 to 2");
}

void AddMovie(cPakFile& pak, const toml::table& movie, const fs::path& base, std::size_t index) {
  const std::string where = "movie " + std::to_string(index + 1);
  const fs::path file = base / Required(movie, "file", where);
  // name defaults to the file's leaf name, not the path relative to the manifest.
  const std::string name = movie["name"].value_or(file.filename().string());
  const auto data = ReadInput(file);
  // The movie data goes in before the movie record so that the record can refer to it by dataId.
  const std::int32_t dataId =
      pak.Put(kTagMovieData, PakNewId, data.data(), static_cast<std::uint32_t>(data.size()));
  cPakMovie record(pak, PakNewId, cPakMovie::Mode::Build);
  record.StoreText(pak::kMovieFileNameRef, name);
  record.SetDataId(dataId);
  record.SetKeyAction(KeyActionFrom(movie["key_action"], where));
  // Without "key" the key code is 0.
  record.SetKeyCode(static_cast<std::int32_t>(movie["key"].value_or(std::int64_t{0})));
  if (const auto target = movie["target"].value<std::string>())
    record.StoreText(pak::kMovieTargetRef, *target);
  record.Save(record.Id());
}

void AddSettings(cPakFile& pak, const toml::table& settings, const fs::path& base) {
  cPakSettingsBRX record(pak, cPakSettingsBRX::Mode::Build);
  if (const auto title = settings["title"].value<std::string>())
    record.StoreText(pak::kSettingsTitleRef, *title);
  if (const auto logo = settings["logo"].value<std::string>())
    record.SetLogoImageId(StorePicture(pak, base / *logo));
  // Defaults to 1 when absent. Values outside 0 to 3 stop the build.
  const auto options = settings["sound_options"].value_or(std::int64_t{1});
  if (options < 0 || options > 3) throw cError("settings: sound_options must be 0 to 3");
  record.SetSoundOptions(static_cast<std::uint8_t>(options));
  if (const toml::array* links = settings["links"].as_array()) {
    if (links->size() > pak::kSettingsLinkCount) throw cError("settings: at most 10 links");
    for (std::uint32_t i = 0; i < links->size(); ++i) {
      const toml::table* link = (*links)[i].as_table();
      const std::string where = "link " + std::to_string(i + 1);
      if (!link) throw cError(where + ": not a table");
      // The same index i picks the target slot, the caption slot and the rect of one link.
      record.StoreText(cPakSettingsBRX::LinkTargetAt(i), Required(*link, "target", where));
      record.StoreText(cPakSettingsBRX::LinkCaptionAt(i), Required(*link, "caption", where));
      const toml::array* rect = (*link)["rect"].as_array();
      if (!rect || rect->size() != 4) throw cError(where + ": rect must be [left, top, right, bottom]");
      std::int32_t v[4];
      for (std::size_t k = 0; k < 4; ++k) {
        const auto n = (*rect)[k].value<std::int64_t>();
        // Values outside int32 are rejected, not wrapped.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) throw cError(where + ": rect needs numbers");
        v[k] = static_cast<std::int32_t>(*n);
      }
      record.SetLinkRect(i, {v[0], v[1], v[2], v[3]});
    }
  }
  record.Save();
}

}  // namespace

void CommandBuild(const std::string& manifest, const std::string& out) {
  toml::table doc;
  try {
    // A syntax error is reported with the manifest path and the line where it was found.
    doc = toml::parse_file(manifest);
  } catch (const toml::parse_error& e) {
    std::ostringstream msg;
    msg << ErrorText(err::SyntaxError) << " " << manifest << ":" << e.source().begin.line << ": "
        << e.description();
    throw cError(msg.str());
  }
  // With a bare file name the parent path is empty, and files resolve against the current folder.
  const fs::path base = fs::path(manifest).parent_path();
  const toml::array* movies = doc["movies"].as_array();
  if (movies && movies->size() > kMaxMovies) throw cError("A saver plays at most 30 movies.");

  // Build into a temporary file so a failed build never leaves a half package.
  const std::string temp = out + ".building";
  try {
    // pak lives only inside the try. It is destroyed, and the file closed, before the catch
    // removes the file and before the rename.
    cPakFile_Saver pak(temp, false, win::GENERIC_READ | win::GENERIC_WRITE);
    cPakSaverInfo& info = pak.SaverInfo();
    info.StoreText(pak::kSaverTextRefs[1], Required(doc, "title", "manifest"));
    info.StoreText(pak::kSaverTextRefs[2], Required(doc, "company", "manifest"));
    const auto version = doc["min_player_version"].value_or(std::int64_t{5});
    // Defaults to 5 when absent, and must fit a uint32.
    if (version < 0 || version > UINT32_MAX) throw cError("min_player_version out of range");
    info.SetMinFlashVersion(static_cast<std::uint32_t>(version));
    if (const auto preview = doc["preview"].value<std::string>())
      info.SetPreviewImageId(StorePicture(pak, base / *preview));
    info.Save();
    if (movies) {
      for (std::size_t i = 0; i < movies->size(); ++i) {
        const toml::table* movie = (*movies)[i].as_table();
        if (!movie) throw cError("movie " + std::to_string(i + 1) + ": not a table");
        AddMovie(pak, *movie, base, i);
      }
    }
    if (const toml::table* settings = doc["settings"].as_table()) AddSettings(pak, *settings, base);
  } catch (...) {
    std::error_code ec;
    fs::remove(temp, ec);
    throw;
  }
  std::error_code ec;
  // Only a complete build reaches this point. If the rename fails, the temporary file is removed
  // and SaveFailed names the target.
  fs::rename(temp, out, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw cError::FromCode(err::SaveFailed, out);
  }
}
