#pragma once
// Stand-ins for the system calls that name the saver's own file and the
// folders it may write to.
#include <string>

namespace win {

// The saver's own file: the environment variable SWFSAVER_PACKAGE when it
// names a file (so a package or saver built elsewhere can be played by the
// runtime), otherwise the running executable (/proc/self/exe).
std::string GetModuleFileName();

// A folder private to the user, ending in "/": $XDG_RUNTIME_DIR/swfsaver/ or
// else /tmp/swfsaver-UID/. It is created with mode 0700 when missing and
// refused (empty result) when it is a symbolic link, not a directory, or owned
// by someone else.
std::string GetTempPath();

// The stand-in for the Windows folder: $XDG_CACHE_HOME/swfsaver/ (by default
// ~/.cache/swfsaver/), ending in "/". Not created here.
std::string GetWindowsDirectory();

}  // namespace win
