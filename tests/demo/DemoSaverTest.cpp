// The demo saver built with the project, run full screen on a real X server
// (Xvfb, started here) and ended with a key from xdotool. Skipped where
// either program is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/ChildProcess.h"


namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The Xvfb screen size is also the rectangle that Screenshot reads, so each capture covers the
// whole screen.
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// The screen's pixels, 0x00RRGGBB, read through a connection of our own.
std::vector<std::uint32_t> Screenshot(const std::string& display) {
  std::vector<std::uint32_t> pixels;
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return pixels;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  // Z_PIXMAP with all planes (~0u) returns packed pixels, and the check below expects four bytes
  // for each one.
  auto* reply = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, kScreenW, kScreenH, ~0u),
      nullptr);
  // A failed or short reply leaves pixels empty, which LitShare and ChangedShare both score as 0.
  if (reply && xcb_get_image_data_length(reply) >= kScreenW * kScreenH * 4) {
    pixels.resize(kScreenW * kScreenH);
    std::memcpy(pixels.data(), xcb_get_image_data(reply), pixels.size() * 4);
    // The top byte holds no colour, and clearing it lets a black pixel compare equal to 0.
    for (auto& p : pixels) p &= 0xFFFFFF;
  }
  std::free(reply);
  xcb_disconnect(c);
  return pixels;
}

// Share of pixels (every 7th) that are not black.
double LitShare(const std::vector<std::uint32_t>& shot) {
  if (shot.empty()) return 0;
  int lit = 0, all = 0;
  // Sampling every 7th pixel of 640 x 480 = 307200 gives 43886 samples.
  for (std::size_t i = 0; i < shot.size(); i += 7, ++all) lit += shot[i] != 0;
  return static_cast<double>(lit) / all;
}

double ChangedShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  // Sizes that differ, or an empty shot, give 0, so a failed capture can never pass a "changed"
  // check.
  if (a.size() != b.size() || a.empty()) return 0;
  int changed = 0, all = 0;
  for (std::size_t i = 0; i < a.size(); i += 7, ++all) changed += a[i] != b[i];
  return static_cast<double>(changed) / all;
}

// The movie files extracted into the saver's work folder.
std::vector<std::string> Extracted(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // Errors end the walk quietly, so a missing folder gives an empty list; only file names are
  // kept, not their subfolders.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec))
    if (it->path().extension() == ".swf") names.push_back(it->path().filename().string());
  return names;
}

class DemoSaver : public testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/xdotool", X_OK) != 0)
      GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_EQ(::access(SWFSAVER_DEMO, X_OK), 0) << SWFSAVER_DEMO;
    // The process id keeps parallel test runs in separate folders, and leftovers from an earlier
    // run are removed next.
    dir_ = testing::TempDir() + "demosaver-" + std::to_string(::getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "run");
    // The runtime folder is restricted to the owner (0700).
    fs::permissions(dir_ / "run", fs::perms::owner_all);

    const XvfbServer xvfb = StartXvfb(kScreenW, kScreenH);
    xvfb_ = xvfb.pid;
    ASSERT_NE(xvfb_, 0) << "Xvfb did not start";
    display_ = xvfb.display;

    // These are set before any Spawn, since Spawn passes environ to each child, so Xvfb's display
    // and the database paths reach the saver and xdotool.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    setenv("SWFSAVER_HKCU", (dir_ / "hkcu.sqlite3").c_str(), 1);
    setenv("SWFSAVER_HKLM", (dir_ / "hklm.sqlite3").c_str(), 1);
  }
  void TearDown() override {
    // kill succeeds only while the pid still exists, so a saver already reaped (saver_ reset to 0)
    // is skipped; waitpid then reaps the killed one.
    if (saver_ && kill(saver_, SIGKILL) == 0) waitpid(saver_, nullptr, 0);
    StopXvfb(xvfb_);
    for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "SWFSAVER_HKCU",
                             "SWFSAVER_HKLM"})
      unsetenv(name);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts the saver and waits until its movie covers the screen.
  std::vector<std::uint32_t> StartAndWaitForColour() {
    // The pointer is placed before the saver starts, and the click in AClickOnTheMovieEndsIt lands
    // at this point.
    const pid_t mouse = Spawn({"xdotool", "mousemove", "100", "100"});
    EXPECT_EQ(WaitFor(mouse, 10s), 0);
    saver_ = Spawn({SWFSAVER_DEMO, "/s"});
    EXPECT_NE(saver_, 0);
    std::vector<std::uint32_t> shot;
    // Generous: sanitizer builds draw far more slowly.
    const auto until = std::chrono::steady_clock::now() + 60s;
    // The loop gives up after 60 s and returns the last shot; callers compare it against the 0.9
    // threshold themselves.
    while (std::chrono::steady_clock::now() < until) {
      shot = Screenshot(display_);
      if (LitShare(shot) > 0.9) break;
      std::this_thread::sleep_for(100ms);
    }
    return shot;
  }

  fs::path dir_;
  std::string display_;
  pid_t xvfb_ = 0;
  pid_t saver_ = 0;
};

}  // namespace

TEST_F(DemoSaver, PlaysMovingPicturesMovesOnAtQuitAndEndsOnAKey) {
  // The first movie fills the screen with colour.
  const auto first = StartAndWaitForColour();
  ASSERT_GT(LitShare(first), 0.9) << "no movie on the screen";
  EXPECT_EQ(Extracted(dir_ / "run"), std::vector<std::string>{"demo1.swf"});

  // And it moves.
  std::this_thread::sleep_for(1s);
  const auto later = Screenshot(display_);
  EXPECT_GT(LitShare(later), 0.9);
  // More than 1% of the sampled pixels must differ between two captures taken a second apart.
  EXPECT_GT(ChangedShare(first, later), 0.01);

  // After about fifteen seconds the movie says "quit": its file goes and
  // movie 2 or 3 plays.
  std::vector<std::string> now;
  const auto quitBy = std::chrono::steady_clock::now() + 120s;
  while (std::chrono::steady_clock::now() < quitBy) {
    now = Extracted(dir_ / "run");
    // Any change ends the wait, including a moment with no file at all; the assertion below then
    // needs exactly one file.
    if (now != std::vector<std::string>{"demo1.swf"}) break;
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_EQ(now.size(), 1u);
  EXPECT_TRUE(now[0] == "demo2.swf" || now[0] == "demo3.swf") << now[0];
  EXPECT_GT(LitShare(Screenshot(display_)), 0.9);

  const pid_t key = Spawn({"xdotool", "key", "space"});
  ASSERT_EQ(WaitFor(key, 10s), 0);
  EXPECT_EQ(WaitFor(saver_, 10s), 0);
  // saver_ is cleared once the saver is reaped, so TearDown does not signal a pid that may have
  // been reused.
  saver_ = 0;
  // Exiting removes the extracted movie files.
  EXPECT_TRUE(Extracted(dir_ / "run").empty());
}

TEST_F(DemoSaver, AClickOnTheMovieEndsIt) {
  ASSERT_GT(LitShare(StartAndWaitForColour()), 0.9) << "no movie on the screen";
  const pid_t click = Spawn({"xdotool", "click", "1"});
  ASSERT_EQ(WaitFor(click, 10s), 0);
  EXPECT_EQ(WaitFor(saver_, 10s), 0);
  saver_ = 0;
  EXPECT_TRUE(Extracted(dir_ / "run").empty());
}
