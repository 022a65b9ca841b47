#include "saverwindow/PasswordDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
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
