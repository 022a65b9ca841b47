// Full-screen runs of the swfsaver executable with movies written here, on a
// real X server: which movie plays when (told by the files the saver
// extracts into its work folder, followed with inotify, and by each movie's
// own colour on the screen), the player version check, and the movie's hot
// key for interactive play and for a launch.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "XvfbFixture.h"
#include "player/swf/MovieWriter.h"
#include "support/cRegistry.h"

namespace fs = std::filesystem;
namespace swf = player::swf;

namespace {

using Clock = std::chrono::steady_clock;

// Each movie fills the screen with its own colour.
constexpr std::uint32_t kColours[] = {0xC00000, 0x00A000, 0x0000C0, 0xC0C000, 0xC000C0};

struct MovieSpec {
  int frames = 6;             // at 20 a second
  std::string quit = "quit";  // sent from the last frame; empty: the movie loops
  std::uint8_t keyAction = 0;
  std::int32_t keyCode = 0;
  std::string target;
};

std::vector<std::uint8_t> SolidMovie(std::uint32_t colour, const MovieSpec& spec) {
  swf::TagWriter tags;
  tags.setBackgroundColor(swf::Rgba{static_cast<std::uint8_t>(colour >> 16),
                                    static_cast<std::uint8_t>(colour >> 8),
                                    static_cast<std::uint8_t>(colour), 255});
  for (int i = 1; i < spec.frames; ++i) tags.showFrame();
  if (!spec.quit.empty()) {
    // GetURL "FSCommand:<quit>" with an empty target.
    const std::string url = "FSCommand:" + spec.quit;
    std::string bytes = "\x83";
    bytes += static_cast<char>(url.size() + 2);
    bytes += '\0';
    bytes += url;
    bytes.append(3, '\0');  // the url's end, an empty target, the block's end
    swf::DoAction action;
    action.actions.assign(bytes.begin(), bytes.end());
    tags.doAction(action);
  }
  tags.showFrame();
  swf::MovieWriterHeader header;
  header.stage = {0, kScreenW * 20, 0, kScreenH * 20};
  header.frameRate = 20.0;
  return swf::writeMovie(header, tags);
}

// What happens in a folder, in order: "+name" created, "-name" deleted.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM);
  }
  ~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Waits until `done` holds for the events so far, or `limit` has passed.
  template <typename Done>
  bool WaitUntil(Done done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
      Drain();
      if (done(events_)) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 100)));
    }
  }
  const std::vector<std::string>& Events() {
    Drain();
    return events_;
  }
  // The files created so far, in order.
  std::vector<std::string> Created() {
    std::vector<std::string> names;
    for (const auto& e : Events())
      if (e[0] == '+') names.push_back(e.substr(1));
    return names;
  }

 private:
  void Drain() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->len) events_.push_back(((e->mask & (IN_CREATE | IN_MOVED_TO)) ? "+" : "-") +
                                      std::string(e->name));
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }
  int fd_ = -1;
  std::vector<std::string> events_;
};

int IdOf(const std::string& fileName) {
  // "m<id>.swf"
  return std::atoi(fileName.c_str() + 1);
}

class MoviesOnX : public OnX {
 protected:
  void SetUp() override {
    OnX::SetUp();
    if (IsSkipped()) return;
    work = dir + "/work";
    fs::create_directories(work);
  }

  // A fresh package whose movie i (from 1) is specs[i - 1], and the work
  // folder as the installation folder.
  void MakeMovies(const std::vector<MovieSpec>& specs, std::uint32_t minVersion = 5) {
    fs::remove(package);
    MakePackage([&](cPakFile_Saver& pak) {
      pak.SaverInfo().SetMinFlashVersion(minVersion);
      pak.SaverInfo().Save();
      for (std::size_t i = 0; i < specs.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        const auto data = SolidMovie(kColours[i % std::size(kColours)], specs[i]);
        cPakMovie movie(pak, id, cPakMovie::Mode::Build);
        movie.StoreText(pak::kMovieFileNameRef, "m" + std::to_string(id) + ".swf");
        movie.SetDataId(pak.Put(kTagMovieData, PakNewId, data.data(),
                                static_cast<std::uint32_t>(data.size())));
        movie.SetKeyAction(specs[i].keyAction);
        movie.SetKeyCode(specs[i].keyCode);
        if (!specs[i].target.empty()) movie.StoreText(pak::kMovieTargetRef, specs[i].target);
        movie.Save(id);
      }
    });
    cRegistry key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "Software\\Acme\\Waves"));
    key.WriteText("ProgramDir", work.c_str());
  }

  // Polls the middle of the screen until it shows one of `colours`; 0 when
  // none showed within `limit`.
  std::uint32_t WaitForColour(X& x, const std::set<std::uint32_t>& colours,
                              std::chrono::milliseconds limit = 30s) {
    const auto end = Clock::now() + limit;
    do {
      const std::uint32_t c = x.ScreenPixel(kScreenW / 2, kScreenH / 2);
      if (colours.count(c)) return c;
      std::this_thread::sleep_for(20ms);
    } while (Clock::now() < end);
    return 0;
  }

  // Gives the keys to the visible window named `name` (no window manager
  // does it here), then presses `key`.
  static void Press(const char* name, const char* key) {
    Xdo({"search", "--sync", "--onlyvisible", "--name", name, "windowfocus", "--sync"});
    Xdo({"key", key});
  }

  // Waits until no visible window is named `name`.
  static bool WaitGone(const char* name) {
    const auto end = Clock::now() + 20s;
    do {
      // xdotool's search fails when it finds nothing.
      if (WaitFor(Spawn({"xdotool", "search", "--onlyvisible", "--name", name}), 10s) == 1)
        return true;
      std::this_thread::sleep_for(100ms);
    } while (Clock::now() < end);
    return false;
  }

  // Ends the saver with a key and checks that it left the work folder empty.
  void EndWithKey(pid_t saver) {
    Xdo({"key", "space"});
    EXPECT_EQ(WaitFor(saver, 20s), 0);
    EXPECT_TRUE(fs::is_empty(work));
  }

  std::string work;
};

}  // namespace

