/*
 * Tests how the full-screen saver window answers Windows-style messages sent through Perform. It
 * covers which messages close the window, which a saver may take for itself through its
 * ConsumeMouse and ConsumeKey hooks, the password prompt that sits between a close request and the
 * close, and preview mode, where no input is acted on. Perform returning true means the window
 * took the message. The fixture sets saver mode and a test cursor at (100,100). Shown records the
 * mouse origin when it shows the window, so a test must set gTestCursor before calling Shown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSaver.h"

using namespace win;

namespace {

class SaverWindow : public testing::Test {
 protected:
  void SetUp() override {
    OffscreenApp();
    gRunMode = rmSaver;
    // Shown takes the mouse origin from here, so every movement below is measured from (100,100).
    gTestCursor = {100, 100};
  }
  // Shown as the full-screen run shows it: the origin is taken on show.
  std::unique_ptr<TestSaver> Shown(bool protectedByPassword = false) {
    auto w = std::make_unique<TestSaver>();
    w->protectedByPassword = protectedByPassword;
    w->show();
    return w;
  }
};

}  // namespace

// The limit is 8 pixels on each axis on its own: (8,8) is about 11.3 pixels away diagonally yet
// keeps running, while (9,0) ends.
TEST_F(SaverWindow, MovementBeyondEightPixelsEnds) {
  struct Case {
    int dx, dy;
    bool ends;
  } cases[] = {{8, 8, false}, {-8, -8, false}, {9, 0, true}, {0, -9, true}, {-9, 8, true}};
  for (const Case& c : cases) {
    gTestCursor = {100, 100};
    auto w = Shown();
    gTestCursor = {100 + c.dx, 100 + c.dy};
    const bool taken = w->Perform(WM_MOUSEMOVE);
    EXPECT_FALSE(taken);
    // Even a move that ends the saver leaves Perform returning false, so the message goes on to
    // default handling.
    EXPECT_EQ(w->closes, c.ends ? 1 : 0) << c.dx << "," << c.dy;
    EXPECT_EQ(w->isVisible(), !c.ends);
  }
}

TEST_F(SaverWindow, SmallMovesDoNotMoveTheOrigin) {
  auto w = Shown();
  gTestCursor = {106, 100};
  w->Perform(WM_MOUSEMOVE);
  // Untaken moves do not update the origin, so two small steps add up: 6 + 3 = 9 from (100,100)
  // ends the saver.
  gTestCursor = {109, 100};  // 9 from where it was shown, 3 from the last move
  w->Perform(WM_MOUSEMOVE);
  EXPECT_EQ(w->closes, 1);
}

TEST_F(SaverWindow, TakenMovementMovesTheOrigin) {
  auto w = Shown();
  w->consumeMouse = true;
  gTestCursor = {150, 100};
  // A taken move returns true, and the origin follows the cursor, so later movement counts from
  // (150,100).
  EXPECT_TRUE(w->Perform(WM_MOUSEMOVE));
  EXPECT_EQ(w->MouseOrigin().x, 150);
  EXPECT_EQ(w->closes, 0);
}

TEST_F(SaverWindow, KeysAndButtonsEndUnlessTaken) {
  const UINT ending[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                         WM_MBUTTONDOWN};
  for (UINT msg : ending) {
    auto w = Shown();
    EXPECT_FALSE(w->Perform(msg, 'A'));
    EXPECT_EQ(w->closes, 1) << std::hex << msg;

    auto taking = Shown();
    // Both hooks are set because the list mixes key messages and button messages.
    taking->consumeKey = taking->consumeMouse = true;
    EXPECT_TRUE(taking->Perform(msg, 'A')) << std::hex << msg;
    EXPECT_EQ(taking->closes, 0);
  }
  // Releases, key-up and the wheel are neither taken nor allowed to close the window.
  const UINT harmless[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_KEYUP, WM_MOUSEWHEEL};
  for (UINT msg : harmless) {
    auto w = Shown();
    EXPECT_FALSE(w->Perform(msg));
    EXPECT_EQ(w->closes, 0) << std::hex << msg;
  }
}

TEST_F(SaverWindow, SystemCommandsAndPowerEvents) {
  auto w = Shown();
  // SC_SCREENSAVE and SC_CLOSE are swallowed without closing: closes is still 0 further down.
  EXPECT_TRUE(w->Perform(WM_SYSCOMMAND, SC_SCREENSAVE));
  EXPECT_TRUE(w->Perform(WM_SYSCOMMAND, SC_CLOSE));
  // The command is compared whole, with no masking of its low bits, so SC_CLOSE | 2 falls through.
  EXPECT_FALSE(w->Perform(WM_SYSCOMMAND, SC_CLOSE | 2));  // only the exact command
  EXPECT_FALSE(w->Perform(WM_SYSCOMMAND, SC_RESTORE));

  // A suspend query is answered with Result 1 and does not end the saver.
  TMessage query{WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0, 0};
  EXPECT_TRUE(w->Perform(query));
  EXPECT_EQ(query.Result, 1);
  // Deactivation, wParam 0, is also answered with Result 1, and the window stays in place.
  TMessage deactivate{WM_NCACTIVATE, 0, 0, 0};
  EXPECT_TRUE(w->Perform(deactivate));
  EXPECT_EQ(deactivate.Result, 1);
  EXPECT_EQ(w->closes, 0);

  // A real suspend closes the window, yet Perform still returns false.
  EXPECT_FALSE(w->Perform(WM_POWERBROADCAST, PBT_APMSUSPEND));
  EXPECT_EQ(w->closes, 1);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(SaverWindow, SystemGoingToSleepEndsTheSaver) {
  auto w = Shown();
  ASSERT_NE(w->PowerEvents, nullptr);
  // Only the argument true, going to sleep, ends the saver. false, for waking, is ignored.
  w->PowerEvents->PrepareForSleep(false);  // waking up
  EXPECT_EQ(w->closes, 0);
  w->PowerEvents->PrepareForSleep(true);
  EXPECT_EQ(w->closes, 1);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(SaverWindow, CursorHiddenWhileWatching) {
  auto w = Shown();
  // WM_SETCURSOR is taken so the window can set a blank cursor over itself.
  EXPECT_TRUE(w->Perform(WM_SETCURSOR));
  EXPECT_EQ(w->cursor().shape(), Qt::BlankCursor);
}

TEST_F(SaverWindow, PreviewTakesNoInput) {
  gRunMode = rmPreview;
  // Preview runs with no parent handle here. The window is disabled, and each message, including a
  // move of 400 pixels, returns false without closing.
  gModeWindow = 0;
  auto w = Shown();
  EXPECT_FALSE(w->isEnabled());
  const UINT all[] = {WM_SETCURSOR, WM_NCACTIVATE, WM_KEYDOWN, WM_SYSKEYDOWN,
                      WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_SYSCOMMAND};
  gTestCursor = {500, 500};
  for (UINT msg : all) EXPECT_FALSE(w->Perform(msg, SC_CLOSE)) << std::hex << msg;
  EXPECT_EQ(w->closes, 0);
}

TEST_F(SaverWindow, PasswordFlow) {
  auto w = Shown(true);
  ASSERT_TRUE(w->PasswordProtected());

  // While the prompt is up: input and a second close request change nothing.
  w->duringPassword = [&] {
    EXPECT_TRUE(w->InputSuspended());
    gTestCursor = {300, 300};
    EXPECT_FALSE(w->Perform(WM_KEYDOWN, 'B'));
    EXPECT_FALSE(w->Perform(WM_LBUTTONDOWN));
    EXPECT_FALSE(w->Perform(WM_SETCURSOR));
    // A second close request during the prompt must not ask again: passwordAsked stays at 1 below.
    w->Perform(WM_POWERBROADCAST, PBT_APMSUSPEND);  // a second close request
  };
  w->passwordAnswer = false;
  EXPECT_FALSE(w->Perform(WM_KEYDOWN, 'A'));
  // With a password the key goes straight to the prompt, so ConsumeKey is never called.
  EXPECT_EQ(w->keysOffered, 0);  // keys are never offered with a password
  EXPECT_EQ(w->passwordAsked, 1);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->Closing());
  EXPECT_FALSE(w->InputSuspended());
  // After a refused password the origin is the cursor's position at the end of the prompt, 300, so
  // the moves made during the prompt do not end the saver at once.
  EXPECT_EQ(w->MouseOrigin().x, 300);  // movement counts from here again
  // The cursor hides again as soon as it moves over the window.
  EXPECT_TRUE(w->Perform(WM_SETCURSOR));

  w->duringPassword = nullptr;
  w->passwordAnswer = true;
  EXPECT_FALSE(w->Perform(WM_RBUTTONDOWN));
  // An accepted password lets the close go through and hides the window.
  EXPECT_EQ(w->passwordAsked, 2);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(SaverWindow, ImpossiblePasswordCheckIsShownOnTheErrorLine) {
  auto w = Shown(true);
  // A reason from AskPassword goes to the error line. The answer stays false, so the window
  // remains.
  w->passwordWhy = "The password cannot be checked: no service.";
  EXPECT_FALSE(w->Perform(WM_KEYDOWN, 'A'));
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->ErrorShowing());
  EXPECT_EQ(w->ErrorText(), "The password cannot be checked: no service.");
}

TEST_F(SaverWindow, NoPasswordOutsideTheFullScreenRun) {
  gRunMode = rmPreview;
  // In preview mode a close goes through at once, even though the saver reports password
  // protection.
  auto w = Shown(true);
  w->close();
  EXPECT_EQ(w->passwordAsked, 0);
  EXPECT_FALSE(w->isVisible());
}

// Only the last path component's final extension is replaced: the dot in "a.b" is kept,
// "Waves.x.scr" loses only ".scr", and a name with no extension gets ".ini" added.
TEST(ModuleFile, ExtensionReplacesOnlyTheFileNamesOwn) {
  struct Case {
    const char* module;
    const char* ini;
  } cases[] = {
      {"/opt/savers/Waves.scr", "/opt/savers/Waves.ini"},
      {"/opt/savers/Waves", "/opt/savers/Waves.ini"},
      {"/home/u/.local/bin/Waves", "/home/u/.local/bin/Waves.ini"},
      {"/opt/a.b/Waves.x.scr", "/opt/a.b/Waves.x.ini"},
  };
  for (const Case& c : cases) {
    setenv("SWFSAVER_PACKAGE", c.module, 1);
    EXPECT_EQ(TForm_Saver::ModuleFileWithExtension(".ini"), c.ini);
  }
  unsetenv("SWFSAVER_PACKAGE");
}

TEST(ModuleFile, WriteIniBesideTheSaver) {
  OffscreenApp();
  gRunMode = rmSaver;
  const std::string dir = testing::TempDir() + "saverini" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  // The ini path comes from this variable, so the file lands in the temporary directory.
  setenv("SWFSAVER_PACKAGE", (dir + "/Waves.scr").c_str(), 1);
  {
    // The window is destroyed at the end of this block, before the file is read back.
    TestSaver w;
    w.WriteIni("ShellExecute", "Command", "http://a/");
    w.WriteIni("ShellExecute", nullptr, nullptr);
    w.WriteIni("ShellExecute", "Command", "b");
  }
  std::ifstream in(dir + "/Waves.ini");
  std::stringstream ss;
  ss << in.rdbuf();
  // Only the last write's value remains, in section-and-key form with one newline each.
  EXPECT_EQ(ss.str(), "[ShellExecute]\nCommand=b\n");
  unsetenv("SWFSAVER_PACKAGE");
  std::filesystem::remove_all(dir);
}
