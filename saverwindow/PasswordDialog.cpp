#include "saverwindow/PasswordDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(QWidget* owner, const QString& userName) : QDialog(owner) {
  setWindowTitle("Password");
  setModal(true);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString("Enter the password of %1 to end the screensaver.")
                                   .arg(userName.isEmpty() ? QString("this user") : userName),
                               this));
  Edit_Password = new QLineEdit(this);
  Edit_Password->setEchoMode(QLineEdit::Password);
  layout->addWidget(Edit_Password);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QByteArray PasswordDialog::TakePassword() {
  QString text = Edit_Password->text();
  QByteArray bytes = text.toUtf8();
  text.fill(QChar(0));
  Edit_Password->clear();
  return bytes;
}

void PasswordDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Nothing else on the desktop may take the password's keys. A window can
  // take the focus and the keyboard only once it is on the screen.
  QTimer::singleShot(100, this, [this] {
    raise();
    activateWindow();
    Edit_Password->setFocus();
    Edit_Password->grabKeyboard();  // the grabbing widget itself gets the keys
  });
}
