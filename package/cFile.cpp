/*
 * Wraps a POSIX file descriptor behind Windows-style calls. A failure sets the emulated last
 * error, either from errno or from a chosen code, and raises cError built from it. Read and Write
 * loop until every byte has moved, retrying on EINTR. The free functions copy byte ranges between
 * two open cFiles from their current positions, and delete or move paths, reporting codes instead
 * of raising.
 */
#include "package/cFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/LastError.h"
#include "support/cError.h"

namespace {

// Copies errno into the last error first, so the raised message carries the system's reason.
[[noreturn]] void RaiseErrno(const std::string& subject = {}) {
  win::SetLastErrorFromErrno();
  throw cError::FromLastError(subject);
}

// With neither access bit set, the file opens read-only.
int OpenFlagsFor(win::DWORD access) {
  const bool read = access & win::GENERIC_READ;
  const bool write = access & win::GENERIC_WRITE;
  if (read && write) return O_RDWR;
  if (write) return O_WRONLY;
  return O_RDONLY;
}

}  // namespace

void cFile::Open(const std::string& path, win::DWORD access, win::DWORD /*shareMode*/) {
  const int fd = ::open(path.c_str(), OpenFlagsFor(access) | O_CLOEXEC);
  if (fd < 0) RaiseErrno(path);
  struct stat st {};
  // open accepts a directory for reading, so it is refused here as access denied.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    win::SetLastError(win::ERROR_ACCESS_DENIED);
    throw cError::FromLastError(path);
  }
  // A handle held from before is closed only once the new one is valid, so a failed Open keeps it.
  Close();
  handle_ = fd;
}

void cFile::Create(const std::string& path, win::DWORD /*attributes*/, win::DWORD /*shareMode*/,
                   bool noFollow) {
  int flags = O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (noFollow) flags |= O_NOFOLLOW;
  // Mode 0644 applies only when the file is new; O_TRUNC empties an existing file and keeps its
  // mode.
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) RaiseErrno(path);
  Close();
  handle_ = fd;
}

void cFile::Close() {
  if (handle_ == kNoFile) return;
  ::close(handle_);
  handle_ = kNoFile;
}

void cFile::Read(void* destination, std::uint32_t count) {
  // Cleared first, so the end-of-file check below can tell whether the system gave a reason.
  win::SetLastError(0);
  auto* out = static_cast<unsigned char*>(destination);
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(handle_, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno();
    }
    if (n == 0) {
      // A short read: reported as the end of the file when the system gave no
      // reason, so it never reads as success.
      if (win::GetLastError() == 0) win::SetLastError(win::ERROR_HANDLE_EOF);
      throw cError::FromLastError();
    }
    done += static_cast<std::uint32_t>(n);
  }
}

void cFile::Write(const void* source, std::uint32_t count) {
  const auto* in = static_cast<const unsigned char*>(source);
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(handle_, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno();
    }
    if (n == 0) {
      win::SetLastError(win::ERROR_WRITE_FAULT);
      throw cError::FromLastError();
    }
    done += static_cast<std::uint32_t>(n);
  }
}

std::uint32_t cFile::Seek(std::int32_t distance, win::DWORD origin) {
  const int whence = origin == win::FILE_CURRENT ? SEEK_CUR
                     : origin == win::FILE_END   ? SEEK_END
                                                 : SEEK_SET;
  const off_t pos = ::lseek(handle_, static_cast<off_t>(distance), whence);
  if (pos < 0) {
    // EINVAL here means the target position would be negative.
    if (errno == EINVAL) {
      win::SetLastError(win::ERROR_NEGATIVE_SEEK);
      throw cError::FromLastError();
    }
    RaiseErrno();
  }
  if (pos >= static_cast<off_t>(0xFFFFFFFFu)) {
    // Positions are 32-bit; all bits set is the failure value.
    win::SetLastError(win::ERROR_SEEK);
    throw cError::FromLastError();
  }
  return static_cast<std::uint32_t>(pos);
}

void cFile::Truncate() {
  const off_t pos = ::lseek(handle_, 0, SEEK_CUR);
  // Cuts the file at the current position, so whatever lies past the last write is dropped.
  if (pos < 0 || ::ftruncate(handle_, pos) != 0) RaiseErrno();
}

std::uint32_t cFile::GetSize() {
  struct stat st {};
  if (::fstat(handle_, &st) != 0) RaiseErrno();
  // Only the low 32 bits survive: a file of 0x140000000 bytes reports 0x40000000.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size) & 0xFFFFFFFFu);
}

void CopyFileRange(cFile& source, cFile& destination, std::uint32_t count) {
  if (count == 0) return;
  // Example: 20000 bytes use an 8192-byte buffer and move as 8192, 8192 and 3616.
  const std::uint32_t bufferSize = std::min<std::uint32_t>(count, 8192);
  auto buffer = std::make_unique<unsigned char[]>(bufferSize);
  for (std::uint32_t remaining = count; remaining > 0;) {
    const std::uint32_t chunk = std::min(remaining, bufferSize);
    source.Read(buffer.get(), chunk);
    destination.Write(buffer.get(), chunk);
    remaining -= chunk;
  }
}

void CopyFileRangeInKernel(cFile& source, cFile& destination, std::uint32_t count) {
  std::uint32_t remaining = count;
  while (remaining > 0) {
    // Null offsets make the kernel use and advance both descriptors' file positions, so
    // CopyFileRange continues exactly where this copy stopped.
    const ssize_t n = ::copy_file_range(source.Handle(), nullptr, destination.Handle(), nullptr,
                                        remaining, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // unsupported here, or the source ended: the plain copy decides
    remaining -= static_cast<std::uint32_t>(n);
  }
  CopyFileRange(source, destination, remaining);
}

// Returns 0 on success; otherwise errno is translated to the last-error code and returned.
std::uint32_t DeletePath(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return 0;
  win::SetLastErrorFromErrno();
  return LastErrorCode();
}

std::uint32_t MovePath(const std::string& existingPath, const std::string& newPath) {
  // link + unlink refuses an existing target, as the move must; rename would
  // replace it.
  if (::link(existingPath.c_str(), newPath.c_str()) != 0) {
    const int linkErr = errno;
    if (linkErr == EEXIST) {
      win::SetLastError(win::ERROR_ALREADY_EXISTS);
      return LastErrorCode();
    }
    // Hard links may be unsupported (other file system): fall back to a rename
    // that refuses to replace.
    if (::renameat2(AT_FDCWD, existingPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0)
      return 0;
    win::SetLastErrorFromErrno();
    return LastErrorCode();
  }
  // At this point the file has two names. If the old one cannot be removed, the new link goes too,
  // so the move fails without leaving a duplicate.
  if (::unlink(existingPath.c_str()) != 0) {
    win::SetLastErrorFromErrno();
    const std::uint32_t code = LastErrorCode();
    ::unlink(newPath.c_str());
    return code;
  }
  return 0;
}
