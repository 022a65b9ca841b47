/*
 * Answers window-system questions from a test hook when one is set, and from the toolkit or the X
 * server otherwise. The hooks live in function-local statics and are read on every call, so
 * setting or clearing one takes effect at once.
 */
#include "platform/ui/WindowSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <utility>

#include "platform/ui/XServer.h"

namespace win {
namespace {

std::function<POINT()>& CursorSource() {
  static std::function<POINT()> source;
  return source;
}

struct WindowQueries {
  std::function<HWND()> foreground;
  std::function<bool(HWND)> isWindow;
};

WindowQueries& Queries() {
  static WindowQueries q;
  return q;
}

}  // namespace

void SetWindowQuerySource(std::function<HWND()> foreground, std::function<bool(HWND)> isWindow) {
  Queries() = WindowQueries{std::move(foreground), std::move(isWindow)};
}

POINT GetCursorPos() {
  if (CursorSource()) return CursorSource()();
  const QPoint p = QCursor::pos();
  return POINT{p.x(), p.y()};
}

void SetCursorPosSource(std::function<POINT()> source) { CursorSource() = std::move(source); }

SIZE GetScreenSize() {
  // Without a QGuiApplication there is no screen to ask, so the size is 0 x 0.
  if (!qGuiApp) return {};
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect r = screen->geometry();
  return SIZE{r.width(), r.height()};
}

HWND GetForegroundWindow() {
  return Queries().foreground ? Queries().foreground() : x11::ForegroundWindow();
}

bool IsWindow(HWND window) {
  return Queries().isWindow ? Queries().isWindow(window) : x11::IsWindow(window);
}

bool GetClientSize(HWND window, SIZE& size) {
  // This has no hook: it always asks the X server, and it leaves size untouched on failure.
  const auto s = x11::ClientSize(window);
  if (!s) return false;
  size = SIZE{s->width, s->height};
  return true;
}

}  // namespace win