TEST_F(MoviesOnX, QuitPlaysTheNextMovieFromThePlaylist) {
  // Movie 1 first; then, with one movie, movie 1 again; with more, passes
  // through movies 2 to n, each one once, none right after itself.
  for (const int n : {1, 3, 5}) {
    SCOPED_TRACE("movies: " + std::to_string(n));
    std::vector<MovieSpec> specs(static_cast<std::size_t>(n));
    specs[0].frames = 30;  // long enough to be seen for sure
    // The command counts in any letter case.
    const char* quits[] = {"quit", "QUIT", "Quit"};
    for (std::size_t i = 0; i < specs.size(); ++i) specs[i].quit = quits[i % 3];
    MakeMovies(specs);
    const std::size_t wanted = n == 1 ? 3 : 1 + 2 * static_cast<std::size_t>(n - 1);

    FolderWatch watch(work);
    X x;
    const pid_t saver = Saver({"/s"});
    EXPECT_EQ(WaitForColour(x, {kColours[0]}), kColours[0]) << "movie 1 not on the screen";
    if (n > 1) {
      const std::set<std::uint32_t> later(kColours + 1, kColours + n);
      EXPECT_NE(WaitForColour(x, later), 0u) << "no later movie on the screen";
    }
    ASSERT_TRUE(watch.WaitUntil(
        [&](const std::vector<std::string>& e) {
          return std::count_if(e.begin(), e.end(), [](auto& s) { return s[0] == '+'; }) >=
                 static_cast<long>(wanted);
        },
        60s))
        << testing::PrintToString(watch.Events());
    EndWithKey(saver);

    std::vector<int> ids;
    for (const auto& name : watch.Created()) ids.push_back(IdOf(name));
    ids.resize(wanted);
    ASSERT_EQ(ids[0], 1);
    for (std::size_t i = 1; i < ids.size(); ++i) {
      if (n == 1) {
        EXPECT_EQ(ids[i], 1);
        continue;
      }
      EXPECT_NE(ids[i], 1) << testing::PrintToString(ids);
      EXPECT_NE(ids[i], ids[i - 1]) << testing::PrintToString(ids);
    }
    for (std::size_t pass = 1; n > 1 && pass + static_cast<std::size_t>(n - 1) <= ids.size();
         pass += static_cast<std::size_t>(n - 1)) {
      std::vector<int> played(ids.begin() + static_cast<long>(pass),
                              ids.begin() + static_cast<long>(pass) + n - 1);
      std::sort(played.begin(), played.end());
      std::vector<int> each(static_cast<std::size_t>(n - 1));
      for (std::size_t i = 0; i < each.size(); ++i) each[i] = static_cast<int>(i) + 2;
      EXPECT_EQ(played, each) << testing::PrintToString(ids);
    }
    // A movie's file goes before the next one comes: one file at a time.
    const auto& events = watch.Events();
    for (std::size_t i = 1; i < events.size(); ++i)
      EXPECT_NE(events[i][0], events[i - 1][0]) << testing::PrintToString(events);
  }
}

