#pragma once
// One running instance per command line: a per-user lock named from
// "Brellix" and the argument text, and the way to the first instance.
#include <string>

class cSingleInstanceLock {
 public:
  cSingleInstanceLock() = default;
  ~cSingleInstanceLock();
  cSingleInstanceLock(const cSingleInstanceLock&) = delete;
  cSingleInstanceLock& operator=(const cSingleInstanceLock&) = delete;

  // False when another process holds the lock of this name. A lock that
  // cannot be made at all does not keep the saver from running.
  bool Acquire(const std::string& name);
  void Release();

  // The lock's file name: safe characters kept, every other byte as %XX, a
  // hash instead of the tail of very long names.
  static std::string FileNameFor(const std::string& name);

 private:
  int fd_ = -1;
};
