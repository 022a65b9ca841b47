#pragma once
// The system's power events as window messages: the login manager's
// "about to sleep" signal on the system bus becomes a suspension notice.
#include <QObject>
#include <functional>

namespace win {

class cPowerEvents : public QObject {
  Q_OBJECT
 public:
  // Listens on the system bus (nothing happens where there is none).
  cPowerEvents();

  // Called when the system is about to suspend.
  std::function<void()> OnSuspend;

 public slots:
  void PrepareForSleep(bool start);
};

}  // namespace win
