// swfsaver-reg run as a program, the way installers and developers use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "support/cRegistry.h"

namespace {

// exitCode stays -1 when the tool did not exit normally.
struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Wraps arg in single quotes for the shell; each embedded quote becomes '\'' (close, escaped
// quote, reopen), so "a'b" turns into 'a'\''b'.
std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class RegTool : public ::testing::Test {
 protected:
  // Builds one shell command with every argument quoted, sends stdout and stderr to files in the
  // test folder, runs it, and reads both files back; the child inherits the store paths that
  // TestFolder put in the environment.
  ToolRun Reg(const std::vector<std::string>& args) {
    std::string command = Quote(SWFSAVER_REG_TOOL);
    for (const auto& a : args) command += " " + Quote(a);
    const std::string out = folder_.Path("stdout"), err = folder_.Path("stderr");
    command += " >" + Quote(out) + " 2>" + Quote(err);
    const int status = std::system(command.c_str());
    ToolRun run;
    // A tool killed by a signal has no exit status, so -1 is kept.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = TestFolder::ReadFile(out);
    run.err = TestFolder::ReadFile(err);
    return run;
  }

  TestFolder folder_;
};

constexpr const char* kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.\n";
constexpr const char* kDone = "The operation completed successfully.\n";

// Switches and type names are matched without regard to case, and REG_SZ is the default type;
// "0x1f" and 31 are the same value, 4294967295 becomes 0xffffffff, and cRegistry later reads it as
// -1.
TEST_F(RegTool, AddThenQueryShowsValuesTheSaverReads) {
  const std::string key = "HKCU\\Software\\Maker\\Ocean";
  EXPECT_EQ(Reg({"add", key, "/v", "Sound", "/t", "REG_DWORD", "/d", "0x1f"}).out, kDone);
  EXPECT_EQ(Reg({"add", key, "/V", "Title", "/d", "-5 /v x"}).exitCode, 0);  // REG_SZ by default
  EXPECT_EQ(Reg({"add", key, "/v", "Music", "/t", "reg_dword", "/d", "4294967295"}).exitCode, 0);
  EXPECT_EQ(Reg({"add", key + "\\Sub", "/ve", "/d", "unnamed", "/f"}).exitCode, 0);
  // Values the switch rewriting must keep whole: empty, or looking like switches.
  EXPECT_EQ(Reg({"add", key + "\\Sub", "/v", ":x", "/d", ""}).exitCode, 0);
  EXPECT_EQ(Reg({"add", key + "\\Sub", "/v", "/d", "/d", "--"}).exitCode, 0);
  // An existing value is overwritten.
  EXPECT_EQ(Reg({"add", key, "/v", "sound", "/t", "REG_DWORD", "/d", "31"}).exitCode, 0);

  // The key is printed with the full root name and the path as typed, then its values in order,
  // then its subkeys as full paths.
  const ToolRun all = Reg({"query", "HKEY_CURRENT_USER\\software\\maker\\ocean"});
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(all.out,
            "HKEY_CURRENT_USER\\software\\maker\\ocean\n"
            "    Music    REG_DWORD    0xffffffff\n"
            "    Sound    REG_DWORD    0x1f\n"
            "    Title    REG_SZ    -5 /v x\n"
            "HKEY_CURRENT_USER\\software\\maker\\ocean\\Sub\n");
  EXPECT_EQ(Reg({"query", key, "/v", "TITLE"}).out,
            "HKEY_CURRENT_USER\\Software\\Maker\\Ocean\n    Title    REG_SZ    -5 /v x\n");
  EXPECT_EQ(Reg({"query", key + "\\Sub"}).out,
            "HKEY_CURRENT_USER\\Software\\Maker\\Ocean\\Sub\n"
            "    (Default)    REG_SZ    unnamed\n"
            "    /d    REG_SZ    --\n"
            "    :x    REG_SZ    \n");
  EXPECT_EQ(Reg({"query", key + "\\Sub", "/ve"}).out,
            "HKEY_CURRENT_USER\\Software\\Maker\\Ocean\\Sub\n    (Default)    REG_SZ    unnamed\n");

  cRegistry reg;
  ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, "Software\\Maker\\Ocean"));
  EXPECT_EQ(reg.ReadNumber("Sound", 0), 31);
  EXPECT_EQ(reg.ReadNumber("Music", 0), -1);
  char title[32];
  // 8 bytes are the 7 characters of "-5 /v x" and the terminator.
  EXPECT_EQ(reg.ReadText("Title", title, sizeof title, ""), 8u);
  EXPECT_STREQ(title, "-5 /v x");
  reg.Close();
}

