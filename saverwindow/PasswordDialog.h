#pragma once
// The modal prompt for the current user's login password.
#include <QDialog>

class QLineEdit;

class PasswordDialog : public QDialog {
 public:
  PasswordDialog(QWidget* owner, const QString& userName);
  // Hands out the typed password and wipes the field.
  QByteArray TakePassword();

  QLineEdit* Edit_Password = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};
