#pragma once
// The process's run mode and the windows that came with the command line.
// Written once at start-up, only read afterwards.
#include <cstdint>

#include "platform/ui/WinUser.h"

enum RunMode : std::uint8_t {
  rmSaver = 0,
  rmPreview = 1,
  rmSettings = 2,
  rmChangePassword = 3,
};

extern RunMode gRunMode;
// rmPreview: the window to draw into; rmChangePassword: the dialog's owner;
// rmSettings started with C: the window that had the foreground.
extern win::HWND gModeWindow;
// The window that had the foreground when the command line was read.
extern win::HWND gStartForegroundWindow;
