/*
 * Turns toolkit key values and typed characters into the movies' key codes. Letters, digits and
 * function keys are worked out by offset within their contiguous ranges. Everything else goes
 * through a linear search of the one table below, which both functions share. Either function
 * returns 0 for anything it cannot place.
 */
#include "moviehost/FlashKeyCodes.h"

#include <Qt>

namespace {

struct KeyPair {
  int qt;
  int flash;
};

// Keys whose codes do not follow from their character.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},  {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},     {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},     {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},  {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},     {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},      {Qt::Key_Up, 38},       {Qt::Key_Right, 39},   {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},    {Qt::Key_Delete, 46},   {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186}, {Qt::Key_Equal, 187},  {Qt::Key_Comma, 188},  {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},   {Qt::Key_Slash, 191},   {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220}, {Qt::Key_BracketRight, 221}, {Qt::Key_Apostrophe, 222},
};

}  // namespace

int FlashKeyCode(int qtKey) {
  // Key_A to Key_Z are contiguous, so the offset keeps the capital: Key_C gives 'A' + 2 = 67.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  // F1 to F15 take consecutive codes from 112, so Key_F3 gives 112 + 2 = 114.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F15) return 112 + (qtKey - Qt::Key_F1);
  // The first match wins, which is why both Key_Tab and Key_Backtab give 9.
  for (const auto& k : kKeys)
    if (k.qt == qtKey) return k.flash;
  return 0;
}

int FlashKeyCodeOfCharacter(unsigned character) {
  // A key code names the key, not the case, so 'q' gives the same 81 as 'Q'.
  if (character >= 'a' && character <= 'z') return static_cast<int>(character - 'a' + 'A');
  if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9'))
    return static_cast<int>(character);
  switch (character) {
    case '\b': return 8;
    case '\t': return 9;
    // Both line endings give 13, the Return code.
    case '\r':
    case '\n': return 13;
    case 27: return 27;
    case ' ': return 32;
    // The table search below compares the character with toolkit key values, which matches
    // unshifted punctuation: ';' finds Key_Semicolon and gives 186.
    default: break;
  }
  // Punctuation: the key that types it on a common layout.
  for (const auto& k : kKeys)
    if (k.qt == static_cast<int>(character)) return k.flash;
  // Characters in no range and no row, such as ':', end here with 0.
  return 0;
}
