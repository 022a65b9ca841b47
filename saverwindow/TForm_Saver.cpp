#include "saverwindow/TForm_Saver.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QWindow>
#include <cstdlib>
#include <ctime>

#include "platform/sys/SystemPaths.h"
#include "platform/ui/IniFile.h"
#include "platform/ui/InputTranslator.h"
#include "platform/ui/ScreenSaverState.h"
#include "saverwindow/PreviewPassword.h"
#include "support/Log.h"

using namespace win;

int ErrorScrollX = kErrorScrollUnused;

TForm_Saver::TForm_Saver(QWidget* owner) : QWidget(owner) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  QFont font("Sans Serif");
  font.setPixelSize(11);  // the design's "height -11": 11-pixel characters
  setFont(font);

  PaintBox_Main = new cPaintBox(this);
  PaintBox_Main->Font = font;
  PaintBox_Main->setGeometry(rect());

  ErrorTimer = new QTimer(this);
  ErrorTimer->setInterval(60);
  connect(ErrorTimer, &QTimer::timeout, this, [this] { ErrorTimerTimer(); });

  // Movies are drawn at random from here on.
  std::srand(static_cast<unsigned>(std::time(nullptr)));

  FMode = gRunMode;
  if (FMode == rmPreview) setEnabled(false);
  if (FMode == rmSaver) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetScreenSaverRunningListener([this](bool running) { FollowSaverRunning(running); });
    PowerEvents = new cPowerEvents();
    PowerEvents->setParent(this);
    PowerEvents->OnSuspend = [this] { Perform(WM_POWERBROADCAST, PBT_APMSUSPEND); };
  }
}

TForm_Saver::~TForm_Saver() {
  if (FMode == rmSaver) SetScreenSaverRunningListener({});
}

void TForm_Saver::FollowSaverRunning(bool running) {
  // While the system counts a screensaver as running, nothing else may take
  // input; once the mark is cleared (a launch), other windows may.
  grabAttempts_ = 0;
  if (running && isVisible())
    GrabInput();
  else
    ReleaseInput();
}

void TForm_Saver::GrabInput() {
  // The grab is the window system's, on this window, so that a window that
  // appears later over the saver takes neither keys nor the pointer; within
  // the window, input still goes to the widget under the pointer or with the
  // focus (the movie while it takes input). The window is mapped only after
  // its show event, and a grab asked for before then is refused: it is asked
  // again shortly until it holds.
  QWindow* window = windowHandle();
  const bool held =
      window && window->setKeyboardGrabEnabled(true) && window->setMouseGrabEnabled(true);
  if (held || ++grabAttempts_ > kGrabAttempts) return;
  QTimer::singleShot(kGrabRetryMs, this, [this] {
    const auto running = GetScreenSaverRunning();
    if (isVisible() && !FClosing && !FInputSuspended && running && *running) GrabInput();
  });
}

void TForm_Saver::ReleaseInput() {
  if (QWindow* window = windowHandle()) {
    window->setKeyboardGrabEnabled(false);
    window->setMouseGrabEnabled(false);
  }
}

bool TForm_Saver::Watching() const {
  return !FClosing && FMode == rmSaver && !FInputSuspended;
}

bool TForm_Saver::Perform(TMessage& message) {
  const bool taken = WndProc(message);
  if (!taken) DefaultHandling(message);
  return taken;
}

bool TForm_Saver::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  return Perform(m);
}

void TForm_Saver::DefaultHandling(const TMessage& message) {
  // The only default that needs doing here: the window's own cursor.
  if (message.Msg == WM_SETCURSOR) unsetCursor();
}

void TForm_Saver::Close() { close(); }

bool TForm_Saver::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SETCURSOR:
      if (!Watching()) return false;
      setCursor(Qt::BlankCursor);
      m.Result = 0;
      return true;

    case WM_NCACTIVATE:
      if (m.WParam != 0 || FMode != rmSaver || FInputSuspended) return false;
      m.Result = 1;
      return true;

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!Watching()) return false;
      if (!FPasswordProtected && ConsumeKey(m.Msg, m.WParam)) {
        m.Result = 0;
        return true;
      }
      Close();
      return false;

    case WM_SYSCOMMAND:
      if (FMode != rmSaver || (m.WParam != SC_SCREENSAVE && m.WParam != SC_CLOSE)) return false;
      m.Result = 0;
      return true;

    case WM_MOUSEMOVE: {
      if (!Watching()) return false;
      const POINT p = GetCursorPos();
      if (std::abs(p.x - FMouseOrigin.x) > FMouseThreshold ||
          std::abs(GetCursorPos().y - FMouseOrigin.y) > FMouseThreshold) {
        if (ConsumeMouse(WM_MOUSEMOVE)) {
          FMouseOrigin = GetCursorPos();
          m.Result = 0;
          return true;
        }
        Close();
      }
      return false;
    }

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!Watching()) return false;
      if (ConsumeMouse(m.Msg)) {
        m.Result = 0;
        return true;
      }
      Close();
      return false;

    case WM_POWERBROADCAST:
      if (m.WParam == PBT_APMQUERYSUSPEND) {
        Log(logging::TRACE1,
            "TForm_Saver::WndProc - received PBT_APMQUERYSUSPEND, granting request.");
        m.Result = 1;
        return true;
      }
      if (m.WParam == PBT_APMSUSPEND) {
        Log(logging::TRACE1,
            "TForm_Saver::WndProc - received PBT_APMSUSPEND, exiting screensaver.");
        Close();
      }
      return false;

    default:
      return false;
  }
}

