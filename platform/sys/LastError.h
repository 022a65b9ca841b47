#pragma once
// The per-thread "last error" of the operating system, as the saver's code
// expects it: a Windows-style code that failing calls leave behind. Our file
// and registry stand-ins set it from errno through ErrorFromErrno.
#include "platform/sys/WinTypes.h"

namespace win {

DWORD GetLastError() noexcept;
void SetLastError(DWORD code) noexcept;

// The Windows-style code for a POSIX errno value (ERROR_GEN_FAILURE for
// values without a closer match, 0 for 0).
DWORD ErrorFromErrno(int err) noexcept;

// Sets the last error from the current errno and returns it.
DWORD SetLastErrorFromErrno() noexcept;

}  // namespace win
