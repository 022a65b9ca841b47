#pragma once
// The screensaver switches of the command line and the windows they name.
#include <string>

#include "platform/ui/WinUser.h"
#include "saverwindow/RunMode.h"

// Sets gRunMode, gModeWindow and gStartForegroundWindow from the argument
// text and returns the run mode.
RunMode ParseCommandLine(const std::string& text);

// A decimal window number (after an optional ':' and white space), when the
// window exists; otherwise 0.
win::HWND WindowFromText(const char* text);

// True for the argument text that asks for permanent interactive play.
bool IsInteractiveCommandLine(const std::string& text);

// The argument text of a command line given as separate arguments: the
// arguments after the program, joined by one blank each.
std::string ArgumentText(int argc, char** argv);
