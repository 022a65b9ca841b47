/*
 * Keeps to one instance with an exclusive, non-blocking flock on a temp-folder file named from the
 * lock name. The lock lasts while the descriptor stays open, so Release or destruction frees it.
 * Acquire reports failure only when another holder is seen.
 */
#include "startup/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/sys/SystemPaths.h"

std::string cSingleInstanceLock::FileNameFor(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                      (c == '.' && !out.empty());
    if (safe) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  constexpr std::size_t kKeep = 160;
  if (out.size() > kKeep) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a of the whole name
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    char tail[20];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
    // Long names keep their first 160 characters plus '~' and 16 hex digits of the whole name's
    // hash, so names sharing a prefix still get separate files.
    out.resize(kKeep);
    out += tail;
  }
  return out + ".lock";
}

bool cSingleInstanceLock::Acquire(const std::string& name) {
  Release();
  const std::string folder = win::GetTempPath();
  if (folder.empty()) return true;
  const std::string path = folder + FileNameFor(name);
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return true;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  const bool held = errno == EWOULDBLOCK;
  ::close(fd_);
  fd_ = -1;
  return !held;
}

void cSingleInstanceLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

cSingleInstanceLock::~cSingleInstanceLock() { Release(); }
