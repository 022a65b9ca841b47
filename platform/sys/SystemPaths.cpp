/*
 * Resolves the saver's own file and its two folders from environment variables, with fixed
 * fallbacks. Only GetTempPath touches the disk: it runs EnsurePrivateFolder, which creates the
 * folder or checks an existing one, and sets the last error when it refuses it. GetModuleFileName
 * sets the last error only when reading the executable link fails, and GetWindowsDirectory only
 * builds a string.
 */
#include "platform/sys/SystemPaths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/LastError.h"

namespace win {
namespace {

// An unset variable and an empty one both give the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return (home && *home) ? std::string(home) : std::string("/tmp");
}

// Makes sure `dir` is a directory we own that nobody else can enter.
bool EnsurePrivateFolder(const std::string& dir) {
  // EEXIST is accepted so that an existing entry falls through to the checks below; mkdir never
  // follows or replaces it.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    SetLastErrorFromErrno();
    return false;
  }
  struct stat st {};
  // lstat rather than stat, so a symbolic link to a directory is seen as a link and refused by the
  // S_ISDIR test.
  if (::lstat(dir.c_str(), &st) != 0) {
    SetLastErrorFromErrno();
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // Group or other bits on a folder we own are cleared rather than refused; for example mode 0755
  // becomes 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    SetLastErrorFromErrno();
    return false;
  }
  return true;
}

}  // namespace

std::string GetModuleFileName() {
  if (const char* pkg = std::getenv("SWFSAVER_PACKAGE"); pkg && *pkg) return pkg;
  std::string buf(4096, '\0');
  // readlink adds no terminator, so one byte is held back and the string is cut to the n bytes it
  // returned.
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) {
    SetLastErrorFromErrno();
    return {};
  }
  buf.resize(static_cast<size_t>(n));
  return buf;
}

std::string GetTempPath() {
  std::string dir;
  if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt)
    dir = std::string(rt) + "/swfsaver";
  else
    dir = "/tmp/swfsaver-" + std::to_string(::geteuid());
  if (!EnsurePrivateFolder(dir)) return {};
  return dir + "/";
}

std::string GetWindowsDirectory() {
  return EnvOr("XDG_CACHE_HOME", HomeFolder() + "/.cache") + "/swfsaver/";
}

}  // namespace win
