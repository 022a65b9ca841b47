// Full-screen runs of the swfsaver executable whose movies look at what the
// saver hands them: the movie's scripts paint the values they see into a row
// of boxes (ValueStripMovie.h), and the test reads them off the screen of a
// real X server. Covers the variables every movie gets from the stored
// settings and the date, and the keys and clicks of interactive play.
#include <QDate>
#include <filesystem>

#include "ValueStripMovie.h"
#include "XvfbFixture.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using Strip = std::vector<std::string>;

const std::vector<std::string> kSaverVariables = {
    "SS_Year", "SS_Month", "SS_Day", "SS_RunCount", "SS_Sound", "SS_Sound3", "SS_Music",
    "SS_Interactive"};

class ScriptMoviesOnX : public OnX {
 protected:
  void SetUp() override {
    OnX::SetUp();
    if (IsSkipped()) return;
    work = dir + "/work";
    fs::create_directories(work);
  }

  // A fresh package holding one movie with `hotKeyAction` on `hotKey`, and
  // the work folder as the installation folder.
  void MakeMovie(const std::vector<std::uint8_t>& data, std::uint8_t hotKeyAction = 0,
                 std::int32_t hotKey = 0) {
    fs::remove(package);
    MakePackage([&](cPakFile_Saver& pak) {
      pak.SaverInfo().SetMinFlashVersion(5);
      pak.SaverInfo().Save();
      cPakMovie movie(pak, 1, cPakMovie::Mode::Build);
      movie.StoreText(pak::kMovieFileNameRef, "m1.swf");
      movie.SetDataId(
          pak.Put(kTagMovieData, PakNewId, data.data(), static_cast<std::uint32_t>(data.size())));
      movie.SetKeyAction(hotKeyAction);
      // A hot key whose target cannot be resolved is dropped on loading,
      // interactive play included.
      if (hotKeyAction) movie.StoreText(pak::kMovieTargetRef, "play");
      movie.SetKeyCode(hotKey);
      movie.Save(1);
    });
    cRegistry key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "Software\\Acme\\Waves"));
    key.WriteText("ProgramDir", work.c_str());
  }

  // The strip as now on the screen (empty while no movie painted all of it).
  Strip Read(X& x, std::size_t boxes) {
    Strip s = valuestrip::ReadStrip(x.c, x.screen->root, kScreenW, kScreenH / 2,
                                    static_cast<int>(boxes));
    return valuestrip::Painted(s) ? s : Strip{};
  }

  // Polls the screen until the strip satisfies `done`; returns the last
  // strip read, so a failure shows what the movie saw instead.
  template <typename Done>
  Strip WaitUntil(X& x, std::size_t boxes, Done done, std::chrono::milliseconds limit = 20s) {
    const auto end = Clock::now() + limit;
    Strip last;
    do {
      // Unpainted strips too, so that a failure shows what was there.
      Strip s = valuestrip::ReadStrip(x.c, x.screen->root, kScreenW, kScreenH / 2,
                                      static_cast<int>(boxes));
      if (!s.empty()) last = s;
      if (valuestrip::Painted(last) && done(last)) break;
      std::this_thread::sleep_for(20ms);
    } while (Clock::now() < end);
    return last;
  }
  Strip WaitForStrip(X& x, const Strip& wanted) {
    return WaitUntil(x, wanted.size(), [&](const Strip& s) { return s == wanted; });
  }

  // Each distinct strip the screen showed, in order, until `count` were
  // seen or `limit` passed.
  std::vector<Strip> Watch(X& x, std::size_t boxes, std::size_t count,
                           std::chrono::milliseconds limit) {
    std::vector<Strip> seen;
    const auto end = Clock::now() + limit;
    while (seen.size() < count && Clock::now() < end) {
      Strip s = Read(x, boxes);
      if (!s.empty() && (seen.empty() || seen.back() != s)) seen.push_back(s);
      std::this_thread::sleep_for(10ms);
    }
    return seen;
  }

  std::string work;
};

}  // namespace

