/*
 * Checks the mapping of X11 keysym and keycode pairs and Qt key codes to Windows virtual keys. It
 * also checks TranslateInputEvent, which turns Qt key and mouse events into message records
 * carrying Msg, WParam and LParam. Qt events need an application object, so OffscreenApp is
 * created first in each event test.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include "OffscreenApp.h"
#include "platform/ui/InputTranslator.h"
#include "platform/ui/KeyMap.h"
#include "platform/ui/VirtualKeys.h"

using namespace win;

TEST(KeyMap, KeysymsAndScanCodes) {
  struct Case {
    std::uint32_t keysym, keycode, vk;
  } cases[] = {
      {'a', 38, 'A'},          // lower-case letter
      {'A', 38, 'A'},          // Shift gives the upper-case keysym
      {'1', 10, '1'},
      {'!', 10, '1'},          // Shift+1: the keysym is the symbol, the key is "1"
      {'@', 11, '2'},
      {':', 47, vk::OEM_1},    // Shift+; on a US layout
      {0xFF1B, 9, vk::ESCAPE},
      {0xFF0D, 36, vk::RETURN},
      {0xFF51, 113, vk::LEFT},
      {0xFFBE, 67, vk::F1},
      {0xFFC7, 76, vk::F10},
      {0xFFE9, 64, vk::MENU},
      {0xFFB5, 84, vk::NUMPAD0 + 5},
      {0xFF96, 83, vk::LEFT},  // keypad 4 without Num Lock
      {0x00E4, 48, vk::OEM_7}, // a foreign letter on the apostrophe key
      {0x1234567, 300, 0},     // unknown
  };
  // The keycode settles which key a shifted symbol came from: '!' and '@' map to '1' and '2', and
  // 0x1234567 with keycode 300 maps to 0, meaning no key.
  for (const Case& c : cases)
    EXPECT_EQ(VirtualKeyFromX11(c.keysym, c.keycode), c.vk) << std::hex << c.keysym;
}

TEST(KeyMap, QtKeyFallback) {
  // Keys that name a character give its upper-case letter; Key_Exclam has no key of its own and
  // gives 0.
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Q), 'Q');
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F12), vk::F1 + 11);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Escape), vk::ESCAPE);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Exclam), 0u);
}

TEST(InputTranslator, KeysBecomeKeyMessages) {
  OffscreenApp();
  // Shift+1 under xcb: keycode 10, keysym '!'.
  QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 10, '!', 1, "!");
  auto m = TranslateInputEvent(shifted);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Msg, WM_KEYDOWN);
  EXPECT_EQ(m->WParam, WPARAM{'1'});
  // Bits 16 to 23 of LParam hold the scan code.
  EXPECT_EQ((m->LParam >> 16) & 0xFF, 2);  // PC scan code of "1"

  QKeyEvent altX(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, 53, 'x', 8, "x");
  m = TranslateInputEvent(altX);
  ASSERT_TRUE(m);
  // Alt turns the press into WM_SYSKEYDOWN and sets bit 29 of LParam.
  EXPECT_EQ(m->Msg, WM_SYSKEYDOWN);
  EXPECT_EQ(m->WParam, WPARAM{'X'});
  EXPECT_NE(m->LParam & (1 << 29), 0);

  QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier, 76, 0xFFC7, 0);
  // F10 becomes WM_SYSKEYDOWN even with no modifier held.
  EXPECT_EQ(TranslateInputEvent(f10)->Msg, WM_SYSKEYDOWN);

  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, 'a', 0, "a");
  EXPECT_EQ(TranslateInputEvent(release)->Msg, WM_KEYUP);

  // No native codes (synthetic events): the toolkit's key decides.
  QKeyEvent synthetic(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  // A synthetic event has no keycode or keysym, so Qt's key code gives the virtual key.
  m = TranslateInputEvent(synthetic);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->WParam, WPARAM{vk::SPACE});
}

TEST(InputTranslator, MouseMessages) {
  OffscreenApp();
  const QPointF at(12, 34);
  struct Case {
    QEvent::Type type;
    Qt::MouseButton button;
    UINT msg;
  } cases[] = {
      {QEvent::MouseButtonPress, Qt::LeftButton, WM_LBUTTONDOWN},
      {QEvent::MouseButtonPress, Qt::RightButton, WM_RBUTTONDOWN},
      {QEvent::MouseButtonPress, Qt::MiddleButton, WM_MBUTTONDOWN},
      {QEvent::MouseButtonRelease, Qt::LeftButton, WM_LBUTTONUP},
      {QEvent::MouseMove, Qt::NoButton, WM_MOUSEMOVE},
  };
  for (const Case& c : cases) {
    QMouseEvent e(c.type, at, at, c.button, c.button, Qt::NoModifier);
    auto m = TranslateInputEvent(e);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Msg, c.msg);
    // The event position (12, 34) is packed into LParam and read back with PointParamX and
    // PointParamY.
    EXPECT_EQ(PointParamX(m->LParam), 12);
    EXPECT_EQ(PointParamY(m->LParam), 34);
  }
  QMouseEvent back(QEvent::MouseButtonPress, at, at, Qt::BackButton, Qt::BackButton,
                   Qt::NoModifier);
  // The back button has no matching message, so the result is empty.
  EXPECT_FALSE(TranslateInputEvent(back));
}
