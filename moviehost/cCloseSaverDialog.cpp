/*
 * A parentless dialog that asks for confirmation however it is dismissed. After a yes, it hides,
 * queues the saver's close callback and schedules its own deletion.
 */
#include "moviehost/cCloseSaverDialog.h"

#include <QPushButton>
#include <QTimer>

#include "platform/ui/MessageBoxes.h"
#include "ui_CloseSaver.h"

cCloseSaverDialog::cCloseSaverDialog(const QString& caption, std::function<void()> closeSaver)
    : QDialog(nullptr), ui_(std::make_unique<Ui::CloseSaver>()), closeSaver_(std::move(closeSaver)) {
  ui_->setupUi(this);
  setWindowTitle(caption);
  // Deletion is left to the deleteLater in done(), so answering no keeps the dialog alive.
  setAttribute(Qt::WA_DeleteOnClose, false);
  connect(ui_->Button_OK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

cCloseSaverDialog::~cCloseSaverDialog() = default;

void cCloseSaverDialog::done(int) {
  const int answer = win::MessageBox(
      this,
      "Closing this window will close any windows opened by the screensaver. Are you sure you "
      "want to proceed?",
      "Close Screensaver", win::MB_YESNO | win::MB_ICONINFORMATION);
  if (answer != win::IDYES) return;  // the dialog stays
  hide();
  // The close is queued so that the saver closes after this call returns, not from inside the
  // dialog.
  if (closeSaver_) QTimer::singleShot(0, closeSaver_);
  deleteLater();
}
