/*
 * Shows modal boxes through QMessageBox and maps their buttons to Windows-style answer codes.
 * Every box goes through MessageBox, which first asks the responder set by SetMessageBoxResponder
 * and shows nothing while one is set. ShowMessage and the error box installed by InstallErrorBox
 * are thin callers of MessageBox.
 */
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <utility>

#include "support/ReportError.h"

namespace win {
namespace {

// A function-local static, so the responder is built on first use, whatever order statics are
// initialised in.
MessageBoxResponder& Responder() {
  static MessageBoxResponder responder;
  return responder;
}

QMessageBox::Icon IconOf(UINT flags) {
  // Only the icon bits 0xF0 are read; a value not listed gives no icon.
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QWidget* WidgetOf(std::uintptr_t owner) {
  if (owner == 0) return nullptr;
  // The owner number is looked up as a native window id; an unknown id gives nullptr, and the box
  // then has no parent.
  return QWidget::find(static_cast<WId>(owner));
}

}  // namespace

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT flags) {
  if (Responder()) return Responder()(caption, text, flags);
  QMessageBox box(IconOf(flags), QString::fromLocal8Bit(caption.c_str()),
                  QString::fromLocal8Bit(text.c_str()), QMessageBox::NoButton, owner);
  // The low four bits pick the buttons; any other button style gets a single OK.
  switch (flags & 0x0F) {
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Cancel:
      return IDCANCEL;
    // Any other result of exec, OK included, is reported as IDOK.
    default:
      return IDOK;
  }
}

void ShowMessage(const std::string& text) {
  // Without a QApplication the caption is empty instead of the application name.
  const std::string title =
      qApp ? QApplication::applicationDisplayName().toLocal8Bit().toStdString() : std::string();
  MessageBox(nullptr, text, title, MB_OK);
}

void InstallErrorBox() {
  SetErrorBoxShower([](std::uintptr_t owner, const std::string& caption, const std::string& text) {
    MessageBox(WidgetOf(owner), text, caption, MB_OK | MB_ICONERROR);
  });
}

void SetMessageBoxResponder(MessageBoxResponder responder) { Responder() = std::move(responder); }

}  // namespace win
