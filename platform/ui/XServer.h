#pragma once
// Questions to the X server over a connection of our own (opened on first
// use from $DISPLAY), so they work whatever the toolkit's platform is. With no
// X server every question fails softly.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/WinUser.h"

namespace win::x11 {

struct Size {
  int width = 0;
  int height = 0;
};

bool Available();
// Whether the id names an existing window.
bool IsWindow(HWND window);
// The window's inside size.
std::optional<Size> ClientSize(HWND window);
// The active window (_NET_ACTIVE_WINDOW where a window manager keeps it,
// otherwise the input focus); 0 when unknown.
HWND ForegroundWindow();
// The server's screen-saver time-out in seconds; nullopt when the server has
// none (0) or there is no server.
std::optional<int> ScreenSaveTimeout();

// Top-level windows whose class (second WM_CLASS string) and WM_NAME match.
HWND FindTopLevelWindow(const std::string& className, const std::string& title);
// Sets a window's WM_CLASS (instance and class) and WM_NAME.
void SetClassAndName(HWND window, const std::string& className, const std::string& title);
// Sends a 32-bit client message of type `atomName` with data[0] = value.
bool SendClientMessage(HWND window, const std::string& atomName, std::uint32_t value);
// Gives a window the input focus (no window manager does it for us).
void SetInputFocus(HWND window);

// The atom number of a name (0 without a server).
std::uint32_t Atom(const std::string& name);

}  // namespace win::x11
