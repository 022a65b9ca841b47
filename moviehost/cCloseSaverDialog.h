#pragma once
// The small window a saver hides behind after it opened a web site or a
// program for the user: answering it (and confirming) closes the saver.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class CloseSaver;
}

class cCloseSaverDialog : public QDialog {
 public:
  // `closeSaver` is called (queued) once the user confirms.
  cCloseSaverDialog(const QString& caption, std::function<void()> closeSaver);
  ~cCloseSaverDialog() override;

  // The OK button and the caption's close box both ask first.
  void done(int result) override;

 private:
  std::unique_ptr<Ui::CloseSaver> ui_;
  std::function<void()> closeSaver_;
};
