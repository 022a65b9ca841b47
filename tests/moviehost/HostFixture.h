#pragma once
// A saver package with movies, a movie player stand-in that records what the
// host asks of it, and the host window in the full-screen run.
#include <QTimer>
#include <map>
#include <stdexcept>

#include "OffscreenApp.h"
#include "SaverFixture.h"
#include "moviehost/TForm_Saver_Main.h"
#include "package/cPakMovie.h"
#include "platform/ui/WindowSystem.h"

struct FakeFlash : cFlashControl {
  // Newest live player; the destructor clears it only when that same player goes, so it is left
  // null rather than pointing at a destroyed one.
  static inline FakeFlash* last = nullptr;
  static inline int created = 0;
  static inline int destroyed = 0;
  // Read by FlashVersion; the major version sits in the upper 16 bits, so 5u << 16 reports version
  // 5 and (4u << 16) | 0xFFFF reports 4.
  static inline std::uint32_t version = 5u << 16;

  FakeFlash() {
    last = this;
    ++created;
  }
  ~FakeFlash() override {
    ++destroyed;
    if (last == this) last = nullptr;
  }
  std::uint32_t FlashVersion() override { return version; }
  void SetParent(QWidget*) override {}
  void SetBounds(int, int, int, int) override {}
  void LoadMovie(int, const std::string& path) override {
    // Throws for any path that contains refuse, so a test can make one chosen movie fail to load;
    // an empty refuse accepts every path.
    if (!refuse.empty() && path.find(refuse) != std::string::npos)
      throw std::runtime_error("The movie cannot be loaded");
    loaded.push_back(path);
  }
  std::string refuse;  // LoadMovie fails for paths holding this
  void SetVariable(const std::string& name, const std::string& value) override {
    variables.emplace_back(name, value);
  }
  void Play() override { playing = true; }
  void Stop() override { playing = false; }
  void Rewind() override { ++rewinds; }
  bool IsPlaying() override { return playing; }
  void SetEnabled(bool on) override { enabled = on; }
  void SetFocus() override {}
  void SendMessage(win::TMessage& m) override { messages.push_back(m.Msg); }

  // The loop does not stop at the first match, so the latest value set for name wins; "(unset)" is
  // returned when none was set.
  std::string Var(const std::string& name) const {
    std::string v = "(unset)";
    for (const auto& [n, value] : variables)
      if (n == name) v = value;
    return v;
  }

  std::vector<std::string> loaded;
  std::vector<std::pair<std::string, std::string>> variables;
  std::vector<win::UINT> messages;
  bool playing = false;
  bool enabled = false;
  int rewinds = 0;
};

struct MovieSpec {
  std::uint8_t keyAction = 0;
  std::int32_t keyCode = 0;
  const char* target = nullptr;
};

class HostFixture : public SaverFixture {
 protected:
  void SetUp() override {
    OffscreenApp();
    SaverFixture::SetUp();
    gRunMode = rmSaver;
    gModeWindow = 0;
    // These statics outlive each test, so they are reset here before the host makes a player.
    FakeFlash::created = FakeFlash::destroyed = 0;
    FakeFlash::version = 5u << 16;
    SetFlashControlFactory([](QWidget*) { return std::make_unique<FakeFlash>(); });
    // Cursor queries return a fixed point, so the tests do not depend on where the real pointer
    // is.
    win::SetCursorPosSource([] { return win::POINT{10, 10}; });
    work = dir + "/work";
    std::filesystem::create_directories(work);
  }
  void TearDown() override {
    // The host goes first, so its player is destroyed while the factory is still installed.
    host.reset();
    SetFlashControlFactory({});
    win::SetCursorPosSource({});
    SaverFixture::TearDown();
  }

  // Writes movies 1..count, each named m<id>.swf with a short data record; specs adds key action,
  // key code and target for chosen ids. ProgramDir is set to work, which is where the tests find
  // the movies extracted.
  void MakeMovies(int count, const std::map<int, MovieSpec>& specs = {}) {
    MakePackage([&](cPakFile_Saver& pak) {
      for (int id = 1; id <= count; ++id) {
        const std::string data = "FWS movie " + std::to_string(id);
        cPakMovie movie(pak, id, cPakMovie::Mode::Build);
        movie.StoreText(pak::kMovieFileNameRef, "m" + std::to_string(id) + ".swf");
        movie.SetDataId(pak.Put(kTagMovieData, PakNewId, data.data(),
                                static_cast<std::uint32_t>(data.size())));
        if (auto it = specs.find(id); it != specs.end()) {
          movie.SetKeyAction(it->second.keyAction);
          movie.SetKeyCode(it->second.keyCode);
          if (it->second.target) movie.StoreText(pak::kMovieTargetRef, it->second.target);
        }
        movie.Save(id);
      }
    });
    cRegistry key;
    // On failure ASSERT_TRUE returns from MakeMovies before the app manager is started.
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "Software\\Acme\\Waves"));
    key.WriteText("ProgramDir", work.c_str());
    key.Close();
    StartAppMan();
  }

  // The host as start-up makes it; its first timer tick plays movie 1.
  void StartHost() {
    host = std::make_unique<TForm_Saver_Main>();
    host->show();
    // Called directly, so the test needs no running event loop for the first movie to load.
    host->Timer_MainTimer();
  }

  std::string work;
  std::unique_ptr<TForm_Saver_Main> host;
};
