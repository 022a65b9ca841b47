/*
 * Exercises the full-screen host window against the FakeFlash player. It covers loading and
 * switching movies on the player's quit command, the variables handed to each movie, and errors
 * for a missing or too old player with their retry once the error line has run. It also covers hot
 * keys that start interactive play or launch a target, and the preview picture. Tests drive the
 * host by calling its timer and message handlers directly. processEvents is needed only where
 * deferred deletion must happen before a check.
 */
#include <fstream>
#include <sstream>
#include <QDate>
#include <QDialog>
#include <QLabel>

#include "HostFixture.h"
#include "moviehost/PlayerDownload.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ScreenSaverState.h"
#include "settings/cSaverSettings.h"

using namespace win;
using MovieHost = HostFixture;

TEST_F(MovieHost, FirstMoviePlaysWithItsVariables) {
  MakeMovies(2);
  // The stored settings are recoded for the movie, where 0 means on and 2 means off: Sound 1 gives
  // SS_Sound 0 and Music 0 gives SS_Music 2.
  WriteUserNumber("Sound", 1);
  WriteUserNumber("Music", 0);
  WriteUserNumber("Sound3", 1);
  StartHost();
  FakeFlash* flash = FakeFlash::last;
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->loaded, std::vector<std::string>{work + "/m1.swf"});
  EXPECT_TRUE(std::filesystem::exists(work + "/m1.swf"));
  // After loading, exactly one left-button-down message reaches the player, and the player stays
  // disabled because play is not interactive.
  EXPECT_EQ(flash->messages, std::vector<UINT>{WM_LBUTTONDOWN});
  EXPECT_FALSE(flash->enabled);
  EXPECT_TRUE(flash->playing);
  const QDate today = QDate::currentDate();
  EXPECT_EQ(flash->Var("SS_Year"), std::to_string(today.year()));
  EXPECT_EQ(flash->Var("SS_Month"), std::to_string(today.month()));
  EXPECT_EQ(flash->Var("SS_RunCount"), "0");
  EXPECT_EQ(flash->Var("SS_Sound"), "0");
  EXPECT_EQ(flash->Var("SS_Music"), "2");
  EXPECT_EQ(flash->Var("SS_Sound3"), "1");
  EXPECT_EQ(flash->Var("SS_Interactive"), "0");
  // Eight variables in all, first SS_Year and last SS_Interactive; SS_Day is among them but is not
  // checked by value here.
  ASSERT_EQ(flash->variables.size(), 8u);
  EXPECT_EQ(flash->variables.front().first, "SS_Year");
  EXPECT_EQ(flash->variables.back().first, "SS_Interactive");

  // The next movie: the old file goes, the count goes up, "once" became "never".
  flash->variables.clear();
  // The argument text plays no part; only the command name decides.
  host->FlashMovieFSCommand("Quit", "whatever");
  // Loading the next movie deletes the previous movie's extracted file.
  EXPECT_FALSE(std::filesystem::exists(work + "/m1.swf"));
  EXPECT_TRUE(std::filesystem::exists(work + "/m2.swf"));
  EXPECT_EQ(flash->Var("SS_RunCount"), "1");
  EXPECT_EQ(flash->Var("SS_Sound3"), "2");
  EXPECT_EQ(FakeFlash::created, 1);  // the control is kept
}

TEST_F(MovieHost, OnlyQuitAdvancesAndNotWhileClosing) {
  MakeMovies(3);
  StartHost();
  host->FlashMovieFSCommand("fullscreen", "true");
  host->FlashMovieFSCommand("quits", "");
  // RunCount is 1 for the first movie; neither "fullscreen" nor "quits" advanced it, and "QUIT"
  // below shows the name is matched without regard to case.
  EXPECT_EQ(host->RunCount(), 1u);
  host->FlashMovieFSCommand("QUIT", "");
  EXPECT_EQ(host->RunCount(), 2u);
  host->close();
  // Closing destroys the player and the movie, and the work folder is left empty.
  EXPECT_EQ(FakeFlash::destroyed, 1);
  EXPECT_EQ(host->Movie(), nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(work));  // the movie file went with it
  // Once the host is closed a quit command does nothing, so the count stays at 2.
  host->FlashMovieFSCommand("quit", "");
  EXPECT_EQ(host->RunCount(), 2u);
}

