/*
 * Checks the log: ExpandLogFormat's printf-like directives, LevelTag's fixed tags, LogPathFor's
 * file beside the saver, and, through the LogFile fixture, what Log writes to that file. LogFile
 * points SWFSAVER_PACKAGE at Saver.scr in a temporary folder, so the log lands in Saver.log next
 * to it. It resets the log before and after each test, so every test starts like a fresh process.
 * Each line written is a tag, a timestamp to the millisecond and the expanded message.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "TestFolder.h"
#include "support/Log.h"

namespace {

using logging::LogArg;

TEST(LogFormat, DirectivesExpandAsTheLogDefinesThem) {
  struct Case {
    const char* format;
    std::vector<LogArg> args;
    const char* expected;
  };
  // %x and %X add a 0x prefix with no padding, while %p and %h give a colon and eight upper-case
  // digits, so 255 becomes ":000000FF". A % before a character it does not know drops both, so
  // "50% off" loses "% " and reads "50off".
  const Case cases[] = {
      {"SetVariable: SS_Sound=%d.", {std::int32_t{1}}, "SetVariable: SS_Sound=1."},
      {"%d", {std::int32_t{-42}}, "-42"},
      {"%d", {std::uint32_t{0xFFFFFFFFu}}, "-1"},  // one 32-bit slot, read as signed
      {"%x", {std::int32_t{255}}, "0xff"},
      {"%X", {std::int32_t{255}}, "0xFF"},
      {"%x", {std::int32_t{0}}, "0x0"},
      {"%p", {std::int32_t{255}}, ":000000FF"},
      {"%h", {std::uint32_t{0xABCDEF12u}}, ":ABCDEF12"},
      {"%s and %s", {"text", std::string("more")}, "text and more"},
      {"%f", {1.5f}, "1.500000"},
      {"100%%", {}, "100%"},
      // An unknown directive vanishes and takes no argument.
      {"a%qb%d", {std::int32_t{7}}, "ab7"},
      {"end%", {}, "end"},
      // More directives than arguments: the missing ones write nothing.
      {"%d-%d", {std::int32_t{3}}, "3-"},
      {"%s|", {static_cast<const char*>(nullptr)}, "|"},
      {"no directives: 50% off", {}, "no directives: 50off"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(logging::ExpandLogFormat(c.format, c.args), c.expected) << c.format;
}

TEST(LogFormat, CallerArgumentsOfAnyIntegerWidthLandInOneSlot) {
  // size_t, unsigned short and bool all pass through ToLogArg into the same kind of slot, so 5, 16
  // and true print as 5, 0x10 and 1.
  EXPECT_EQ(logging::ExpandLogFormat("%d %x %s %d",
                                     {logging::ToLogArg(std::size_t{5}),
                                      logging::ToLogArg(static_cast<unsigned short>(16)),
                                      logging::ToLogArg("t"), logging::ToLogArg(true)}),
            "5 0x10 t 1");
  int local = 0;
  // %p prints the whole address in upper-case hex after a colon, checked against the same value
  // written through ostringstream.
  const std::string address = logging::ExpandLogFormat("%p", {logging::ToLogArg(&local)});
  std::ostringstream expected;
  expected << ":" << std::uppercase << std::hex << reinterpret_cast<std::uintptr_t>(&local);
  EXPECT_EQ(address, expected.str());
}

TEST(LogFormat, TagsPerLevelAndForCombinations) {
  struct Case {
    std::uint32_t level;
    const char* tag;
  };
  // Each single level has a nine-character tag of dots around its name and a trailing blank. 0x03,
  // 0 and 0x40 all get the plain dotted tag.
  const Case cases[] = {
      {logging::ERROR, ".ERROR.. "},   {logging::INFO, ".INFO... "},
      {logging::MEMORY, ".MEMORY. "},  {logging::HANDLE, ".HANDLE. "},
      {logging::TRACE1, ".TRACE1. "},  {logging::TRACE2, ".TRACE2. "},
      {0x03, "........ "},             {0, "........ "},
      {0x40, "........ "},
  };
  for (const auto& c : cases) EXPECT_EQ(logging::LevelTag(c.level), c.tag) << c.level;
}

TEST(LogFormat, LogFileSitsBesideTheSaverWithItsExtensionReplaced) {
  struct Case {
    const char* exe;
    const char* log;
  };
  // Only the last extension of the last path part is replaced, so "x.tar.gz" becomes "x.tar.log";
  // a name with no extension gets ".log" added.
  const Case cases[] = {
      {"/opt/savers/Ocean.scr", "/opt/savers/Ocean.log"},
      {"/usr/bin/swfsaver", "/usr/bin/swfsaver.log"},
      {"/home/a.b/swfsaver", "/home/a.b/swfsaver.log"},  // a dot in a folder is no extension
      {"/tmp/x.tar.gz", "/tmp/x.tar.log"},
      {"saver", "saver.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(logging::LogPathFor(c.exe), c.log) << c.exe;
}

// Points the log at a saver file in a temporary folder and starts the log
// afresh, as a new process would.
class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SWFSAVER_PACKAGE", folder_.Path("Saver.scr").c_str(), 1);
    logging::ResetLogForTest();
  }
  void TearDown() override {
    logging::ResetLogForTest();
    ::unsetenv("SWFSAVER_PACKAGE");
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(TestFolder::ReadFile(logPath_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TestFolder folder_;
  // Built after folder_, because members are built in declaration order and folder_ comes first.
  std::string logPath_ = folder_.Path("Saver.log");
};

// Group 1 is the tag, groups 2 to 8 are the date and time down to milliseconds, and group 9 is the
// message.
const std::regex kLinePattern(
    R"(^(\.[A-Z0-9.]{7} )(\d{4})-(\d\d)-(\d\d)_(\d\d):(\d\d):(\d\d)\.(\d{3}) (.*)$)");

TEST_F(LogFile, DisabledLevelsTouchNothing) {
  TestFolder::WriteFile(logPath_, "older run\n");
  // TRACE1 is off by default, and INFO combined with TRACE2 is not written either. A disabled call
  // neither empties the old file nor, below, creates a missing one.
  Log(logging::TRACE1, "Movie started: %s", "a.swf");
  Log(logging::INFO | logging::TRACE2, "x");
  EXPECT_EQ(TestFolder::ReadFile(logPath_), "older run\n");

  std::filesystem::remove(logPath_);
  Log(logging::TRACE1, "nothing");
  EXPECT_FALSE(std::filesystem::exists(logPath_));
}

TEST_F(LogFile, FirstWrittenLineReplacesAnOldLogAndLaterLinesAppend) {
  TestFolder::WriteFile(logPath_, "older run\n");
  Log(logging::TRACE1, "skipped");
  // The first written line truncates "older run", so only this line and the 0x03 line remain. %x
  // prints 0x0800000B without leading zeros, as 0x800000b.
  Log(logging::ERROR, "Movie %d of %d failed: %x", 2, 5, 0x0800000Bu);
  Log(0x03, "two bits");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);

  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, kLinePattern)) << lines[0];
  EXPECT_EQ(m[1], ".ERROR.. ");
  EXPECT_EQ(m[9], "Movie 2 of 5 failed: 0x800000b");
  const int month = std::stoi(m[3]), day = std::stoi(m[4]), hour = std::stoi(m[5]);
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23) << lines[0];

  ASSERT_TRUE(std::regex_match(lines[1], m, kLinePattern)) << lines[1];
  EXPECT_EQ(m[1], "........ ");
  EXPECT_EQ(m[9], "two bits");
}

TEST_F(LogFile, EnabledTraceLevelsAreWrittenUnderTheirTags) {
  // Enabling TRACE1 alone also disables ERROR, so the enabled set is replaced, not extended.
  logging::SetEnabledLevels(logging::TRACE1);
  Log(logging::TRACE1, "SetVariable: %s=%d.", "SS_Sound", 1);
  Log(logging::ERROR, "not enabled now");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 9), ".TRACE1. ");
  const std::string tail = " SetVariable: SS_Sound=1.";
  EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
}

TEST_F(LogFile, OverlongLinesAreCutToTheLineBuffer) {
  // A 5000-character message is cut so the whole line, tag and time included, is 2047 characters
  // and still ends in message text.
  Log(logging::ERROR, std::string(5000, 'x'));
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 2047u);
  EXPECT_EQ(lines[0].back(), 'x');
}

TEST_F(LogFile, ALogThatCannotBeOpenedIsIgnored) {
  // Log gives up silently and leaves the folder as it is.
  std::filesystem::create_directory(logPath_);  // a folder where the file should be
  Log(logging::ERROR, "dropped");
  EXPECT_TRUE(std::filesystem::is_directory(logPath_));
}

TEST_F(LogFile, LinesFromSeveralThreadsNeverInterleave) {
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  // Four threads write 200 lines each, every line with a 100-letter run of the thread's own
  // letter. Each line must parse whole, and each thread's line numbers must arrive in order 0, 1,
  // 2 and so on.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        Log(logging::ERROR, "thread %d line %d %s", t, i, std::string(100, char('a' + t)));
    });
  for (auto& th : threads) th.join();

  const auto lines = Lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  const std::regex body(R"(thread (\d) line (\d+) ([a-d]{100}))");
  for (const auto& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, kLinePattern)) << line;
    const std::string message = m[9];
    std::smatch b;
    ASSERT_TRUE(std::regex_match(message, b, body)) << line;
    const int t = std::stoi(b[1]);
    EXPECT_EQ(std::stoi(b[2]), next[t]++) << "lines of one thread keep their order";
    EXPECT_EQ(b[3].str(), std::string(100, char('a' + t)));
  }
}

}  // namespace
