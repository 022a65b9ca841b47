/*
 * Keeps a per-thread last-error code with Windows error names and turns errno values into such
 * codes. Lookup scans a fixed table in which several errno values share one code; errno 0 gives
 * ERROR_SUCCESS, and any value not listed gives ERROR_GEN_FAILURE.
 */
#include "platform/sys/LastError.h"

#include <cerrno>

namespace win {
namespace {

// Each thread sees only the code it set itself, starting at 0.
thread_local DWORD t_lastError = 0;

struct ErrnoMapping {
  int err;
  DWORD code;
};

constexpr ErrnoMapping kErrnoMap[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EROFS, ERROR_WRITE_PROTECT},
    {ESPIPE, ERROR_SEEK},
    {EIO, ERROR_GEN_FAILURE},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EBUSY, ERROR_BUSY},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_HANDLE_DISK_FULL},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EOVERFLOW, ERROR_INVALID_PARAMETER},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {ENOSYS, ERROR_INVALID_FUNCTION},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
};

}  // namespace

DWORD GetLastError() noexcept { return t_lastError; }

void SetLastError(DWORD code) noexcept { t_lastError = code; }

DWORD ErrorFromErrno(int err) noexcept {
  if (err == 0) return ERROR_SUCCESS;
  for (const auto& m : kErrnoMap)
    if (m.err == err) return m.code;
  return ERROR_GEN_FAILURE;
}

DWORD SetLastErrorFromErrno() noexcept {
  // errno is read once, first, and the mapped code is both stored and returned; for example,
  // ENOSPC stores and returns ERROR_DISK_FULL.
  const DWORD code = ErrorFromErrno(errno);
  t_lastError = code;
  return code;
}

}  // namespace win
