// The swfsaver executable on a real X server: covering the screen, the input
// that ends it, a second start, the preview, the settings dialog and the
// password.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "XvfbFixture.h"
#include "platform/ui/WindowSystem.h"
#include "startup/CommandLine.h"

// The pointer starts at 100,100. Moves of eight pixels on each axis, even a jump straight from
// 108,108 to 92,92, leave the saver running, while 109,100, nine pixels from the start, ends it.
// So the distance is counted from the first position, not from the previous move.
TEST_F(OnX, FullScreenStaysThroughEightPixelsAndEndsOnNine) {
  MakeOneMovie();
  X x;
  // A white window of another program over the whole screen.
  const xcb_window_t other = xcb_generate_id(x.c);
  const std::uint32_t white = x.screen->white_pixel;
  xcb_create_window(x.c, XCB_COPY_FROM_PARENT, other, x.screen->root, 0, 0, kScreenW, kScreenH, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen->root_visual, XCB_CW_BACK_PIXEL,
                    &white);
  xcb_map_window(x.c, other);
  xcb_flush(x.c);
  // Gives the server time to map and paint the window before sampling.
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(x.BlackShare(), 0.01);
  const pid_t saver = Saver({"/s"});
  WaitShown();
  EXPECT_GT(x.BlackShare(), 0.99);  // covered
  Xdo({"mousemove", "108", "108"});
  // Here -1 means the saver was still running when the wait ended, and 0 means it exited with code
  // 0.
  EXPECT_EQ(WaitFor(saver, 1s), -1);
  Xdo({"mousemove", "92", "92"});
  EXPECT_EQ(WaitFor(saver, 1s), -1);
  Xdo({"mousemove", "109", "100"});
  EXPECT_EQ(WaitFor(saver, 10s), 0);
}

TEST_F(OnX, KeyAndButtonEnd) {
  MakeOneMovie();
  // Each input gets a fresh saver. The 0 ms check shows it still runs before the input goes in,
  // and input[1] names the case on failure.
  for (const std::vector<std::string>& input :
       {std::vector<std::string>{"key", "a"}, {"key", "alt+x"}, {"click", "1"}, {"click", "3"}}) {
    const pid_t saver = Saver({"/s"});
    WaitShown();
    ASSERT_EQ(WaitFor(saver, 0ms), -1);
    Xdo(input);
    EXPECT_EQ(WaitFor(saver, 10s), 0) << input[1];
  }
}

TEST_F(OnX, SecondIdenticalStartBringsTheFirstForwardAndEnds) {
  MakeOneMovie();
  const pid_t first = Saver({"/s"});
  WaitShown();
  // The second identical start exits by itself with 0, while the first keeps running and keeps the
  // screen covered.
  EXPECT_EQ(WaitFor(Saver({"/s"}), 10s), 0);
  EXPECT_EQ(WaitFor(first, 1s), -1);
  X x;
  EXPECT_GT(x.BlackShare(), 0.99);
  Xdo({"key", "space"});
  EXPECT_EQ(WaitFor(first, 10s), 0);
}

TEST_F(OnX, PreviewDrawsInsideAWindowOfTheTest) {
  // 0x1E3CF0, expected below, holds the bytes 30, 60 and 240 in the 0x00RRGGBB form Pixel returns:
  // the same numbers as the last three arguments here.
  const auto picture = SolidBitmapFile(60, 40, 30, 60, 240);
  MakePackage([&](cPakFile_Saver& pak) {
    pak.SaverInfo().SetPreviewImageId(PutImage(pak, picture));
    pak.SaverInfo().Save();
  });
  X x;
  const xcb_window_t preview = xcb_generate_id(x.c);
  const std::uint32_t white = x.screen->white_pixel;
  xcb_create_window(x.c, XCB_COPY_FROM_PARENT, preview, x.screen->root, 300, 200, 152, 112, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen->root_visual, XCB_CW_BACK_PIXEL,
                    &white);
  xcb_map_window(x.c, preview);
  xcb_flush(x.c);
  std::this_thread::sleep_for(200ms);
  // The command line's window number is asked of the server.
  EXPECT_EQ(WindowFromText((" " + std::to_string(preview)).c_str()), preview);
  win::SIZE size;
  ASSERT_TRUE(win::GetClientSize(preview, size));
  EXPECT_EQ(size.cx, 152);
  EXPECT_EQ(size.cy, 112);
  const pid_t saver = Saver({"/p", std::to_string(preview)});
  // A fixed wait for the first frame; the checks below read the test's own window.
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(x.Pixel(preview, 10, 10), 0x1E3CF0u);   // the picture, at the top left
  EXPECT_EQ(x.Pixel(preview, 120, 90), 0x000000u);  // black beyond it, to the window's size
  // 151,111 is the last pixel of the 152 by 112 window, so the black fill reaches the very edge.
  EXPECT_EQ(x.Pixel(preview, 151, 111), 0x000000u);
  // Input to the preview ends nothing.
  Xdo({"mousemove", "350", "250"});
  Xdo({"click", "1"});
  EXPECT_EQ(WaitFor(saver, 500ms), -1);
  // The preview's end ends the run.
  xcb_destroy_window(x.c, preview);
  xcb_flush(x.c);
  // Destroying the window the saver draws into ends it with 0, and afterwards the id no longer
  // names a window.
  EXPECT_EQ(WaitFor(saver, 10s), 0);
  EXPECT_FALSE(win::IsWindow(preview));
}

