#pragma once
// The saver's start-up: run mode, single instance, the mode's window, the
// message loop, and whatever escapes from it.
#include <QWidget>
#include <string>

// Only in the full-screen run: tells the system whether a screensaver runs.
void MarkSaverRunning(bool running);

// Creates the window of the run mode (null when the mode has none); the
// preview window is already embedded.
QWidget* CreateModeWindow();

// The whole run; always 0.
int RunSaver(int& argc, char** argv);
