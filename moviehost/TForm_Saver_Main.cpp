/*
 * Drives the saver window. In the full-screen run it picks movies from a shuffled playlist,
 * extracts each one to the work folder, creates the player control on first use and hands it the
 * start variables. In the preview it draws the package's picture and plays a chime. Timer_Main
 * fires once per start, and again after an error has scrolled by. Timer_Restart ends an
 * interactive spell by returning the movie to saver mode. A movie's "quit" arrives through
 * FlashMovieFSCommand and moves on to the next movie while the control is still calling, so
 * DestroyFlash defers deleting the control in that case.
 */
#include "moviehost/TForm_Saver_Main.h"

#include <QApplication>
#include <QDate>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "images/BitmapTypes.h"
#include "images/qt/cQtDrawSurface.h"
#include "moviehost/MovieVariables.h"
#include "moviehost/PlayerDownload.h"
#include "moviehost/cCloseSaverDialog.h"
#include "package/cFile.h"
#include "package/cPakFile_Saver.h"
#include "package/cPakMovie.h"
#include "platform/sys/SystemPaths.h"
#include "platform/ui/ScreenSaverState.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Sound.h"
#include "settings/cAppMan.h"
#include "settings/cSaverSettings.h"
#include "support/ErrorCodes.h"
#include "support/Log.h"
#include "support/Paths.h"
#include "support/cError.h"

using namespace win;

