#pragma once
// Window-system questions the saver's windows ask: cursor, screen, windows
// by number. Tests may replace the cursor position.
#include <functional>

#include "platform/ui/WinUser.h"

namespace win {

struct POINT {
  int x = 0;
  int y = 0;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
};

// The cursor position in screen pixels.
POINT GetCursorPos();
// Test hook: answers GetCursorPos instead of the toolkit (empty restores it).
void SetCursorPosSource(std::function<POINT()> source);

// The primary screen's size in pixels (0 x 0 without a screen).
SIZE GetScreenSize();

HWND GetForegroundWindow();
bool IsWindow(HWND window);
// The inside size of a window; false when it does not exist.
bool GetClientSize(HWND window, SIZE& size);

// Test hook: answers GetForegroundWindow and IsWindow instead of the X
// server (empty functions restore it).
void SetWindowQuerySource(std::function<HWND()> foreground, std::function<bool(HWND)> isWindow);

}  // namespace win
