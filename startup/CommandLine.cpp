/*
 * Turns the screensaver switches into a run mode and the window it concerns. /S is the saver, /P
 * or /L a preview in the given window, and /C settings for the foreground window. /A is a password
 * change for the given window, and anything else is settings with no window.
 */
#include "startup/CommandLine.h"

#include <strings.h>

#include <cctype>
#include <climits>

#include "platform/ui/WindowSystem.h"

win::HWND WindowFromText(const char* text) {
  const char* p = text;
  if (*p == ':') ++p;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  // A sign is accepted, but a minus always yields 0.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    // Saturate instead of overflowing: no window has such a number anyway.
    if (value < LLONG_MAX / 10) value = value * 10 + (*p - '0');
    ++p;
  }
  // Numbers beyond 32 bits are refused; for example ":123" gives 123 only when IsWindow accepts
  // that window.
  if (negative || value <= 0 || value > 0xFFFFFFFFLL) return 0;
  const auto window = static_cast<win::HWND>(value);
  return win::IsWindow(window) ? window : 0;
}

RunMode ParseCommandLine(const std::string& text) {
  gStartForegroundWindow = win::GetForegroundWindow();
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  // One leading dash or slash is dropped, so "-s", "/S" and "s" all select the saver.
  if (*p == '-' || *p == '/') ++p;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  switch (c) {
    case 'S':
      gRunMode = rmSaver;
      gModeWindow = 0;
      break;
    case 'P':
    case 'L':
      gRunMode = rmPreview;
      gModeWindow = WindowFromText(p + 1);
      break;
    case 'C':
      gRunMode = rmSettings;
      gModeWindow = win::GetForegroundWindow();
      break;
    case 'A':
      gRunMode = rmChangePassword;
      gModeWindow = WindowFromText(p + 1);
      break;
    default:
      gRunMode = rmSettings;
      gModeWindow = 0;
      break;
  }
  return gRunMode;
}

bool IsInteractiveCommandLine(const std::string& text) {
  return strcasecmp(text.c_str(), "/s /i") == 0;
}

std::string ArgumentText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}
