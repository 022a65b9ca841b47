#pragma once
// Fitting the saver into the desktop's screensaver conventions: drawing
// inside a preview window, whether the desktop asks for a password, asking
// for it and checking it, and the password change.
#include <string>

#include "platform/ui/WinUser.h"

class QWidget;

// Makes the saver window a disabled child of the preview window (the mode
// window of the command line) at that window's size, and follows its size
// until it is destroyed, which closes the saver window. `appWindow` is the
// application's own top-level window, if the toolkit has one (may be null).
void EmbedInPreview(QWidget* appWindow, QWidget* saverWindow);

// "Control Panel\Desktop" of the current user: ScreenSaveUsePassword not 0,
// or ScreenSaverIsSecure not "0".
bool IsPasswordProtected();

// Asks for the current user's login password and checks it. True when it
// was accepted. When no check is possible the answer is false (a saver that
// cannot check must not let the desktop go), with the reason in `why`.
bool VerifyPassword(QWidget* owner, std::string* why);

// The password change: there is none on this platform; does nothing.
void ChangePassword(win::HWND owner);
