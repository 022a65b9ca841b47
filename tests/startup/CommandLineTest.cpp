/*
 * Tests the start-up command-line helpers. ParseCommandLine returns a run mode and also sets
 * gRunMode, gModeWindow and gStartForegroundWindow. WindowFromText reads a window number,
 * IsInteractiveCommandLine matches its text exactly, and ArgumentText joins argv. The fixture
 * swaps in fake window queries, so whether a window exists and which one is in the foreground
 * comes from its lambdas and not from a real desktop.
 */
#include <gtest/gtest.h>

#include "platform/ui/WindowSystem.h"
#include "startup/CommandLine.h"

namespace {

class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    // Windows 100 and 4711 exist; 777 has the foreground.
    win::SetWindowQuerySource([] { return win::HWND{777}; },
                              [](win::HWND w) { return w == 100 || w == 4711; });
  }
  // Hands back empty callables so the fake window source does not outlive the fixture.
  void TearDown() override { win::SetWindowQuerySource({}, {}); }
};

}  // namespace

TEST_F(CommandLine, SwitchesAndWindows) {
  struct Case {
    const char* text;
    RunMode mode;
    // Worked cases: "/p 200" stays preview but gets window 0, since 200 is not an existing window,
    // and "/c:1234" ignores its number and takes the foreground window 777.
    win::HWND window;
  } cases[] = {
      {"/s", rmSaver, 0},
      {"-S", rmSaver, 0},
      {"   /s", rmSaver, 0},
      {"s", rmSaver, 0},
      {"/S /I", rmSaver, 0},
      {"/p 100", rmPreview, 100},
      {"/p 200", rmPreview, 0},
      {"/l:4711", rmPreview, 4711},
      {"/P\t 100", rmPreview, 100},
      {"/c", rmSettings, 777},
      {"/c:1234", rmSettings, 777},
      {"/a", rmChangePassword, 0},
      {"/a 100", rmChangePassword, 100},
      {"", rmSettings, 0},
      {"/x", rmSettings, 0},
      {"/", rmSettings, 0},
      {"//s", rmSettings, 0},
  };
  for (const Case& c : cases) {
    // Seeded with a value no case expects, so a parse that leaves gModeWindow untouched fails the
    // check.
    gModeWindow = 12345;
    EXPECT_EQ(ParseCommandLine(c.text), c.mode) << c.text;
    EXPECT_EQ(gRunMode, c.mode) << c.text;
    EXPECT_EQ(gModeWindow, c.window) << c.text;
    EXPECT_EQ(gStartForegroundWindow, 777u);
  }
}

TEST_F(CommandLine, WindowNumbers) {
  struct Case {
    const char* text;
    win::HWND window;
  } cases[] = {
      {"100", 100},   {":100", 100},        {": \n 100x", 100}, {"+100", 100},
      {"-100", 0},    {"abc", 0},           {"", 0},            {"::100", 0},
      {"4711 22", 4711}, {"99999999999999999999999", 0},
  };
  // One colon, whitespace and a plus sign are accepted before the digits, and trailing text is
  // ignored; "-100", "::100" and an overflowing number give 0.
  for (const Case& c : cases) EXPECT_EQ(WindowFromText(c.text), c.window) << c.text;
}

TEST(CommandLineText, InteractiveAndArguments) {
  EXPECT_TRUE(IsInteractiveCommandLine("/s /i"));
  EXPECT_TRUE(IsInteractiveCommandLine("/S /I"));
  // The match is exact apart from letter case: a doubled or trailing space fails.
  EXPECT_FALSE(IsInteractiveCommandLine("/s  /i"));
  EXPECT_FALSE(IsInteractiveCommandLine("/s /i "));
  EXPECT_FALSE(IsInteractiveCommandLine("/s"));

  char prog[] = "saver", a[] = "/p", b[] = "100";
  char* argv[] = {prog, a, b, nullptr};
  EXPECT_EQ(ArgumentText(3, argv), "/p 100");
  // With argc 1 only the program name is present, so the joined text is empty.
  EXPECT_EQ(ArgumentText(1, argv), "");
}
