/*
 * TestSaver subclasses TForm_Saver and overrides its hooks so a test sets answers in public fields
 * and reads counters back: keys offered, password prompts, closes and error-line wraps. The
 * constructor routes cursor-position queries to gTestCursor, and the destructor clears that
 * source. Protected members are lifted to public so tests can set the saver name and reach the
 * power-event object.
 */
#pragma once
// A saver window whose services answer from the test.
#include <functional>

#include "OffscreenApp.h"
#include "platform/ui/WindowSystem.h"
#include "saverwindow/TForm_Saver.h"

// An inline variable, so all test files share one test cursor. Tests move it before sending a
// message.
inline win::POINT gTestCursor{100, 100};

class TestSaver : public TForm_Saver {
 public:
  TestSaver() {
    win::SetCursorPosSource([] { return gTestCursor; });
  }
  ~TestSaver() override { win::SetCursorPosSource({}); }

  bool consumeMouse = false;
  bool consumeKey = false;
  bool protectedByPassword = false;
  bool passwordAnswer = false;
  std::string passwordWhy;
  std::function<void()> duringPassword;
  int keysOffered = 0;
  int passwordAsked = 0;
  int closes = 0;
  int scrolled = 0;

  using TForm_Saver::FSaverName;
  using TForm_Saver::FMouseOrigin;
  using TForm_Saver::PowerEvents;

 protected:
  bool ConsumeMouse(win::UINT) override { return consumeMouse; }
  bool ConsumeKey(win::UINT, win::WPARAM) override {
    ++keysOffered;
    return consumeKey;
  }
  void ErrorScrolled() override { ++scrolled; }
  bool QueryPasswordProtected() override { return protectedByPassword; }
  // Counts the prompt and runs duringPassword as if the prompt were open. It then returns
  // passwordWhy as the reason and passwordAnswer as the result.
  bool AskPassword(std::string& why) override {
    ++passwordAsked;
    if (duringPassword) duringPassword();
    why = passwordWhy;
    return passwordAnswer;
  }
  // Counts the close, then hands over to the base so the real closing and password logic still
  // runs.
  void FormClose(CloseAction& action) override {
    ++closes;
    TForm_Saver::FormClose(action);
  }
};
