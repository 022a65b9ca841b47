/*
 * Runs the swfsaver executable on a shared Xvfb server and checks the result from outside. OnX
 * starts the server once per suite and keeps its pid and display in gXvfb and gDisplay, and SetUp
 * skips each test while gXvfb is still 0. Tests start savers through Saver, which records every
 * pid so TearDown can kill whatever is left, and drive them with xdotool through Xdo and
 * WaitShown. X opens the test's own connection to read back pixels, and ServerTimeout borrows an X
 * to change the server's idle time-out for as long as it lives.
 */
#pragma once
// The swfsaver executable on a real X server (Xvfb, started once per test
// suite), driven with xdotool and looked at through a connection of the
// test's own. Tests are skipped where either program is missing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SaverFixture.h"
#include "common/ChildProcess.h"
#include "package/cPakMovie.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// Stays 0 when Xvfb or xdotool is missing and again after the suite ends; SetUp and TearDown both
// check it.
pid_t gXvfb = 0;
std::string gDisplay;

inline bool Executable(const char* path) { return ::access(path, X_OK) == 0; }

// The ASSERTs here return only from Xdo, not from the calling test, so a failed xdotool run is
// recorded and the test goes on. args must not be empty, because args[0] labels the failure.
inline void Xdo(const std::vector<std::string>& args) {
  std::vector<std::string> all{"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = Spawn(all);
  ASSERT_NE(pid, 0);
  ASSERT_EQ(WaitFor(pid, 10s), 0) << args[0];
}

// A connection of the test's own to the server.
struct X {
  xcb_connection_t* c = nullptr;
  xcb_screen_t* screen = nullptr;
  X() {
    c = xcb_connect(gDisplay.c_str(), nullptr);
    // The first root screen of the connection; ScreenPixel and Share read its root window.
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  }
  ~X() { xcb_disconnect(c); }
  X(const X&) = delete;
  X& operator=(const X&) = delete;
  // 0x00RRGGBB of one pixel of a drawable.
  std::uint32_t Pixel(xcb_drawable_t d, int x, int y) {
    // Asks for a 1x1 image of all planes (~0u) and reads its first four bytes; the mask keeps the
    // low 24 bits, so 0xFF1E3CF0 becomes 0x1E3CF0. A missing reply gives 0xFFFFFFFF, which no
    // masked pixel can equal, so a failed read never matches a colour.
    auto* r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, static_cast<std::int16_t>(x),
                         static_cast<std::int16_t>(y), 1, 1, ~0u),
        nullptr);
    if (!r) return 0xFFFFFFFF;
    std::uint32_t v = 0;
    std::memcpy(&v, xcb_get_image_data(r), 4);
    std::free(r);
    return v & 0xFFFFFF;
  }
  std::uint32_t ScreenPixel(int x, int y) { return Pixel(screen->root, x, y); }
  // Share of sampled screen pixels below the error line that are `colour`.
  double Share(std::uint32_t colour) {
    // Samples 12 rows (y = 40, 77, ..., 447) by 16 columns (x = 3, 44, ..., 618), which is 192
    // pixels. A share above 0.99 therefore allows at most one mismatch, and a share below 0.01
    // allows at most one match.
    int same = 0, all = 0;
    for (int y = 40; y < kScreenH; y += 37)
      for (int x = 3; x < kScreenW; x += 41, ++all)
        if (ScreenPixel(x, y) == colour) ++same;
    return static_cast<double>(same) / all;
  }
  double BlackShare() { return Share(0); }
};

class OnX : public SaverFixture {
 protected:
  static void SetUpTestSuite() {
    // Returning early leaves gXvfb at 0, so every test in the suite skips.
    if (!Executable("/usr/bin/Xvfb") || !Executable("/usr/bin/xdotool")) return;
    const XvfbServer xvfb = StartXvfb(kScreenW, kScreenH);
    gXvfb = xvfb.pid;
    gDisplay = xvfb.display;
  }
  static void TearDownTestSuite() {
    StopXvfb(gXvfb);
    gXvfb = 0;
  }
  void SetUp() override {
    if (!gXvfb) GTEST_SKIP() << "needs Xvfb and xdotool";
    SaverFixture::SetUp();
    setenv("DISPLAY", gDisplay.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Puts the pointer at a known start point, because tests move it relative to 100,100.
    Xdo({"mousemove", "100", "100"});
  }
  void TearDown() override {
    // Only a pid that kill still reaches is waited for, so processes that are already gone are
    // passed over.
    for (pid_t pid : started)
      if (kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    unsetenv("DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("SWFSAVER_PAM_SERVICE");
    // A skipped test never ran SaverFixture::SetUp, so its TearDown is guarded by the same gXvfb
    // check.
    if (gXvfb) SaverFixture::TearDown();
  }
  // Waits until a visible top-level window matching `name` is on the screen.
  static void WaitShown(const char* option = "--class", const char* name = "swfsaver") {
    // --sync makes xdotool wait until a visible window matches. The 20 s limit and the 500 ms
    // pause afterwards give the window time to draw. The ASSERT leaves only WaitShown, not the
    // test.
    const pid_t search = Spawn({"xdotool", "search", "--sync", "--onlyvisible", option, name});
    ASSERT_EQ(WaitFor(search, 20s), 0) << name;
    std::this_thread::sleep_for(500ms);
  }
  pid_t Saver(const std::vector<std::string>& args) {
    std::vector<std::string> all{SWFSAVER_EXE};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = Spawn(all);
    // Recorded at once, so TearDown kills the saver even when an assertion ends the test early.
    started.push_back(pid);
    return pid;
  }
  void MakeOneMovie() {
    MakePackage([](cPakFile_Saver& pak) {
      cPakMovie movie(pak, 1, cPakMovie::Mode::Build);
      movie.StoreText(pak::kMovieFileNameRef, "m1.swf");
      movie.SetDataId(pak.Put(kTagMovieData, PakNewId, "FWS", 3));
      movie.Save(1);
    });
  }
  std::vector<pid_t> started;
};

// The server's idle time-out in seconds, changed for one test.
class ServerTimeout {
 public:
  // With no reply, old_ stays zero-initialised, and the destructor writes those zeros back.
  ServerTimeout(X& x, int seconds) : x_(x) {
    auto* r = xcb_get_screen_saver_reply(x_.c, xcb_get_screen_saver(x_.c), nullptr);
    if (r) {
      old_ = *r;
      std::free(r);
    }
    Set(static_cast<std::int16_t>(seconds), 0, XCB_BLANKING_NOT_PREFERRED, XCB_EXPOSURES_ALLOWED);
  }
  ~ServerTimeout() {
    Set(static_cast<std::int16_t>(old_.timeout), static_cast<std::int16_t>(old_.interval),
        old_.prefer_blanking, old_.allow_exposures);
  }
  ServerTimeout(const ServerTimeout&) = delete;
  ServerTimeout& operator=(const ServerTimeout&) = delete;

 private:
  void Set(std::int16_t timeout, std::int16_t interval, std::uint8_t blanking,
           std::uint8_t exposures) {
    // The checked request and xcb_request_check wait for the server's answer, so the setting is in
    // force when Set returns.
    xcb_request_check(x_.c, xcb_set_screen_saver_checked(x_.c, timeout, interval, blanking,
                                                         exposures));
  }
  // A reference: the X passed in must outlive this object.
  X& x_;
  xcb_get_screen_saver_reply_t old_{};
};


}  // namespace
