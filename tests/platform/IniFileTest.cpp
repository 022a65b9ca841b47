/*
 * Checks INI editing, first on text through EditIniText, then on disk through
 * WritePrivateProfileString. The cases show that section and key names match without regard to
 * case and that a replaced key takes the new spelling. A null key removes a whole section and a
 * null value removes one key. CRLF input comes back with plain newlines. The file test checks that
 * a missing file is created only when something is written, that no extra files stay in the
 * folder, and that a failed write returns false.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/IniFile.h"

using win::EditIniText;

TEST(IniEdit, SetDeleteKeyAndSection) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"new file", "", "ShellExecute", "Command", "x", "[ShellExecute]\nCommand=x\n"},
      {"replace key, keep others",
       "[A]\nk=1\n[ShellExecute]\ncommand=old\nOther=2\n", "ShellExecute", "Command", "new",
       "[A]\nk=1\n[ShellExecute]\nCommand=new\nOther=2\n"},
      {"add key to existing section before the next one", "[S]\na=1\n\n[T]\nb=2\n", "s", "c",
       "3", "[S]\na=1\nc=3\n\n[T]\nb=2\n"},
      {"null key deletes the section only", "[A]\nk=1\n[S]\na=1\nb=2\n[B]\nz=9\n", "S",
       nullptr, nullptr, "[A]\nk=1\n[B]\nz=9\n"},
      {"null value deletes the key", "[S]\na=1\nb=2\n", "S", "A", nullptr, "[S]\nb=2\n"},
      {"deleting what is not there changes nothing", "[S]\na=1\n", "T", nullptr, nullptr,
       "[S]\na=1\n"},
      {"same key name in another section is untouched", "[A]\nCommand=keep\n", "S", "Command",
       "v", "[A]\nCommand=keep\n[S]\nCommand=v\n"},
      {"CRLF input", "[S]\r\na=1\r\n", "S", "a", "2", "[S]\na=2\n"},
  };
  // Each case edits its text once and must give exactly the expected text; the name labels any
  // failure.
  for (const Case& c : cases)
    EXPECT_EQ(EditIniText(c.before, c.section, c.key, c.value), c.after) << c.name;
}

TEST(IniFile, WritesAtomicallyAndCreatesOnlyWhenNeeded) {
  const std::string dir = testing::TempDir() + "ini-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/saver.ini";
  std::filesystem::remove(path);

  // Deleting from a missing file leaves no file behind.
  EXPECT_TRUE(win::WritePrivateProfileString("ShellExecute", nullptr, nullptr, path));
  EXPECT_FALSE(std::filesystem::exists(path));

  // The second write adds its key after the first in the same section.
  ASSERT_TRUE(win::WritePrivateProfileString("ShellExecute", "Command", "http://x/", path));
  ASSERT_TRUE(win::WritePrivateProfileString("ShellExecute", "ShellExecute", "failed", path));
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "[ShellExecute]\nCommand=http://x/\nShellExecute=failed\n");

  // No temporary files stay beside it.
  int files = 0;
  // Only saver.ini may be in the folder after the writes.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);

  // An unwritable folder: failure, no crash.
  EXPECT_FALSE(win::WritePrivateProfileString("S", "k", "v", dir + "/missing/x.ini"));
  std::filesystem::remove_all(dir);
}
