#pragma once
// Modal boxes: the "Error" box, ShowMessage and the general message box.
#include <functional>
#include <string>

#include "platform/ui/WinUser.h"

class QWidget;

namespace win {

// Routes ReportError's box to a modal box captioned "Error" with the error
// icon and an OK button.
void InstallErrorBox();

// A box captioned with the application title, the text and an OK button.
void ShowMessage(const std::string& text);

// The box of MB_OK / MB_OKCANCEL / MB_YESNO with an MB_ICON* icon; returns
// IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT flags);

// Test hook: every box is answered by `responder` instead of being shown
// (empty restores the real boxes).
using MessageBoxResponder =
    std::function<int(const std::string& caption, const std::string& text, UINT flags)>;
void SetMessageBoxResponder(MessageBoxResponder responder);

}  // namespace win
