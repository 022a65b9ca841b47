#include "platform/ui/PowerEvents.h"

#include <QDBusConnection>

namespace win {

cPowerEvents::cPowerEvents() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return;
  bus.connect("org.freedesktop.login1", "/org/freedesktop/login1",
              "org.freedesktop.login1.Manager", "PrepareForSleep", this,
              SLOT(PrepareForSleep(bool)));
}

void cPowerEvents::PrepareForSleep(bool start) {
  // Only the way down matters; waking up is no event of ours.
  if (start && OnSuspend) OnSuspend();
}

}  // namespace win