TEST_F(ScriptMoviesOnX, TheMovieSeesTheStoredSettingsAndTheDateFromItsFirstFrame) {
  // The movie shows its variables from the first frame on and asks for the
  // next movie (itself again) once, after two seconds of its first start.
  valuestrip::StripSpec spec;
  spec.names = kSaverVariables;
  spec.frames = 40;
  spec.lastFrame =
      "Push \"SS_RunCount\"\nGetVariable\nPush \"0\"\nStrictEquals\nNot\nIf again\n"
      "GetURL \"FSCommand:quit\" \"\"\nagain:\n";
  MakeMovie(valuestrip::StripMovie(spec));

  struct Case {
    int sound, sound3, music;
    // What the two starts show for SS_Sound, SS_Sound3, SS_Music: once
    // becomes never after the first start.
    Strip first, second;
  };
  const Case cases[] = {
      {1, 1, 0, {"0", "1", "2"}, {"0", "2", "2"}},
      {0, 0, 1, {"2", "0", "0"}, {"2", "0", "0"}},
      {0, 2, 0, {"2", "2", "2"}, {"2", "2", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Sound " + std::to_string(c.sound) + ", Sound3 " + std::to_string(c.sound3) +
                 ", Music " + std::to_string(c.music));
    WriteUserNumber("Sound", c.sound);
    WriteUserNumber("Sound3", c.sound3);
    WriteUserNumber("Music", c.music);
    Xdo({"mousemove", "100", "100"});
    const QDate today = QDate::currentDate();
    auto expected = [&](const char* runCount, const Strip& settings) {
      return Strip{std::to_string(today.year()), std::to_string(today.month()),
                   std::to_string(today.day()), runCount, settings[0], settings[1], settings[2],
                   "0"};
    };
    X x;
    const pid_t saver = Saver({"/s"});
    const std::vector<Strip> seen = Watch(x, kSaverVariables.size(), 2, 30s);
    // The very first picture already shows the values: they were there
    // before the first frame's script ran.
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    EXPECT_EQ(seen[0], expected("0", c.first));
    EXPECT_EQ(seen[1], expected("1", c.second));
    // The stored choice of "once" is only spent in memory.
    EXPECT_EQ(UserNumber("Sound3"), c.sound3);
    Xdo({"key", "space"});
    EXPECT_EQ(WaitFor(saver, 20s), 0);
  }
}

TEST_F(ScriptMoviesOnX, InteractivePlayHandsKeysAndClicksToTheMovie) {
  // Boxes: the last key code a Key listener heard (not named "key": below
  // version 7 that name would hide the Key object), how many key presses
  // and mouse presses listeners heard, SS_Interactive.
  valuestrip::StripSpec spec;
  spec.names = {"code", "keys", "clicks", "SS_Interactive"};
  spec.firstFrame = R"(
    Push "kl"
    GetVariable
    Push undefined
    StrictEquals
    Not
    If ready
    Push "code", 0
    SetVariable
    Push "keys", 0
    SetVariable
    Push "clicks", 0
    SetVariable
    Push "kl", 0, "Object"
    NewObject
    SetVariable
    Push "kl"
    GetVariable
    Push "onKeyDown"
    DefineFunction - {
      Push "_root"
      GetVariable
      Push "code", 0, "Key"
      GetVariable
      Push "getCode"
      CallMethod
      SetMember
      Push "_root"
      GetVariable
      Push "keys", "_root"
      GetVariable
      Push "keys"
      GetMember
      Increment
      SetMember
    }
    SetMember
    Push "kl"
    GetVariable
    Push 1, "Key"
    GetVariable
    Push "addListener"
    CallMethod
    Pop
    Push "ml", 0, "Object"
    NewObject
    SetVariable
    Push "ml"
    GetVariable
    Push "onMouseDown"
    DefineFunction - {
      Push "_root"
      GetVariable
      Push "clicks", "_root"
      GetVariable
      Push "clicks"
      GetMember
      Increment
      SetMember
    }
    SetMember
    Push "ml"
    GetVariable
    Push 1, "Mouse"
    GetVariable
    Push "addListener"
    CallMethod
    Pop
    ready:
  )";
  MakeMovie(valuestrip::StripMovie(spec), 1, 'I');

  X x;
  const pid_t saver = Saver({"/s"});
  // Before the hot key the movie hears nothing (the saver's own start-up
  // click comes before its first frame).
  ASSERT_EQ(WaitForStrip(x, {"#0", "#0", "#0", "0"}), (Strip{"#0", "#0", "#0", "0"}));
  constexpr int kTimeout = 5;
  const ServerTimeout timeout(x, kTimeout);
  const auto pressed = Clock::now();
  // The hot key itself reaches the movie, as its character.
  Xdo({"key", "i"});
  EXPECT_EQ(WaitForStrip(x, {"#73", "#1", "#0", "1"}), (Strip{"#73", "#1", "#0", "1"}));
  Xdo({"key", "a"});
  EXPECT_EQ(WaitForStrip(x, {"#65", "#2", "#0", "1"}), (Strip{"#65", "#2", "#0", "1"}));
  Xdo({"mousemove", "320", "200"});
  Xdo({"click", "1"});
  EXPECT_EQ(WaitForStrip(x, {"#65", "#2", "#1", "1"}), (Strip{"#65", "#2", "#1", "1"}));
  EXPECT_EQ(WaitFor(saver, 0ms), -1) << "input ended the interactive period";

  // At the time-out the movie is told that the period is over, and input
  // ends the saver again.
  EXPECT_EQ(WaitUntil(x, 4, [](const Strip& s) { return s[3] == "0"; }, 30s).at(3), "0");
  EXPECT_GE(Clock::now() - pressed, std::chrono::seconds(kTimeout));
  Xdo({"key", "b"});
  EXPECT_EQ(WaitFor(saver, 20s), 0);
  EXPECT_TRUE(fs::is_empty(work));
}