TEST_F(MovieHost, FailureDuringTheMoviesOwnCommandOutlivesTheCall) {
  MakeMovies(2);
  StartHost();
  FakeFlash* flash = FakeFlash::last;
  ASSERT_NE(flash, nullptr);
  // Loading m2.swf will throw, so the quit below runs into a load error.
  flash->refuse = "m2.swf";
  // The player is still on the stack while its command is handled: it may
  // not be destroyed under its own feet.
  host->FlashMovieFSCommand("quit", "");
  // The host drops its player pointer at once, but the object is destroyed only when queued events
  // run.
  EXPECT_EQ(host->Flash(), nullptr);
  EXPECT_EQ(FakeFlash::destroyed, 0);
  // rfind(…, 0) == 0 is a starts-with check; the full text follows on failure.
  EXPECT_EQ(host->ErrorText().rfind("Waves: The movie cannot be loaded. This screensaver", 0), 0u)
      << host->ErrorText();
  QCoreApplication::processEvents();
  EXPECT_EQ(FakeFlash::destroyed, 1);
}

TEST_F(MovieHost, MissingPlayerShowsTheErrorAndRetries) {
  MakeMovies(1);
  // With no factory installed, the host cannot create a player and reports it as not available.
  SetFlashControlFactory({});
  StartHost();
  EXPECT_TRUE(host->ErrorShowing());
  EXPECT_EQ(host->ErrorText(),
            "Waves: The movie player is not available. This screensaver requires Macromedia(tm) "
            "Flash Player version 5 or better. Download the Flash Player from " +
                std::string(kDefaultPlayerDownload) + ".");
  // The main timer stays stopped while the error line is showing.
  EXPECT_FALSE(host->TimerMain()->isActive());
  // One pass of the line later the same movie is tried again, 50 ms on.
  ErrorScrollX = kErrorScrollUnused;
  // Ticks the error timer by hand, at most 5000 times, stopping as soon as the error is no longer
  // shown.
  for (int i = 0; i < 5000 && host->ErrorShowing(); ++i) host->ErrorTimerTimer();
  EXPECT_FALSE(host->ErrorShowing());
  EXPECT_TRUE(host->TimerMain()->isActive());
  EXPECT_EQ(host->TimerMain()->interval(), 50);
  host->Timer_MainTimer();
  EXPECT_TRUE(host->ErrorShowing());
  // The retry stays on movie 1 rather than moving on to another.
  EXPECT_EQ(host->MovieId(), 1);
}

TEST_F(MovieHost, PlayerVersionCheck) {
  struct Case {
    std::uint32_t version;
    bool accepted;
  } cases[] = {{5u << 16, true}, {(6u << 16) | 0xFFFF, true}, {(4u << 16) | 0xFFFF, false}};
  for (const Case& c : cases) {
    MakeMovies(1);
    FakeFlash::version = c.version;
    // The fixture's SetUp runs once for the whole loop, so each case resets the counters itself.
    FakeFlash::created = FakeFlash::destroyed = 0;
    StartHost();
    EXPECT_EQ(host->Flash() != nullptr, c.accepted);
    EXPECT_EQ(host->ErrorShowing(), !c.accepted);
    if (!c.accepted) {
      // A refused player is destroyed at once.
      EXPECT_EQ(FakeFlash::destroyed, 1);
      EXPECT_NE(host->ErrorText().find("version 5 or better."), std::string::npos);
      EXPECT_NE(host->ErrorText().find(". Version detected=4. "), std::string::npos);
      // After one pass of the line a new control is made and checked again.
      ErrorScrollX = kErrorScrollUnused;
      for (int i = 0; i < 5000 && host->ErrorShowing(); ++i) host->ErrorTimerTimer();
      ASSERT_TRUE(host->TimerMain()->isActive());
      host->Timer_MainTimer();
      // The retry makes a second player, checks it and destroys it again, so both counts reach 2.
      EXPECT_EQ(FakeFlash::created, 2);
      EXPECT_EQ(FakeFlash::destroyed, 2);
      EXPECT_TRUE(host->ErrorShowing());
      EXPECT_TRUE(std::filesystem::exists(work + "/m1.swf"));  // extracted afresh for the try
    }
    host.reset();
    // AppMan is deleted and nulled so that the next case's MakeMovies starts the app manager
    // afresh.
    delete AppMan;
    AppMan = nullptr;
  }
}

TEST_F(MovieHost, DownloadAddressIsAMachineSettingWithABuiltInDefault) {
  struct Case {
    const char* stored;  // null: no value
    std::string shown;
  } cases[] = {{nullptr, kDefaultPlayerDownload},
               {"", kDefaultPlayerDownload},
               {"https://intranet.example/player", "https://intranet.example/player"}};
  for (const Case& c : cases) {
    MakeMovies(1);
    // Written after MakeMovies, which has already created this key for ProgramDir; an empty stored
    // text still falls back to the default address.
    if (c.stored) {
      cRegistry key;
      ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "Software\\Acme\\Waves"));
      ASSERT_TRUE(key.WriteText("PlayerDownload", c.stored));
    }
    // Version 4 forces the version error, whose text carries the download address.
    FakeFlash::version = 4u << 16;
    StartHost();
    EXPECT_EQ(host->ErrorText(),
              "Waves: This screensaver requires Macromedia(tm) Flash Player version 5 or better. "
              "Download the Flash Player from " +
                  c.shown + ". Version detected=4. ");
    host.reset();
    delete AppMan;
    AppMan = nullptr;
  }
}