// delete with /v removes only that value; without /v, the key and everything below it go.
TEST_F(RegTool, DeleteRemovesValuesAndWholeKeys) {
  ASSERT_EQ(Reg({"add", "HKLM\\Software\\A\\B", "/v", "ProgramDir", "/d", "/opt/a"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKLM\\Software\\A", "/v", "Keep", "/d", "k"}).exitCode, 0);

  EXPECT_EQ(Reg({"delete", "HKLM\\Software\\A\\B", "/v", "ProgramDir", "/f"}).out, kDone);
  EXPECT_EQ(Reg({"query", "HKLM\\Software\\A\\B", "/v", "ProgramDir"}).err, kNotFound);
  EXPECT_EQ(Reg({"query", "HKLM\\Software\\A\\B"}).exitCode, 0) << "the key stays";

  EXPECT_EQ(Reg({"delete", "HKEY_LOCAL_MACHINE\\Software\\A"}).out, kDone);
  for (const char* gone : {"HKLM\\Software\\A", "HKLM\\Software\\A\\B"}) {
    const ToolRun q = Reg({"query", gone});
    EXPECT_EQ(q.exitCode, 1) << gone;
    EXPECT_EQ(q.err, kNotFound) << gone;
  }
  EXPECT_EQ(Reg({"query", "HKLM\\Software"}).out, "HKEY_LOCAL_MACHINE\\Software\n");
}

// Each bad call exits with 1, writes nothing to stdout, and writes exactly one stderr line that
// starts with the given text.
TEST_F(RegTool, FailuresAreOneErrorLineAndExitCodeOne) {
  struct Case {
    std::vector<std::string> args;
    const char* errStart;
  };
  // Among the syntax errors: 4294967296 is 2^32, one past the largest REG_DWORD; "12abc" has
  // trailing letters; the empty data is no number; REG_BINARY is not accepted.
  const Case cases[] = {
      {{"query", "HKCU\\Software\\Nothing"}, kNotFound},
      {{"delete", "HKCU\\Software\\Nothing"}, kNotFound},
      {{"query", "HKCR\\.htm"}, "ERROR: Invalid key name"},
      {{"add", "HKCU\\a\\\\b"}, "ERROR: Invalid key name"},
      {{"delete", "HKCU"}, "ERROR: Invalid key name"},
      {{"add", "HKCU\\a", "/v", "n", "/t", "REG_DWORD", "/d", "4294967296"}, "ERROR: Invalid syntax"},
      {{"add", "HKCU\\a", "/v", "n", "/t", "REG_DWORD", "/d", "12abc"}, "ERROR: Invalid syntax"},
      {{"add", "HKCU\\a", "/v", "n", "/t", "REG_DWORD", "/d", ""}, "ERROR: Invalid syntax"},
      {{"query", "HKCU\\a", "HKCU\\b"}, "ERROR: Invalid syntax"},
      {{"add", "HKCU\\a", "/v", "n", "/t", "REG_BINARY", "/d", "00"}, "ERROR: Invalid syntax"},
      {{"add", "HKCU\\a", "/v"}, "ERROR: Invalid syntax"},
      {{"add", "HKCU\\a", "/x"}, "ERROR: Invalid syntax"},
      {{"add"}, "ERROR: Invalid syntax"},
      {{"rename", "HKCU\\a"}, "ERROR: Invalid syntax"},
      {{}, "ERROR: Invalid syntax"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Reg(c.args);
    const std::string label = c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(run.exitCode, 1) << label;
    // rfind with position 0 tests only whether err begins with errStart.
    EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << label << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << label << ": " << run.err;
    EXPECT_EQ(run.out, "") << label;
  }
  // None of the failures above created a store.
  EXPECT_FALSE(std::filesystem::exists(folder_.HkcuFile()));
}

}  // namespace
