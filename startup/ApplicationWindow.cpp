/*
 * Only on the X platform with a reachable display does the constructor make an unmapped window and
 * filter native events; elsewhere Handle is 0 and SetTitle and the filter do nothing. SetTitle
 * names the window so that BringForward in another process can find it and send it the restore
 * client message. nativeEventFilter answers that message by raising the last active window.
 */
#include "startup/ApplicationWindow.h"

#include <QApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include "platform/ui/XServer.h"

cApplicationWindow::cApplicationWindow() {
  if (QGuiApplication::platformName() != "xcb" || !win::x11::Available()) return;
  window_ = std::make_unique<QWindow>();
  window_->create();  // a window that is never mapped
  restoreAtom_ = win::x11::Atom(kRestoreMessage);
  qApp->installNativeEventFilter(this);
}

cApplicationWindow::~cApplicationWindow() {
  if (qApp) qApp->removeNativeEventFilter(this);
}

win::HWND cApplicationWindow::Handle() const {
  return window_ ? static_cast<win::HWND>(window_->winId()) : 0;
}

void cApplicationWindow::SetTitle(const std::string& title) {
  if (window_) win::x11::SetClassAndName(Handle(), "TApplication", title);
}

bool cApplicationWindow::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (!window_ || type != "xcb_generic_event_t") return false;
  auto* ev = static_cast<xcb_generic_event_t*>(message);
  // The high bit marks events sent by another client, so it is masked off before the type is
  // compared.
  if ((ev->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
  auto* cm = reinterpret_cast<xcb_client_message_event_t*>(ev);
  // Also refuses when the atom could not be resolved, so a message with an untyped zero atom is
  // not taken as a restore.
  if (cm->window != Handle() || cm->type != restoreAtom_ || restoreAtom_ == 0) return false;
  RestoreLastActive();
  return true;
}

void cApplicationWindow::RestoreLastActive() {
  QWidget* target = QApplication::activeModalWidget();
  if (!target) target = QApplication::activeWindow();
  if (!target) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) {
        target = w;
        break;
      }
  }
  if (!target) return;
  if (target->isMinimized()) target->showNormal();
  target->raise();
  target->activateWindow();
  target->setFocus();
}

bool cApplicationWindow::BringForward(const std::string& title) {
  const win::HWND first = win::x11::FindTopLevelWindow("TApplication", title);
  if (!first) return false;
  return win::x11::SendClientMessage(first, kRestoreMessage, 0);
}
