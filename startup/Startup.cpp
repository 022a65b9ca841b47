/*
 * Runs the program. It builds the application and the manager, parses the switches, and allows one
 * instance per argument text. It then creates the mode's window and runs the event loop until that
 * window is destroyed or, for a dialog, finished. In saver mode the system is told the saver is
 * running after parsing, and that it stopped once the loop ends or throws.
 */
#include "startup/Startup.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <exception>

#include "moviehost/TForm_Saver_Main.h"
#include "moviehost/cEngineFlashControl.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ScreenSaverState.h"
#include "saverwindow/PreviewPassword.h"
#include "settings/TForm_SaverSettings.h"
#include "settings/cAppMan.h"
#include "startup/ApplicationWindow.h"
#include "startup/CommandLine.h"
#include "startup/SingleInstance.h"

void MarkSaverRunning(bool running) {
  if (gRunMode == rmSaver) win::SetScreenSaverRunning(running);
}

QWidget* CreateModeWindow() {
  switch (gRunMode) {
    case rmSaver:
      return new TForm_Saver_Main();
    case rmPreview: {
      auto* w = new TForm_Saver_Main();
      EmbedInPreview(nullptr, w);
      return w;
    }
    case rmChangePassword:
      // No window is returned, so nothing is shown and the run ends after this call.
      ChangePassword(gModeWindow);
      return nullptr;
    case rmSettings:
    default:
      return new TForm_SaverSettings();
  }
}

namespace {

void DestroyAppMan() {
  delete AppMan;
  AppMan = nullptr;
}

}  // namespace

int RunSaver(int& argc, char** argv) {
  const std::string args = ArgumentText(argc, argv);
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);  // the main window's end ends the run
  win::InstallErrorBox();
  InstallEngineFlashControl();

  try {
    AppMan = new cAppMan();
  } catch (...) {
    AppMan = nullptr;
  }
  ParseCommandLine(args);
  MarkSaverRunning(true);
  // Only the saver itself carries on without a manager; it then shows an error line instead of
  // playing.
  if (!AppMan && gRunMode != rmSaver) return 0;

  cSingleInstanceLock lock;
  // The same arguments make the same lock, so, for example, a second settings dialog only raises
  // the first.
  if (!lock.Acquire("Brellix" + args)) {
    if (AppMan) {
      // Our own title is still blank, so the search cannot find us.
      cApplicationWindow::BringForward(AppMan->Title);
    }
    DestroyAppMan();
    return 0;
  }

  try {
    cApplicationWindow appWindow;
    // A QPointer, because WA_DeleteOnClose may delete the window during exec; it then reads null,
    // and the delete below does nothing.
    QPointer<QWidget> main = CreateModeWindow();
    auto* host = dynamic_cast<TForm_Saver_Main*>(main.data());
    if (host && IsInteractiveCommandLine(args)) host->SetInteractive();
    if (AppMan) {
      QApplication::setApplicationDisplayName(QString::fromLocal8Bit(AppMan->Title));
      appWindow.SetTitle(AppMan->Title);
    } else if (host) {
      host->StopWithError("Error initializing screensaver.");
    }
    // A preview with no window to draw into has nothing to show.
    const bool show = main && !(gRunMode == rmPreview && gModeWindow == 0);
    if (show) {
      main->setAttribute(Qt::WA_DeleteOnClose);
      // destroyed follows a close of a window with WA_DeleteOnClose; finished covers dialogs,
      // which only hide when accepted or rejected.
      QObject::connect(main.data(), &QObject::destroyed, &app, &QCoreApplication::quit);
      if (auto* dialog = dynamic_cast<QDialog*>(main.data()))
        QObject::connect(dialog, &QDialog::finished, &app, &QCoreApplication::quit);
      main->show();
      // Without a window manager nobody else gives the new window the keys.
      if (gRunMode == rmSettings) QTimer::singleShot(100, main.data(), [&main] {
        if (main) main->activateWindow();
      });
      app.exec();
    }
    delete main.data();
    MarkSaverRunning(false);
  } catch (const std::exception& e) {
    MarkSaverRunning(false);
    win::ShowMessage(e.what());
  } catch (...) {
    MarkSaverRunning(false);
    win::ShowMessage("Error: unknown exception.");
  }
  lock.Release();
  DestroyAppMan();
  return 0;
}