TEST_F(OnX, SettingsDialogStoresOnEnter) {
  MakePackage([](cPakFile_Saver& pak) {
    cPakSettingsBRX s(pak, cPakSettingsBRX::Mode::Build);
    s.StoreText(pak::kSettingsTitleRef, "Waves Options");
    s.SetSoundOptions(2);
    s.Save();
  });
  // Values stored before the dialog opens. After Return, Sound reads 1 instead of 5, Music stays 0
  // and Sound3 reads 0.
  WriteUserNumber("Sound", 5);
  WriteUserNumber("Music", 0);
  const pid_t dialog = Saver({"/c"});
  // The anchored pattern matches only a window named exactly by the package's title.
  WaitShown("--name", "^Waves Options$");  // the package's title
  Xdo({"key", "Return"});
  EXPECT_EQ(WaitFor(dialog, 10s), 0);
  EXPECT_EQ(UserNumber("Sound"), 1);
  EXPECT_EQ(UserNumber("Music"), 0);
  EXPECT_EQ(UserNumber("Sound3"), 0);
}

TEST_F(OnX, PasswordRefusesWrongAndAcceptsRight) {
  // The process id keeps the service name apart from other runs at the same time. The file goes
  // into /etc/pam.d, so the test skips where that folder cannot be written.
  const std::string service = "swfsaver-e2e-" + std::to_string(getpid());
  const std::string conf = "/etc/pam.d/" + service;
  const std::string script = dir + "/check.sh";
  // pam_exec with expose_authtok hands the typed password to this script on standard input, and
  // the script's exit status decides: only "open sesame" gives 0.
  std::ofstream(script) << "#!/bin/sh\nread -r pw\n[ \"$pw\" = \"open sesame\" ]\n";
  ::chmod(script.c_str(), 0755);
  ::chmod(dir.c_str(), 0755);
  {
    std::ofstream c(conf);
    if (!c) GTEST_SKIP() << "cannot install a service in /etc/pam.d";
    c << "auth required pam_exec.so expose_authtok quiet " << script << "\n";
  }
  // Removes the PAM file when the test's scope ends, including an early return from an assertion.
  struct RemoveService {
    std::string path;
    ~RemoveService() { std::filesystem::remove(path); }
  } removeService{conf};
  setenv("SWFSAVER_PAM_SERVICE", service.c_str(), 1);
  MakeOneMovie();
  {
    cRegistry key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Control Panel\\Desktop"));
    // With this value set, a key press brings up the Password window instead of ending the saver.
    key.WriteNumber("ScreenSaveUsePassword", 1);
  }
  const pid_t saver = Saver({"/s"});
  WaitShown();
  Xdo({"key", "a"});
  WaitShown("--name", "^Password$");
  Xdo({"type", "wrong"});
  Xdo({"key", "Return"});
  EXPECT_EQ(WaitFor(saver, 1500ms), -1);  // refused: the saver runs on

  // After a refusal, another key press asks again.
  Xdo({"key", "b"});
  WaitShown("--name", "^Password$");
  Xdo({"type", "open sesame"});
  Xdo({"key", "Return"});
  EXPECT_EQ(WaitFor(saver, 10s), 0);
}
