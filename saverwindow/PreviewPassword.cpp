/*
 * Ties the saver window to the desktop's screensaver conventions. For a preview, the saver's
 * native window is re-parented into a QWindow that wraps gModeWindow. On X11, structure events of
 * that window are requested on the toolkit's own connection so that a native event filter can
 * follow its resizes and destruction. Password protection is read from "Control Panel\\Desktop"
 * settings, and checking shows the password dialog, then passes the typed password to the PAM
 * check.
 */
#include "saverwindow/PreviewPassword.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstring>

#include "platform/ui/WindowSystem.h"
#include "platform/ui/XServer.h"
#include "saverwindow/PamCheck.h"
#include "saverwindow/PasswordDialog.h"
#include "saverwindow/RunMode.h"
#include "support/cReg.h"

namespace {

// Follows the preview window on the toolkit's own X connection: size
// changes resize the saver window, destruction closes it.
class PreviewFollower : public QAbstractNativeEventFilter {
 public:
  PreviewFollower(QWidget* saver, xcb_window_t preview) : saver_(saver), preview_(preview) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    // Returning false on every path lets the toolkit still handle each event after this look at
    // it.
    if (type != "xcb_generic_event_t" || !saver_) return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    // Masking 0x7F clears the bit that marks events delivered through SendEvent, so those are
    // matched like ordinary ones.
    switch (ev->response_type & 0x7F) {
      case XCB_CONFIGURE_NOTIFY: {
        auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
        if (c->window == preview_) saver_->setGeometry(0, 0, c->width, c->height);
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(ev);
        if (destroyed->window == preview_) saver_->close();
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  QWidget* saver_;
  xcb_window_t preview_;
};

xcb_connection_t* ToolkitConnection() {
  // On any platform other than xcb there is no connection, so no follower is installed and only
  // the start-up size applies.
  if (!qApp || QGuiApplication::platformName() != "xcb") return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

void EmbedInPreview(QWidget* appWindow, QWidget* saverWindow) {
  // When the starting foreground window is known, the keyboard focus goes back to it.
  if (gStartForegroundWindow) win::x11::SetInputFocus(gStartForegroundWindow);
  if (appWindow) appWindow->hide();
  if (!saverWindow) return;
  // A disabled child: it takes no input.
  saverWindow->setEnabled(false);
  // Without a mode window there is nothing to embed into; the saver stays a disabled top-level
  // window.
  if (gModeWindow == 0) return;

  // Both are static so the wrapping and the event subscription happen on the first call only;
  // later calls just resize.
  static QWindow* foreign = nullptr;
  static PreviewFollower* follower = nullptr;
  if (!foreign) {
    foreign = QWindow::fromWinId(static_cast<WId>(gModeWindow));
    if (!foreign) return;
    // winId() forces a native window, without which windowHandle() could not be given a parent.
    saverWindow->winId();  // make it a native window that can be re-parented
    saverWindow->windowHandle()->setParent(foreign);
    if (xcb_connection_t* conn = ToolkitConnection()) {
      // StructureNotify delivers the preview's ConfigureNotify and DestroyNotify events that
      // PreviewFollower watches.
      const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      xcb_change_window_attributes(conn, static_cast<xcb_window_t>(gModeWindow),
                                   XCB_CW_EVENT_MASK, &mask);
      // The flush sends the subscription now rather than with the next batch of requests.
      xcb_flush(conn);
      follower = new PreviewFollower(saverWindow, static_cast<xcb_window_t>(gModeWindow));
      qApp->installNativeEventFilter(follower);
    }
  }
  // The foreign window reports no size of its own: ask the server.
  win::SIZE size;
  // When the size cannot be read, the geometry is left as it was.
  if (win::GetClientSize(gModeWindow, size)) saverWindow->setGeometry(0, 0, size.cx, size.cy);
}

bool IsPasswordProtected() {
  cReg key;
  // A missing key counts as no password.
  if (!key.Open(HKEY_CURRENT_USER, "Control Panel\\Desktop", "")) return false;
  char secure[32] = {};
  key.ReadText("ScreenSaverIsSecure", secure, sizeof secure, "0");
  const std::int32_t usePassword = key.ReadNumber("ScreenSaveUsePassword", 0);
  key.Close();
  // Either setting alone is enough: ScreenSaverIsSecure "1" with ScreenSaveUsePassword 0 still
  // gives true.
  return usePassword != 0 || std::strcmp(secure, "0") != 0;
}

bool VerifyPassword(QWidget* owner, std::string* why) {
  // An empty name reaches CheckLoginPassword, which then reports Unavailable with a reason.
  const std::string user = CurrentUserName();
  // The prompt needs the cursor.
  QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  PasswordDialog dialog(owner, QString::fromLocal8Bit(user.c_str()));
  bool accepted = false;
  if (dialog.exec() == QDialog::Accepted) {
    QByteArray password = dialog.TakePassword();
    std::string reason;
    const PamResult result =
        CheckLoginPassword(PasswordServiceName(), user, password.constData(), reason);
    // The copy is zeroed as soon as the check is done.
    password.fill('\0');
    accepted = result == PamResult::Accepted;
    // A wrong password just keeps the saver running; an impossible check is
    // told on the error line.
    if (result == PamResult::Unavailable && why) *why = reason;
  }
  // Restored on every path, pairing the override set before the dialog.
  QGuiApplication::restoreOverrideCursor();
  return accepted;
}

// Accepts the owner only to match the other platforms' signature.
void ChangePassword(win::HWND) {}