TEST_F(MovieHost, NoMoviesIsACorruptFile) {
  // A package with no movies at all.
  MakeMovies(0);
  StartHost();
  EXPECT_EQ(host->MovieCount(), 0);
  // The retry then fails on the missing movie 1, shown the same way.
  EXPECT_TRUE(host->ErrorShowing());
  EXPECT_NE(host->ErrorText().find("Flash Player version 5"), std::string::npos);
  host.reset();
  // A host that has only been constructed, without show or a timer tick, already reports the
  // package as corrupt.
  host = std::make_unique<TForm_Saver_Main>();
  EXPECT_EQ(host->ErrorText(),
            "Waves: Error loading screensaver: file is corrupt. Please reinstall.");
}

TEST_F(MovieHost, HotKeyStartsInteractivePlay) {
  // Movie 1 gets an interactive hot key on 'I' with a target text.
  MakeMovies(1, {{1, MovieSpec{cPakMovie::kKeyInteractive, 'I', "play"}}});
  StartHost();
  FakeFlash* flash = FakeFlash::last;
  ASSERT_NE(flash, nullptr);

  ASSERT_TRUE(host->Perform(WM_KEYDOWN, 'I'));  // (a hot key needs a target text to count)
  EXPECT_TRUE(host->Interactive());
  EXPECT_EQ(flash->Var("SS_Interactive"), "1");
  EXPECT_TRUE(flash->enabled);
  // Interactive play enables the player and forwards the key to it as a character message.
  EXPECT_EQ(flash->messages.back(), WM_CHAR);
  EXPECT_TRUE(host->TimerRestart()->isActive());
  // The restart timer runs for the system screen-save timeout in milliseconds, using 60 s when
  // none is reported, which gives 60000.
  const int expected = GetScreenSaveTimeout().value_or(60) * 1000;
  EXPECT_EQ(host->TimerRestart()->interval(), expected);

  // Input no longer ends the saver.
  EXPECT_FALSE(host->Perform(WM_KEYDOWN, 'X'));
  EXPECT_FALSE(host->Perform(WM_LBUTTONDOWN));
  EXPECT_TRUE(host->isVisible());

  // Firing the restart timer by hand ends interactive play: the movie is rewound and played again
  // with SS_Interactive back at 0.
  host->Timer_RestartTimer();
  EXPECT_FALSE(host->Interactive());
  EXPECT_EQ(flash->Var("SS_Interactive"), "0");
  EXPECT_FALSE(flash->enabled);
  EXPECT_EQ(flash->rewinds, 1);
  EXPECT_TRUE(flash->playing);
  // Outside interactive play a key ends the saver again and the window hides.
  EXPECT_FALSE(host->Perform(WM_KEYDOWN, 'X'));
  EXPECT_FALSE(host->isVisible());
}

TEST_F(MovieHost, HotKeyEndsTheSaverWithAltOrWhileTheErrorShows) {
  MakeMovies(1, {{1, MovieSpec{cPakMovie::kKeyInteractive, 'I', "play"}}});
  StartHost();
  // The same hot key with Alt held ends the saver instead of starting interactive play.
  host->Perform(WM_SYSKEYDOWN, 'I');
  EXPECT_FALSE(host->isVisible());
  host.reset();

  StartHost();
  // While an error is showing, the hot key also ends the saver.
  host->ShowError("Something.");
  host->Perform(WM_KEYDOWN, 'I');
  EXPECT_FALSE(host->Interactive());
  EXPECT_FALSE(host->isVisible());
}

TEST_F(MovieHost, PermanentInteractivePlay) {
  MakeMovies(1);
  host = std::make_unique<TForm_Saver_Main>();
  // Set before show, so interactive play holds from the first movie and no restart timer is
  // involved.
  host->SetInteractive();
  host->show();
  host->Timer_MainTimer();
  ASSERT_NE(FakeFlash::last, nullptr);
  EXPECT_EQ(FakeFlash::last->Var("SS_Interactive"), "1");
  EXPECT_TRUE(FakeFlash::last->enabled);
  // Input is passed on rather than ending the saver; the window stays visible.
  EXPECT_FALSE(host->Perform(WM_MOUSEMOVE));
  EXPECT_FALSE(host->Perform(WM_RBUTTONDOWN));
  EXPECT_FALSE(host->Perform(WM_SYSCOMMAND, SC_CLOSE));  // the system menu's Close works
  EXPECT_TRUE(host->isVisible());
}

