/*
 * Tests the saver window's scrolling error line: the text it builds from the saver name and
 * message, how its timer moves that text two pixels a tick from the right edge and wraps it, and
 * that painting leaves only the current text on the canvas. Before each test the fixture makes an
 * offscreen saver in saver mode, sizes it to 200x60 and resets the scroll position. That position
 * is shared state outside the window, so one test's scrolling would otherwise carry over into the
 * next.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "TestSaver.h"

namespace {

class ErrorLine : public testing::Test {
 protected:
  void SetUp() override {
    OffscreenApp();
    gRunMode = rmSaver;
    w = std::make_unique<TestSaver>();
    w->show();
    w->resize(200, 60);
    // Without this reset the first tick of a test would start wherever an earlier test left the
    // line.
    ErrorScrollX = kErrorScrollUnused;
  }
  // Pixel advance of the text in the paint box's own font, so the tick counts below follow
  // whatever font the platform supplies.
  int TextWidth(const std::string& text) const {
    return QFontMetrics(w->PaintBox()->Font).horizontalAdvance(QString::fromStdString(text));
  }
  // Non-black pixels in column x of the top `rows` rows.
  int LitPixels(int x, int rows) const {
    // Alpha is masked off, so a pixel counts as lit whenever any colour channel is non-zero
    // against the black background.
    const QImage& c = w->PaintBox()->Canvas();
    int lit = 0;
    for (int y = 0; y < rows; ++y)
      if ((c.pixel(x, y) & 0xFFFFFF) != 0) ++lit;
    return lit;
  }
  std::unique_ptr<TestSaver> w;
};

}  // namespace

// A name and a message are joined with ": ", a null message leaves only the name, and an empty
// name leaves only the message. Each ShowError also starts the scroll timer.
TEST_F(ErrorLine, TextCarriesTheSaverName) {
  struct Case {
    const char* name;
    const char* message;
    const char* text;
  } cases[] = {
      {"Waves", "Bad.", "Waves: Bad."},
      {"Waves", nullptr, "Waves"},
      {"", "Bad.", "Bad."},
      {"", nullptr, ""},
  };
  for (const Case& c : cases) {
    w->FSaverName = c.name;
    w->ShowError(c.message);
    EXPECT_EQ(w->ErrorText(), c.text);
    EXPECT_TRUE(w->ErrorShowing());
    EXPECT_TRUE(w->ErrorTimerObject()->isActive());
  }
  // Hiding must stop the timer as well as the text, so no ticks run while nothing is shown.
  w->HideError();
  EXPECT_FALSE(w->ErrorShowing());
  EXPECT_FALSE(w->ErrorTimerObject()->isActive());
}

TEST_F(ErrorLine, ScrollsTwoPixelsATickAndStartsAgainAtTheRight) {
  ASSERT_EQ(w->PaintBox()->width(), 200);
  const std::string text = "A message wider than the window is wide, by quite a bit more.";
  const int tw = TextWidth(text);
  ASSERT_GT(tw, 200);
  w->ShowError(text.c_str());
  w->ErrorTimerTimer();
  // The line starts at the window's width, 200, so the first tick puts it at 198.
  EXPECT_EQ(ErrorScrollX, 198);

  // The text leaves on the left once x + width < 0: after (200 + tw) / 2 + 1
  // ticks in all.
  const int ticks = (200 + tw) / 2 + 1;
  // One tick has already run, so this brings the total to ticks - 1. After n ticks x is 200 - 2n.
  // With tw = 400, ticks = 301: after 300 ticks x + tw = 0, which is not below 0, so the text has
  // not wrapped yet.
  for (int i = 1; i < ticks - 1; ++i) w->ErrorTimerTimer();
  EXPECT_EQ(w->scrolled, 0);
  w->ErrorTimerTimer();
  EXPECT_EQ(w->scrolled, 1);
  // On wrapping the line restarts at 200 itself, not at 198, and ErrorScrolled is called once.
  EXPECT_EQ(ErrorScrollX, 200);

  // A new text starts where the line is; the position is not reset.
  w->ErrorTimerTimer();
  w->HideError();
  w->ShowError("Other");
  // 198 is one tick on from the wrap, carried over through HideError and the new ShowError.
  EXPECT_EQ(ErrorScrollX, 198);
}

TEST_F(ErrorLine, DrawsTheTextAndLeavesNoTrail) {
  const std::string text = "Error";
  const int tw = TextWidth(text);
  const int h = QFontMetrics(w->PaintBox()->Font).height();
  // A light font colour makes the drawn glyphs count as lit against the black background.
  w->PaintBox()->FontColor = QColor(255, 255, 225);
  w->ShowError(text.c_str());
  for (int i = 0; i < 30; ++i) w->ErrorTimerTimer();  // last drawn at x = 200 - 58 = 142
  const int x = 142;
  int lit = 0;
  for (int cx = x; cx < x + tw; ++cx) lit += LitPixels(cx, h);
  EXPECT_GT(lit, 10);
  // No lit pixels to the right of the text means none of the 29 earlier, further-right positions
  // is left behind on the canvas.
  for (int cx = x + tw; cx < 200; ++cx) EXPECT_EQ(LitPixels(cx, 60), 0) << "column " << cx;
  for (int cx = 0; cx < x; ++cx) EXPECT_EQ(LitPixels(cx, 60), 0) << "column " << cx;
}
