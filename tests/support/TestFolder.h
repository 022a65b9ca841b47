/*
 * Makes a uniquely named directory under the system temp folder and exports SWFSAVER_HKCU and
 * SWFSAVER_HKLM as registry.sqlite3 paths in its hkcu and hklm subfolders, which are not created
 * here, so each store appears only when code under test makes it. HkcuFile reads the variable each
 * time it is called, so it follows any later setenv from a test. The destructor gives the owner
 * full rights on the top folder and removes the whole tree, ignoring errors. Copying is deleted,
 * so one object owns the folder.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards, with the registry
// stores of both roots pointed into it so that no test touches the real ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TestFolder {
 public:
  TestFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "swfsaver-support-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so path_ takes the actual name only
    // afterwards.
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
    ::setenv("SWFSAVER_HKCU", (path_ / "hkcu" / "registry.sqlite3").c_str(), 1);
    ::setenv("SWFSAVER_HKLM", (path_ / "hklm" / "registry.sqlite3").c_str(), 1);
  }
  ~TestFolder() {
    std::error_code ec;
    // Restoring owner rights first lets remove_all get into the folder even if a test locked it;
    // errors go to ec instead of throwing from a destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  std::string Path(const std::string& name = {}) const {
    return name.empty() ? path_.string() : (path_ / name).string();
  }
  std::string HkcuFile() const { return std::getenv("SWFSAVER_HKCU"); }

  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path path_;
};