TEST_F(MovieHost, LaunchWithoutRunningMarkEndsTheSaver) {
  const std::string target = dir + "/no-such-document.xyz";
  MakeMovies(1, {{1, MovieSpec{cPakMovie::kKeyOpenTarget, 'W', target.c_str()}}});
  // With the running mark off, the launch is recorded in the ini file in the test folder and the
  // saver ends.
  SetScreenSaverRunning(false);
  StartHost();
  host->Perform(WM_KEYDOWN, 'W');
  EXPECT_FALSE(host->isVisible());
  std::ifstream ini(dir + "/Waves.ini");
  std::stringstream ss;
  ss << ini.rdbuf();
  // Starts-with check on the ini file's content.
  EXPECT_EQ(ss.str().rfind("[ShellExecute]\nCommand=" + target + "\n", 0), 0u) << ss.str();
}

TEST_F(MovieHost, LaunchWhileRunningHidesBehindTheCloseDialog) {
  MakeMovies(1, {{1, MovieSpec{cPakMovie::kKeyOpenTarget, 'W', "/bin/true"}}});
  ASSERT_TRUE(SetScreenSaverRunning(true));
  StartHost();
  host->Perform(WM_KEYDOWN, 'W');
  // Launching clears the running mark, and the host hides behind the close dialog with its input
  // suspended and its player released.
  EXPECT_EQ(GetScreenSaverRunning(), std::optional<bool>(false));
  ASSERT_NE(host->CloseDialog(), nullptr);
  EXPECT_TRUE(host->CloseDialog()->isVisible());
  EXPECT_EQ(host->CloseDialog()->windowTitle(), "Waves");
  // The dialog's form carries its text.
  const auto labels = host->CloseDialog()->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_TRUE(labels[0]->text().startsWith(
      "You have accessed a web site or another program from your screensaver. "))
      << labels[0]->text().toStdString();
  EXPECT_TRUE(labels[0]->text().endsWith("cannot run again until you have closed this window."));
  EXPECT_FALSE(host->isVisible());
  EXPECT_TRUE(host->InputSuspended());
  EXPECT_EQ(host->Flash(), nullptr);

  // "No" keeps the dialog; "Yes" closes the saver.
  std::vector<std::string> asked;
  int answer = IDNO;
  // Both reject and accept ask the same question; only the answer decides whether the saver
  // closes.
  SetMessageBoxResponder([&](const std::string& caption, const std::string& text, UINT flags) {
    asked.push_back(caption);
    EXPECT_EQ(text,
              "Closing this window will close any windows opened by the screensaver. Are you "
              "sure you want to proceed?");
    EXPECT_EQ(flags, MB_YESNO | MB_ICONINFORMATION);
    return answer;
  });
  host->CloseDialog()->reject();
  // "No" leaves the dialog open.
  EXPECT_TRUE(host->CloseDialog()->isVisible());
  answer = IDYES;
  host->CloseDialog()->accept();
  QCoreApplication::processEvents();
  // Deferred deletions are flushed so the host has released its movie before it is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(asked, (std::vector<std::string>{"Close Screensaver", "Close Screensaver"}));
  EXPECT_TRUE(host->Closing());
  EXPECT_EQ(host->Movie(), nullptr);
  SetMessageBoxResponder({});
}

TEST_F(MovieHost, PreviewLoadsThePictureAndWaitsASecond) {
  const auto picture = SolidBitmapFile(40, 30, 0, 200, 0);
  MakePackage([&](cPakFile_Saver& pak) {
    pak.SaverInfo().SetPreviewImageId(PutImage(pak, picture));
    pak.SaverInfo().Save();
  });
  StartAppMan();
  // Set after StartAppMan and before the host is built, since the constructor already sets the
  // one-second timer and loads the picture.
  gRunMode = rmPreview;
  host = std::make_unique<TForm_Saver_Main>();
  EXPECT_EQ(host->TimerMain()->interval(), 1000);
  EXPECT_TRUE(host->PreviewImage().HasPixels());
  host->resize(100, 80);
  host->show();
  const QImage shot = host->grab().toImage();
  // The 40 by 30 picture covers (20,15) but not (70,60), so it is not stretched over the 100 by 80
  // window.
  EXPECT_EQ(QColor(shot.pixel(20, 15)), QColor(0, 200, 0));
  EXPECT_EQ(QColor(shot.pixel(70, 60)), QColor(Qt::black));
  host->Timer_MainTimer();  // plays the chime where there is sound; never fails
  EXPECT_FALSE(host->TimerMain()->isActive());
  // Preview makes no player at all.
  EXPECT_EQ(FakeFlash::created, 0);
}
