#pragma once
// The screensaver window: which input ends the saver and which is ignored,
// the hidden cursor, answers to system commands and power events, the
// password before the saver may end, its size in each mode, and a scrolling
// error line along its top edge. Descendants hook in through ConsumeMouse,
// ConsumeKey and ErrorScrolled.
//
// The rules run on window messages (platform/ui/WinUser.h): toolkit events
// are translated and handed to WndProc, and whatever WndProc leaves alone
// gets the toolkit's own handling. Tests feed messages through Perform.
#include <QTimer>
#include <QWidget>
#include <string>

#include "platform/ui/PowerEvents.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/WinUser.h"
#include "saverwindow/RunMode.h"
#include "saverwindow/cPaintBox.h"

enum class CloseAction { caNone, caHide, caFree, caMinimize };

// Horizontal position of the error line; 99999 until first used. Shared by
// every saver window of the process, so a new text starts where the last was.
extern int ErrorScrollX;
inline constexpr int kErrorScrollUnused = 99999;

class TForm_Saver : public QWidget {
 public:
  explicit TForm_Saver(QWidget* owner = nullptr);
  ~TForm_Saver() override;

  // Hands a message to WndProc as the window system would; returns true when
  // the message was taken (no default handling), with the answer in Result.
  bool Perform(win::TMessage& message);
  bool Perform(win::UINT msg, win::WPARAM wParam = 0, win::LPARAM lParam = 0);

  void ShowError(const char* message);
  void HideError();
  void WriteIni(const char* section, const char* key, const char* value);
  static std::string ModuleFileWithExtension(const std::string& extension);

  // One step of the error line (the timer calls it every 60 ms).
  void ErrorTimerTimer();

  // Size rules: the size a requested size becomes in this mode.
  void FormCanResize(int& newWidth, int& newHeight);

  bool Closing() const { return FClosing; }
  bool ErrorShowing() const { return FErrorShowing; }
  const std::string& ErrorText() const { return FErrorText; }
  bool InputSuspended() const { return FInputSuspended; }
  bool PasswordProtected() const { return FPasswordProtected; }
  win::POINT MouseOrigin() const { return FMouseOrigin; }
  cPaintBox* PaintBox() const { return PaintBox_Main; }
  QTimer* ErrorTimerObject() const { return ErrorTimer; }

 protected:
  // Returns true when the message is taken (no default handling).
  virtual bool WndProc(win::TMessage& message);
  virtual bool ConsumeMouse(win::UINT msg);
  virtual bool ConsumeKey(win::UINT msg, win::WPARAM key);
  virtual void ErrorScrolled();

  virtual void FormShow();
  virtual void FormClose(CloseAction& action);

  // The services the rules rely on; tests replace them.
  virtual bool QueryPasswordProtected();
  // True when the close may go ahead; `why` says why a check was impossible.
  virtual bool AskPassword(std::string& why);

  // The close request: the toolkit's close, which runs FormClose.
  void Close();

  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  cPaintBox* PaintBox_Main = nullptr;
  QTimer* ErrorTimer = nullptr;
  // Suspension of the system reaches the rules as a power message.
  win::cPowerEvents* PowerEvents = nullptr;

  RunMode FMode = rmSaver;
  bool FPasswordProtected = false;
  bool FInputSuspended = false;
  win::POINT FMouseOrigin{};
  int FMouseThreshold = 8;
  bool FClosing = false;
  bool FErrorShowing = false;
  std::string FSaverName;
  std::string FErrorText;

 private:
  bool Watching() const;
  void DefaultHandling(const win::TMessage& message);
  void FollowSaverRunning(bool running);
  void GrabInput();
  void ReleaseInput();
  static constexpr int kGrabAttempts = 100;
  static constexpr int kGrabRetryMs = 50;
  int grabAttempts_ = 0;
};
