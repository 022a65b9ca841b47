/*
 * Keeps the running flag as the existence of a marker file in GetTempPath's private folder, and
 * tells an in-process listener after each successful change. FlagPath is empty when that folder is
 * refused, and then setting the flag returns false and reading it gives nullopt.
 */
#include "platform/ui/ScreenSaverState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/sys/LastError.h"
#include "platform/sys/SystemPaths.h"
#include "platform/ui/XServer.h"

namespace win {
namespace {

std::function<void(bool)>& Listener() {
  static std::function<void(bool)> listener;
  return listener;
}

std::string FlagPath() {
  const std::string dir = GetTempPath();
  return dir.empty() ? std::string() : dir + "screensaver-running";
}

}  // namespace

bool SetScreenSaverRunning(bool running) {
  const std::string path = FlagPath();
  if (path.empty()) return false;
  bool ok = true;
  if (running) {
    // O_NOFOLLOW makes open fail on a symbolic link at the path. The file stays empty, since only
    // its existence counts.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      SetLastErrorFromErrno();
      ok = false;
    } else {
      ::close(fd);
    }
  } else if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    SetLastErrorFromErrno();
    ok = false;
  }
  // The listener runs on every success, even when the flag already had that value; for example,
  // clearing an absent flag still calls it with false.
  if (ok && Listener()) Listener()(running);
  return ok;
}

std::optional<bool> GetScreenSaverRunning() {
  const std::string path = FlagPath();
  if (path.empty()) return std::nullopt;
  struct stat st {};
  // An entry that exists but is not a regular file, such as a symbolic link, reads as not running.
  if (::lstat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  if (errno == ENOENT) return false;
  SetLastErrorFromErrno();
  return std::nullopt;
}

void SetScreenSaverRunningListener(std::function<void(bool)> listener) {
  Listener() = std::move(listener);
}

std::optional<int> GetScreenSaveTimeout() { return x11::ScreenSaveTimeout(); }

}  // namespace win
