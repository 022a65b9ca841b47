#pragma once
// The system's screensaver settings as the saver asks for them: the
// "a screensaver is running" flag and the idle time-out.
#include <functional>
#include <optional>

namespace win {

// The running flag is kept per user (a marker file in the user's private
// temporary folder), so other programs of the user can see it. Returns false
// when it cannot be changed.
bool SetScreenSaverRunning(bool running);
// nullopt when the flag cannot be read.
std::optional<bool> GetScreenSaverRunning();

// Called in this process after every change of the flag (the full-screen
// window grabs or releases input on it).
void SetScreenSaverRunningListener(std::function<void(bool running)> listener);

// The idle time-out in seconds: the X server's screen-saver time-out; nullopt
// when there is none.
std::optional<int> GetScreenSaveTimeout();

}  // namespace win