bool TForm_Saver::ConsumeMouse(UINT) { return false; }
bool TForm_Saver::ConsumeKey(UINT, WPARAM) { return false; }
void TForm_Saver::ErrorScrolled() {}

bool TForm_Saver::event(QEvent* e) {
  if (e->type() == QEvent::Enter) {
    TMessage m{WM_SETCURSOR, 0, 0, 0};
    Perform(m);
    return QWidget::event(e);
  }
  if (auto message = TranslateInputEvent(*e)) {
    // The window system asks for the cursor before each movement.
    if (message->Msg == WM_MOUSEMOVE) Perform(WM_SETCURSOR);
    if (Perform(*message)) {
      e->accept();
      return true;
    }
  }
  return QWidget::event(e);
}

void TForm_Saver::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  PaintBox_Main->setGeometry(rect());
  FormShow();
  if (FMode == rmSaver) {
    const auto running = GetScreenSaverRunning();
    if (running && *running) FollowSaverRunning(true);
  }
}

void TForm_Saver::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  PaintBox_Main->setGeometry(rect());
}

void TForm_Saver::closeEvent(QCloseEvent* e) {
  // A close from the window manager is the system menu's Close command.
  if (e->spontaneous() && Perform(WM_SYSCOMMAND, SC_CLOSE)) {
    e->ignore();
    return;
  }
  CloseAction action = CloseAction::caHide;
  FormClose(action);
  if (action == CloseAction::caNone) {
    e->ignore();
    return;
  }
  ReleaseInput();
  e->accept();
}

void TForm_Saver::FormCanResize(int& newWidth, int& newHeight) {
  if (FMode == rmPreview && gModeWindow != 0) {
    SIZE s;
    if (GetClientSize(gModeWindow, s)) {
      newWidth = s.cx;
      newHeight = s.cy;
    }
  } else if (FMode == rmSaver) {
    setWindowState(windowState() | Qt::WindowMaximized);
    const SIZE s = GetScreenSize();
    newWidth = s.cx;
    newHeight = s.cy;
  }
}

void TForm_Saver::FormShow() {
  if (FMode == rmPreview) EmbedInPreview(nullptr, this);
  FPasswordProtected = QueryPasswordProtected();
  FMouseOrigin = GetCursorPos();
}

bool TForm_Saver::QueryPasswordProtected() { return IsPasswordProtected(); }

bool TForm_Saver::AskPassword(std::string& why) { return VerifyPassword(this, &why); }

void TForm_Saver::FormClose(CloseAction& action) {
  if (FClosing) {
    // A close already under way (one waiting for the password, say) is not
    // overtaken by a second request.
    action = CloseAction::caNone;
    return;
  }
  FClosing = true;
  if (FMode != rmSaver || !FPasswordProtected) return;

  FInputSuspended = true;
  // The prompt takes the input while it is up.
  ReleaseInput();
  std::string why;
  const bool accepted = AskPassword(why);
  FInputSuspended = false;
  if (accepted) return;

  action = CloseAction::caNone;
  FMouseOrigin = GetCursorPos();
  unsetCursor();
  FClosing = false;
  const auto running = GetScreenSaverRunning();
  if (running && *running) FollowSaverRunning(true);
  if (!why.empty()) ShowError(why.c_str());
}

void TForm_Saver::ShowError(const char* message) {
  FErrorShowing = true;
  ErrorTimer->start();
  if (!FSaverName.empty())
    FErrorText = message ? FSaverName + ": " + message : FSaverName;
  else
    FErrorText = message ? message : "";
}

void TForm_Saver::HideError() {
  FErrorShowing = false;
  ErrorTimer->stop();
}

void TForm_Saver::ErrorTimerTimer() {
  QImage& canvas = PaintBox_Main->Canvas();
  const int clientWidth = PaintBox_Main->width();
  QPainter p(&canvas);
  p.setFont(PaintBox_Main->Font);
  if (ErrorScrollX == kErrorScrollUnused) {
    p.fillRect(QRect(0, 0, clientWidth, PaintBox_Main->height()), PaintBox_Main->Color);
    ErrorScrollX = clientWidth;
  }
  const QString text = QString::fromLocal8Bit(FErrorText.c_str());
  const QFontMetrics fm(PaintBox_Main->Font);
  const int w = fm.horizontalAdvance(text);
  const int h = fm.height();
  // The text cell is drawn opaque, so only the two columns it leaves behind
  // at its right end need clearing.
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(PaintBox_Main->Color);
  p.setPen(PaintBox_Main->FontColor);
  p.fillRect(QRect(ErrorScrollX, 0, w, h), PaintBox_Main->Color);
  p.drawText(QRect(ErrorScrollX, 0, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  p.fillRect(QRect(ErrorScrollX + w, 0, 2, h), PaintBox_Main->Color);
  p.end();
  PaintBox_Main->Changed();

  ErrorScrollX -= 2;
  if (ErrorScrollX + w < 0) {
    ErrorScrollX = clientWidth;
    ErrorScrolled();
  }
}

std::string TForm_Saver::ModuleFileWithExtension(const std::string& extension) {
  std::string path = GetModuleFileName();
  // Only a dot of the file's own name counts: a dot in a folder name (as in
  // ~/.local/bin/Waves) must not send the file into another folder.
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    path.replace(dot, std::string::npos, extension);
  else
    path += extension;
  return path;
}

void TForm_Saver::WriteIni(const char* section, const char* key, const char* value) {
  WritePrivateProfileString(section, key, value, ModuleFileWithExtension(".ini"));
}