TEST_F(MoviesOnX, PlayerOlderThanThePackageAsksForShowsTheErrorLine) {
  MakeMovies({MovieSpec{}}, 99);
  FolderWatch watch(work);
  X x;
  const pid_t saver = Saver({"/s"});
  WaitShown();
  // The error line scrolls in along the top edge; below it the screen stays black.
  const auto end = Clock::now() + 30s;
  int lit = 0;
  while (lit == 0 && Clock::now() < end) {
    for (int px = 0; px < kScreenW && lit == 0; px += 2)
      for (int py = 0; py < 14; ++py) lit += x.ScreenPixel(px, py) != 0;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_GT(lit, 0) << "no error line";
  EXPECT_GT(x.BlackShare(), 0.99);
  // The movie was extracted before the version was checked, and stays for the retry.
  EXPECT_EQ(watch.Events(), std::vector<std::string>{"+m1.swf"});
  EXPECT_EQ(WaitFor(saver, 0ms), -1);
  EndWithKey(saver);
}

TEST_F(MoviesOnX, InteractiveHotKeyKeepsTheSaverUntilTheTimeOut) {
  constexpr int kTimeout = 4;
  MakeMovies({MovieSpec{20, "", 1, 'I', "play"}});
  X x;
  const pid_t saver = Saver({"/s"});
  ASSERT_EQ(WaitForColour(x, {kColours[0]}), kColours[0]);
  const ServerTimeout timeout(x, kTimeout);
  const auto pressed = Clock::now();
  Xdo({"key", "i"});
  // Keys, buttons and movements reach the movie instead of ending the saver.
  Xdo({"key", "a"});
  Xdo({"click", "1"});
  Xdo({"mousemove", "400", "300"});
  EXPECT_EQ(WaitFor(saver, 500ms), -1) << "input ended the interactive period";
  EXPECT_EQ(x.ScreenPixel(kScreenW / 2, kScreenH / 2), kColours[0]);
  // Once the time-out has passed, a key ends the saver again.
  const auto end = Clock::now() + 60s;
  int status = -1;
  while (status == -1 && Clock::now() < end) {
    Xdo({"key", "b"});
    status = WaitFor(saver, 250ms);
  }
  EXPECT_EQ(status, 0);
  EXPECT_GE(Clock::now() - pressed, std::chrono::seconds(kTimeout));
  EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(MoviesOnX, LaunchHotKeyStartsTheTargetAndWaitsBehindTheCloseDialog) {
  const std::string program = dir + "/launched.sh";
  const std::string mark = dir + "/launched.txt";
  std::ofstream(program) << "#!/bin/sh\necho started > '" << mark << "'\n";
  ::chmod(program.c_str(), 0755);
  MakeMovies({MovieSpec{20, "", 2, 'L', program}});
  X x;
  const pid_t saver = Saver({"/s"});
  ASSERT_EQ(WaitForColour(x, {kColours[0]}), kColours[0]);
  Xdo({"key", "l"});

  // The program runs; the launch is recorded beside the saver.
  const auto end = Clock::now() + 20s;
  while (!fs::exists(mark) && Clock::now() < end) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(fs::exists(mark)) << "the program did not run";
  std::stringstream ini;
  ini << std::ifstream(dir + "/Waves.ini").rdbuf();
  EXPECT_EQ(ini.str(), "[ShellExecute]\nCommand=" + program + "\n");

  // The saver hides behind its dialog, captioned with the saver's title, and
  // input no longer ends it.
  WaitShown("--name", "^Waves$");
  EXPECT_NE(x.ScreenPixel(2, kScreenH - 2), kColours[0]);
  Xdo({"mousemove", "20", "20"});
  Xdo({"key", "a"});
  EXPECT_EQ(WaitFor(saver, 500ms), -1);

  // OK asks first; No keeps the dialog and the saver.
  Press("^Waves$", "Return");
  Press("^Close Screensaver$", "n");
  EXPECT_TRUE(WaitGone("^Close Screensaver$"));
  EXPECT_EQ(WaitFor(saver, 500ms), -1);
  // Yes closes it, and with it the movie file.
  Press("^Waves$", "Return");
  Press("^Close Screensaver$", "y");
  EXPECT_EQ(WaitFor(saver, 20s), 0);
  EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(MoviesOnX, FirstPointerMovementEndsTheSaver) {
  // The window appears under a resting pointer: the first movement counts.
  MakeMovies({MovieSpec{20, "", 0, 0, ""}});
  X x;
  const pid_t saver = Saver({"/s"});
  ASSERT_EQ(WaitForColour(x, {kColours[0]}), kColours[0]);
  Xdo({"mousemove", "300", "300"});
  EXPECT_EQ(WaitFor(saver, 10s), 0);
  EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(MoviesOnX, AWindowAppearingOverTheSaverTakesNoInput) {
  // Nothing keeps other windows below the saver here (there is no window
  // manager), so the saver holds the keyboard and the pointer itself.
  MakeMovies({MovieSpec{20, "", 0, 0, ""}});
  for (const std::vector<std::string>& input :
       {std::vector<std::string>{"mousemove", "300", "300"}, {"key", "a"}, {"click", "1"}}) {
    Xdo({"mousemove", "100", "100"});
    X x;
    const pid_t saver = Saver({"/s"});
    ASSERT_EQ(WaitForColour(x, {kColours[0]}), kColours[0]);
    const xcb_window_t other = xcb_generate_id(x.c);
    const std::uint32_t white = x.screen->white_pixel;
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, other, x.screen->root, 0, 0, kScreenW, kScreenH,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen->root_visual, XCB_CW_BACK_PIXEL,
                      &white);
    xcb_map_window(x.c, other);
    xcb_flush(x.c);
    const auto end = Clock::now() + 20s;
    while (x.Share(0xFFFFFF) < 0.99 && Clock::now() < end) std::this_thread::sleep_for(20ms);
    ASSERT_GT(x.Share(0xFFFFFF), 0.99) << "the other window is not on top";
    Xdo(input);
    EXPECT_EQ(WaitFor(saver, 10s), 0) << input[0];
    xcb_destroy_window(x.c, other);
    xcb_flush(x.c);
  }
}
