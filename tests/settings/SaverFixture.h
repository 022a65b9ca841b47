/*
 * Gives each test its own folder and points both registry roots, the runtime folder and the
 * package path into it through environment variables. SetUp sets these variables and TearDown
 * clears them. Tests write the package with MakePackage, adding records through its callback and
 * PutImage. They then start the global AppMan and seed or read numbers under the saver's
 * current-user key. SolidBitmapFile supplies bitmap bytes for image records.
 */
#pragma once
// A saver package made by the test, played through SWFSAVER_PACKAGE, with
// both registry roots in files of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "images/ImageType.h"
#include "package/cPakFile_Saver.h"
#include "package/cPakImage.h"
#include "package/cPakSettingsBRX.h"
#include "settings/cAppMan.h"
#include "support/cRegistry.h"

// A 24-bit bottom-up bitmap file of one colour.
inline std::vector<unsigned char> SolidBitmapFile(int width, int height, unsigned char r,
                                                  unsigned char g, unsigned char b) {
  // Each row is padded to a multiple of 4 bytes, so width 50 gives 150 bytes, rounded up to 152.
  const int stride = (width * 3 + 3) & ~3;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * height);
  // 54 bytes of headers (14 for the file, 40 for the info) come before the pixels, and any header
  // field not written stays zero.
  std::vector<unsigned char> f(54 + imageSize, 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    f[at] = static_cast<unsigned char>(v);
    f[at + 1] = static_cast<unsigned char>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  // The fields are written little-endian: file size, pixel offset 54, info size 40, width, height,
  // 1 plane, 24 bits per pixel and image size.
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageSize);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Each pixel is stored blue, green, red; with a single colour the bottom-up row order makes
      // no difference.
      const std::size_t at = 54 + static_cast<std::size_t>(y * stride + x * 3);
      f[at] = b;
      f[at + 1] = g;
      f[at + 2] = r;
    }
  return f;
}

class SaverFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and tests apart, and any leftovers from an
    // earlier run are removed first.
    dir = testing::TempDir() + "saver-" + std::to_string(::getpid()) + "-" +
          testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("SWFSAVER_HKCU", (dir + "/hkcu.sqlite3").c_str(), 1);
    setenv("SWFSAVER_HKLM", (dir + "/hklm.sqlite3").c_str(), 1);
    // The user's private folders (temporary folder, running mark) too.
    std::filesystem::create_directories(dir + "/run");
    // The runtime folder is limited to its owner, as the XDG base directory rules expect of
    // XDG_RUNTIME_DIR.
    std::filesystem::permissions(dir + "/run", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (dir + "/run").c_str(), 1);
    package = dir + "/Waves.scr";
    setenv("SWFSAVER_PACKAGE", package.c_str(), 1);
  }
  void TearDown() override {
    // AppMan is deleted before the folder holding its package and registry files is removed.
    delete AppMan;
    AppMan = nullptr;
    unsetenv("SWFSAVER_HKCU");
    unsetenv("SWFSAVER_HKLM");
    unsetenv("SWFSAVER_PACKAGE");
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(dir);
  }

  // The package: title Waves, company Acme; `more` adds records.
  void MakePackage(const std::function<void(cPakFile_Saver&)>& more = {}) {
    // Each call rewrites the package. Title and company are saved before `more` runs, so its
    // records may overwrite them.
    cPakFile_Saver pak(package, false, win::GENERIC_READ | win::GENERIC_WRITE);
    pak.SaverInfo().StoreText(pak::kSaverTextRefs[1], "Waves");
    pak.SaverInfo().StoreText(pak::kSaverTextRefs[2], "Acme");
    pak.SaverInfo().Save();
    if (more) more(pak);
  }

  // An image record holding `bytes`; returns its id.
  static std::int32_t PutImage(cPakFile& pak, const std::vector<unsigned char>& bytes,
                               ImageType type = ImageType::WindowsBitmap) {
    // The image record gets a new id. Its bytes go into a separate image-data record whose id it
    // stores, and the id of the saved record is returned.
    cPakImage image(pak, PakNewId, cPakImage::Mode::Build);
    image.SetImageType(static_cast<std::uint8_t>(type));
    image.SetDataId(pak.Put(kTagImageData, PakNewId, bytes.data(),
                            static_cast<std::uint32_t>(bytes.size())));
    return image.Save(image.Id());
  }

  void StartAppMan() { AppMan = new cAppMan(); }

  static void WriteUserNumber(const char* name, std::int32_t value) {
    cRegistry key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Software\\Acme\\Waves"));
    key.WriteNumber(name, value);
  }
  static std::int32_t UserNumber(const char* name) {
    cRegistry key;
    // -999 stands for both a missing key and a missing value.
    if (!key.Open(HKEY_CURRENT_USER, "Software\\Acme\\Waves")) return -999;
    return key.ReadNumber(name, -999);
  }

  std::string dir;
  std::string package;
};