namespace {

// The error line's colour (the desktop's tool-tip background).
const QColor kInfoBk(0xFF, 0xFF, 0xE1);

// Resolves the module path, keeps the file name and cuts it at the last dot: "Ocean.scr" gives
// "Ocean", and a name without a dot is kept whole.
std::string SaverNameOf(const std::string& modulePath) {
  std::string longPath;
  ResolveFileName(longPath, modulePath);
  std::string name;
  SplitPath(longPath, nullptr, &name);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

}  // namespace

TForm_Saver_Main::TForm_Saver_Main(QWidget* owner) : TForm_Saver(owner) {
  FSaverName = SaverNameOf(GetModuleFileName());
  PaintBox_Main->FontColor = kInfoBk;
  PaintBox_Main->OnPaint = [this](QPainter& p) { PaintBox_MainPaint(p); };

  // Each timeout stops Timer_Main, so it fires once, shortly after construction, to start the
  // first movie or the preview chime.
  Timer_Main = new QTimer(this);
  Timer_Main->setInterval(100);
  connect(Timer_Main, &QTimer::timeout, this, [this] { Timer_MainTimer(); });
  Timer_Main->start();
  Timer_Restart = new QTimer(this);
  // The interactive period must last the whole system time-out; a coarse
  // timer may fire up to a twentieth of its interval early.
  Timer_Restart->setTimerType(Qt::PreciseTimer);
  connect(Timer_Restart, &QTimer::timeout, this, [this] { Timer_RestartTimer(); });

  if (!AppMan || !SaverPackage) return;  // start-up shows why

  if (FMode == rmPreview) {
    // The preview waits a second before its chime.
    Timer_Main->setInterval(1000);
    try {
      SaverPackage->SaverInfo().LoadPreview(FPreviewImage);
    } catch (...) {
      // No picture: the preview stays black.
    }
  } else if (FMode == rmSaver) {
    // Movie data beyond MaxMovies entries is ignored. With no entries at all, the error is shown
    // instead of building a playlist.
    FMovieCount = static_cast<std::int32_t>(
        std::min<std::uint32_t>(SaverPackage->Count(kTagMovieData), MaxMovies));
    // Movie 1 plays first, and BuildPlaylist leaves it out whenever there are more movies.
    FMovieId = 1;
    if (FMovieCount < 1)
      StopWithError("Error loading screensaver: file is corrupt. Please reinstall.");
    else
      BuildPlaylist();
    SaverSettings.Load();
  }
}

TForm_Saver_Main::~TForm_Saver_Main() {
  // The dialog has no parent, so this window deletes it. The QPointer is null if the dialog has
  // already deleted itself.
  delete FCloseDialog.data();
  FFlash.reset();
  FMovie.reset();
}

void TForm_Saver_Main::SetStayOnTop(bool onTop) {
  // Returns early when the flag already matches, so the window is not taken down and shown again
  // for nothing.
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (wasVisible) show();  // changing the flags takes the window down
}

void TForm_Saver_Main::DestroyFlash() {
  if (!FFlash) return;
  if (inFlashCallback_) {
    // The control is still on the stack: let it finish first.
    std::shared_ptr<cFlashControl> doomed(std::move(FFlash));
    // The lambda's copy keeps the control alive until the event loop runs it, after the current
    // callback has returned. Then the last reference drops.
    QTimer::singleShot(0, this, [doomed] {});
    return;
  }
  FFlash.reset();
}

void TForm_Saver_Main::BuildPlaylist() {
  // With one movie the list is just that movie. With more, movie 1 is left out because it has
  // already played: 4 movies give {2, 3, 4}.
  if (FMovieCount <= 1) {
    FPlaylist[0] = 1;
    FPlaylistCount = 1;
    return;
  }
  FPlaylistCount = 0;
  // Ids are capped both by FMovieCount and by the array's MaxMovies slots.
  for (std::int32_t id = 2; id <= FMovieCount && FPlaylistCount < MaxMovies; ++id)
    FPlaylist[static_cast<std::size_t>(FPlaylistCount++)] = id;
}

void TForm_Saver_Main::AdvanceMovie() {
  // With a single movie, previous is -1 and the loop accepts the first pick.
  const std::int32_t previous = FMovieCount > 1 ? FMovieId : -1;
  // A refilled list starts at id 2, so movie 1 plays only at the start of the run.
  if (FPlaylistCount == 0) BuildPlaylist();
  // Without this flag the loop below would never end when every entry is the movie just played.
  const bool onlyPrevious =
      std::all_of(FPlaylist.begin(), FPlaylist.begin() + FPlaylistCount,
                  [&](std::int32_t id) { return id == previous; });
  int i = 0;
  do {
    // With 3 entries and rand() = 32770: 32770 % 32768 = 2, then 2 % 3 = 2.
    i = (std::rand() % 32768) % FPlaylistCount;
    FMovieId = FPlaylist[static_cast<std::size_t>(i)];
    // With two movies the rebuilt list holds only the one just played: it
    // plays again.
  } while (FMovieId == previous && !onlyPrevious);
  // The pick is removed by moving the last entry into its slot, so every listed movie plays once
  // before the list is rebuilt.
  FPlaylist[static_cast<std::size_t>(i)] = FPlaylist[static_cast<std::size_t>(FPlaylistCount - 1)];
  --FPlaylistCount;
  PlayCurrentMovie();
}

std::string TForm_Saver_Main::RequiresPlayerText() const {
  // The required version reads as 0 when there is no package.
  const std::uint32_t required = SaverPackage ? SaverPackage->SaverInfo().MinFlashVersion() : 0;
  return "This screensaver requires Macromedia(tm) Flash Player version " +
         std::to_string(required) + " or better. Download the Flash Player from " +
         PlayerDownloadAddress() + ".";
}

void TForm_Saver_Main::PlayCurrentMovie() {
  try {
    // This throw lands in the catch below, which shows the error together with the player text.
    if (!AppMan || !SaverPackage) throw cError("Error initializing screensaver");
    if (FInteractive) SetStayOnTop(false);
    FMovie.reset();
    FMovie = std::make_unique<cPakMovie>(*SaverPackage, FMovieId);
    FMovie->Extract(AppMan->WorkFolder);
    // FileName may be null, and the empty text keeps the log call valid.
    const char* fileName = FMovie->FileName() ? FMovie->FileName() : "";
    Log(logging::TRACE1, "Playing movie id %d, %s", FMovieId, fileName);

    // The control is created once and reused for later movies, so the version check runs only on
    // the first movie.
    if (!FFlash) {
      FFlash = CreateFlashControl(this);
      // The version's high 16 bits are compared: 0x000A0000 gives 10.
      const std::uint32_t detected = FFlash->FlashVersion() >> 16;
      const std::uint32_t required = SaverPackage->SaverInfo().MinFlashVersion();
      if (detected < required) {
        const std::string text =
            "This screensaver requires Macromedia(tm) Flash Player version " +
            std::to_string(required) + " or better. Download the Flash Player from " +
            PlayerDownloadAddress() + ". Version detected=" + std::to_string(detected) + ". ";
        StopWithError(text.c_str());
        DestroyFlash();
        return;
      }
      FFlash->SetParent(this);
      FFlash->OnFSCommand = [this](const std::string& command, const std::string& args) {
        FlashMovieFSCommand(command, args);
      };
      const SIZE screen = GetScreenSize();
      FFlash->SetBounds(0, 0, screen.cx, screen.cy);
    }
    FFlash->LoadMovie(0, FMovie->ExtractPath());
    // cEngineFlashControl drops this click, because a freshly loaded movie has not yet run a
    // frame.
    TMessage click{WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(0, 0), 0};
    FFlash->SendMessage(click);
    // The movie takes input only in interactive mode. Otherwise the pointer passes through to this
    // window.
    FFlash->SetEnabled(FInteractive);

    const QDate today = QDate::currentDate();
    // The variables are set after loading and before Play. SS_RunCount is the count before this
    // movie, so it is 0 for the first one.
    const auto variables =
        MovieVariables(MovieDate{today.year(), today.month(), today.day()}, FRunCount,
                       SaverSettings.Sound, SaverSettings.Sound3, SaverSettings.Music,
                       FInteractive);
    for (const auto& [name, value] : variables) FFlash->SetVariable(name, std::to_string(value));
    for (const auto& [name, value] : variables)
      Log(logging::TRACE1, "SetVariable: " + name + "=%d.", value);
    ++FRunCount;
    FFlash->Play();
    if (SaverSettings.Sound3 == 1) SaverSettings.Sound3 = 2;  // once means this run's first movie
  } catch (const std::exception& e) {
    StopWithError((std::string(e.what()) + ". " + RequiresPlayerText()).c_str());
  } catch (...) {
    StopWithError(RequiresPlayerText().c_str());
  }
}

void TForm_Saver_Main::StopWithError(const char* message) {
  // Stopping Timer_Main keeps it from starting a movie behind the error until ErrorScrolled
  // restarts it.
  Timer_Main->stop();
  try {
    // Errors from the teardown are swallowed so that the message is still shown.
    DestroyFlash();
  } catch (...) {
  }
  // Clears the control even when DestroyFlash threw.
  FFlash.reset();
  // exit only asks the event loop to end and then returns, so the error is still shown.
  if (FInteractive) QCoreApplication::exit(0);
  ShowError(message);
}

void TForm_Saver_Main::ErrorScrolled() {
  if (!AppMan) return;
  HideError();
  // The same FMovieId is tried again 50 ms later.
  Timer_Main->setInterval(50);
  Timer_Main->start();
}

void TForm_Saver_Main::Timer_MainTimer() {
  Timer_Main->stop();
  // A closing window starts nothing new.
  if (FClosing) return;
  if (FMode == rmPreview)
    PlayResourceSound("VorluLogoWave");
  else if (FMode == rmSaver)
    PlayCurrentMovie();
}

void TForm_Saver_Main::Timer_RestartTimer() {
  Timer_Restart->stop();
  // Going back to saver mode: the window is put on top again, and the movie is cut off from input
  // and restarted from its first frame.
  FInteractive = false;
  SetStayOnTop(true);
  if (!FFlash) return;
  try {
    FFlash->SetVariable("SS_Interactive", "0");
    FFlash->SetEnabled(false);
    FFlash->Stop();
    FFlash->Rewind();
    FFlash->Play();
  } catch (const std::exception& e) {
    StopWithError(e.what());
  }
}

void TForm_Saver_Main::FormShow() {
  // FShown limits the sizing below to the first show.
  if (FShown) return;
  FShown = true;
  if (FMode == rmSaver) {
    const SIZE screen = GetScreenSize();
    setGeometry(0, 0, screen.cx, screen.cy);
    setWindowState(windowState() | Qt::WindowFullScreen);
  }
  TForm_Saver::FormShow();
}

void TForm_Saver_Main::PaintBox_MainPaint(QPainter& painter) {
  // The fill comes first, so the window stays black when there is no picture and in the
  // full-screen run.
  painter.fillRect(QRect(QPoint(0, 0), PaintBox_Main->size()), Qt::black);
  if (FMode == rmPreview && FPreviewImage.HasPixels()) {
    cQtDrawSurface surface(painter, previewCache_);
    // The picture is drawn unscaled at the top-left corner, and previewCache_ keeps its converted
    // copy between paints.
    FPreviewImage.Draw(surface, 0, 0, SRCCOPY);
  }
}

bool TForm_Saver_Main::WndProc(TMessage& m) {
  // While interactive, these input and activation messages return false before
  // TForm_Saver::WndProc sees them.
  if (FInteractive) {
    switch (m.Msg) {
      case WM_SETCURSOR:
      case WM_NCACTIVATE:
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_SYSCOMMAND:
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        return false;
      default:
        break;
    }
  }
  return TForm_Saver::WndProc(m);
}

// Mouse input is claimed only while interactive.
bool TForm_Saver_Main::ConsumeMouse(UINT) { return FInteractive; }

bool TForm_Saver_Main::ConsumeKey(UINT msg, WPARAM key) {
  // Only a key-down counts, and not while an error is showing.
  if (FErrorShowing || msg != WM_KEYDOWN) return false;
  // The hot key must match the movie's KeyCode, widened to WPARAM.
  if (!FMovie || key != static_cast<WPARAM>(static_cast<std::uint32_t>(FMovie->KeyCode())))
    return false;
  switch (FMovie->KeyAction()) {
    case cPakMovie::kKeyInteractive: {
      // The window drops its on-top flag and the movie gets the key itself as a typed character.
      // Timer_Restart then ends the spell after the system time-out.
      FInteractive = true;
      SetStayOnTop(false);
      if (FFlash) {
        try {
          FFlash->SetVariable("SS_Interactive", "1");
          FFlash->SetEnabled(true);
          FFlash->SetFocus();
          TMessage ch{WM_CHAR, key, 0, 0};
          FFlash->SendMessage(ch);
        } catch (const std::exception& e) {
          StopWithError(e.what());
        }
      }
      // The time-out is 60 s when the system reports none. A 300 s time-out gives 300000 ms.
      const int seconds = GetScreenSaveTimeout().value_or(60);
      Timer_Restart->setInterval(seconds * 1000);
      Timer_Restart->start();
      return true;
    }
    case cPakMovie::kKeyOpenTarget:
      ExecuteTarget(FMovie->Target(), "");
      SuspendForLaunch();
      return false;
    default:
      return false;
  }
}

void TForm_Saver_Main::FlashMovieFSCommand(const std::string& command, const std::string& args) {
  Log(logging::TRACE1, "TForm_Saver_Main::FlashMovieFSCommand, command=%s, args=%s", command,
      args);
  if (FClosing) return;
  // Only "quit", in any case, is acted on. Other commands are just logged.
  if (strcasecmp(command.c_str(), "quit") != 0) return;
  // While the flag is set, any DestroyFlash inside AdvanceMovie is deferred, because the control
  // is the caller.
  inFlashCallback_ = true;
  // The finished movie's extracted file is removed before the next one is extracted.
  if (FMovie) DeletePath(FMovie->ExtractPath());
  AdvanceMovie();
  inFlashCallback_ = false;
}

void TForm_Saver_Main::ExecuteTarget(const std::string& target, const std::string& parameters) {
  // The section is cleared first so that it records only this launch: its command, and the error
  // text when the result is 32 or less.
  WriteIni("ShellExecute", nullptr, nullptr);
  WriteIni("ShellExecute", "Command", target.c_str());
  try {
    // A stopped or missing movie is torn down before the launch, while a playing one keeps
    // running.
    if (!FFlash || !FFlash->IsPlaying()) {
      if (FFlash) FFlash->Stop();
      DestroyFlash();
    }
  } catch (...) {
    DestroyFlash();
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const std::intptr_t result = ShellExecute(nullptr, target, parameters);
  QGuiApplication::restoreOverrideCursor();
  if (result <= 32) WriteIni("ShellExecute", "ShellExecute", LastErrorText().c_str());
}

bool TForm_Saver_Main::SuspendForLaunch() {
  const auto running = GetScreenSaverRunning();
  // Nothing changes unless the system reports the saver as running. An empty answer counts as not
  // running.
  if (!running || !*running) return false;
  try {
    if (FFlash) FFlash->Stop();
  } catch (...) {
  }
  DestroyFlash();
  SetScreenSaverRunning(false);  // lets the user switch to what was opened
  hide();
  FInputSuspended = true;
  FCloseDialog = ShowCloseDialog();
  return false;
}

QDialog* TForm_Saver_Main::ShowCloseDialog() {
  const QString caption = QString::fromLocal8Bit(AppMan ? AppMan->Title : "");
  // The QPointer makes the queued callback do nothing if this window is already gone.
  QPointer<TForm_Saver_Main> self(this);
  auto* dialog = new cCloseSaverDialog(caption, [self] {
    if (self) self->close();
  });
  dialog->show();
  return dialog;
}

void TForm_Saver_Main::FormClose(CloseAction& action) {
  // While FClosing is set, or while the close dialog is visible, the close is refused.
  if (FClosing) {
    action = CloseAction::caNone;
    return;
  }
  // The dialog hides itself before queuing its close, so a confirmed close passes this check.
  if (FCloseDialog && FCloseDialog->isVisible()) {
    action = CloseAction::caNone;
    return;
  }
  TForm_Saver::FormClose(action);
  // The base class may refuse as well, and then nothing is torn down.
  if (action == CloseAction::caNone) return;
  Timer_Main->stop();
  try {
    if (FMovie) {
      DeletePath(FMovie->ExtractPath());
      FMovie.reset();
    }
    DestroyFlash();
  } catch (...) {
  }
  // The full-screen window is minimized once the movie and control are gone.
  if (FMode == rmSaver) setWindowState(windowState() | Qt::WindowMinimized);
}
