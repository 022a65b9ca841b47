/*
 * Holds the run-mode globals, defaulting to settings mode with no windows.
 */
#include "saverwindow/RunMode.h"

RunMode gRunMode = rmSettings;
win::HWND gModeWindow = 0;
win::HWND gStartForegroundWindow = 0;
