/*
 * Maps the toolkit's key, mouse, wheel and activation events to TMessage values with Windows-style
 * message numbers and parameter words. Key events go through KeyMap, which prefers the native X11
 * keysym and keycode and falls back to the toolkit key number. Mouse messages carry button and
 * modifier flags and the position packed by MakePointParam. Unhandled event types and unknown keys
 * give nullopt.
 */
#include "platform/ui/InputTranslator.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ui/KeyMap.h"
#include "platform/ui/VirtualKeys.h"

namespace win {
namespace {

// buttons() gives the buttons held after the event, so a release message no longer carries the
// released button's flag.
WPARAM MouseKeyFlags(const QMouseEvent& e) {
  WPARAM flags = 0;
  const Qt::MouseButtons b = e.buttons();
  if (b & Qt::LeftButton) flags |= MK_LBUTTON;
  if (b & Qt::RightButton) flags |= MK_RBUTTON;
  if (b & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (e.modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (e.modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

TMessage MouseMessage(UINT msg, const QMouseEvent& e) {
  // The event position, rounded to whole pixels by toPoint, is what MakePointParam packs.
  const QPoint p = e.position().toPoint();
  return TMessage{msg, MouseKeyFlags(e), MakePointParam(p.x(), p.y()), 0};
}

std::optional<TMessage> KeyMessage(const QKeyEvent& e, bool down) {
  std::uint32_t key = 0;
  // Repeat count 1. The toolkit-key path has no scan code, so only the Alt bit 29 is added to it.
  std::intptr_t data = 1;
  const bool alt = (e.modifiers() & Qt::AltModifier) != 0;
  if (e.nativeVirtualKey() != 0 || e.nativeScanCode() != 0) {
    key = VirtualKeyFromX11(e.nativeVirtualKey(), e.nativeScanCode());
    data = KeyDataFromX11(e.nativeScanCode(), alt);
  } else {
    key = VirtualKeyFromQtKey(e.key());
    if (alt) data |= std::intptr_t{1} << 29;
  }
  if (key == 0) return std::nullopt;
  // Bit 30 marks an auto-repeated press, meaning the key was already down.
  if (e.isAutoRepeat()) data |= std::intptr_t{1} << 30;  // the key was already down
  // Alt held, Alt itself and F10 are "system" keys.
  const bool system = alt || key == vk::MENU || key == vk::F10;
  // For example, F4 pressed with Alt held gives WM_SYSKEYDOWN, and releasing a plain A gives
  // WM_KEYUP.
  const UINT msg = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  return TMessage{msg, key, data, 0};
}

}  // namespace

std::optional<TMessage> TranslateInputEvent(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
      return KeyMessage(static_cast<const QKeyEvent&>(event), true);
    case QEvent::KeyRelease:
      return KeyMessage(static_cast<const QKeyEvent&>(event), false);
    case QEvent::MouseMove:
      return MouseMessage(WM_MOUSEMOVE, static_cast<const QMouseEvent&>(event));
    case QEvent::MouseButtonPress:
    // A double click counts as a press, so the saver sees down, up, down, up.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      const auto& m = static_cast<const QMouseEvent&>(event);
      const bool down = event.type() != QEvent::MouseButtonRelease;
      switch (m.button()) {
        case Qt::LeftButton:
          return MouseMessage(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, m);
        case Qt::RightButton:
          return MouseMessage(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, m);
        case Qt::MiddleButton:
          return MouseMessage(down ? WM_MBUTTONDOWN : WM_MBUTTONUP, m);
        default:
          return std::nullopt;
      }
    }
    case QEvent::Wheel:
      // No wheel delta or position is passed; only the fact that the wheel moved reaches the
      // saver.
      return TMessage{WM_MOUSEWHEEL, 0, 0, 0};
    case QEvent::WindowDeactivate:
      // wParam is 0 when the window loses activation and 1 when it gains it.
      return TMessage{WM_NCACTIVATE, 0, 0, 0};
    case QEvent::WindowActivate:
      return TMessage{WM_NCACTIVATE, 1, 0, 0};
    default:
      return std::nullopt;
  }
}

}  // namespace win
