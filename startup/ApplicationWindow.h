#pragma once
// The application's hidden top-level window: an unmapped X window of class
// "TApplication" named with the application title, by which a second
// instance finds this one and asks it to come forward.
#include <QAbstractNativeEventFilter>
#include <QWindow>
#include <memory>
#include <string>

#include "platform/ui/WinUser.h"

inline constexpr char kRestoreMessage[] = "_SWFSAVER_RESTORE";

class cApplicationWindow : public QAbstractNativeEventFilter {
 public:
  cApplicationWindow();
  ~cApplicationWindow() override;

  // The title by which the window is found ("" hides it from the search).
  void SetTitle(const std::string& title);
  win::HWND Handle() const;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  // Asks the first instance with this title to restore and raise its last
  // active window; false when there is none.
  static bool BringForward(const std::string& title);

  // What the request does here: restore and raise the window the user last
  // worked in (a modal dialog before its owner).
  static void RestoreLastActive();

 private:
  std::unique_ptr<QWindow> window_;
  std::uint32_t restoreAtom_ = 0;
};
