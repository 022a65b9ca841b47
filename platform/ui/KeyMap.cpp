/*
 * Turns X11 key identities and toolkit key numbers into Windows-style virtual-key codes, and
 * builds the key-data word of key messages. VirtualKeyFromX11 tries arithmetic ranges first, then
 * the kKeysyms list, and only then the key's position through kScanCodes, indexed by X keycode
 * minus 8. VirtualKeyFromQtKey uses ranges and its own kQt list. Both lists are searched by
 * FromTable, and 0 means unknown throughout, so callers treat 0 as "no key". All tables are
 * constexpr, so calls need no setup and can come in any order.
 */
#include "platform/ui/KeyMap.h"

#include <Qt>
#include <array>

#include "platform/ui/VirtualKeys.h"

namespace win {
namespace {

// One mapping: from is a keysym or a toolkit key number, and vk is the virtual key it gives.
struct KeyPair {
  std::uint32_t from;
  std::uint32_t vk;
};

// Keysyms that name a key (not a shifted symbol).
constexpr KeyPair kKeysyms[] = {
    {0x0020, vk::SPACE},     {0x0027, vk::OEM_7},     {0x002C, vk::OEM_COMMA},
    {0x002D, vk::OEM_MINUS}, {0x002E, vk::OEM_PERIOD}, {0x002F, vk::OEM_2},
    {0x003B, vk::OEM_1},     {0x003D, vk::OEM_PLUS},  {0x005B, vk::OEM_4},
    {0x005C, vk::OEM_5},     {0x005D, vk::OEM_6},     {0x0060, vk::OEM_3},
    {0xFE03, 0xA5},  // AltGr: the right Alt
    {0xFF08, vk::BACK},      {0xFF09, vk::TAB},       {0xFE20, vk::TAB},  // Shift+Tab
    {0xFF0B, vk::CLEAR},     {0xFF0D, vk::RETURN},    {0xFF13, vk::PAUSE},
    {0xFF14, vk::SCROLL},    {0xFF1B, vk::ESCAPE},    {0xFF50, vk::HOME},
    {0xFF51, vk::LEFT},      {0xFF52, vk::UP},        {0xFF53, vk::RIGHT},
    {0xFF54, vk::DOWN},      {0xFF55, vk::PRIOR},     {0xFF56, vk::NEXT},
    {0xFF57, vk::END},       {0xFF61, vk::SNAPSHOT},  {0xFF63, vk::INSERT},
    {0xFF67, vk::APPS},      {0xFF7F, vk::NUMLOCK},   {0xFF8D, vk::RETURN},
    {0xFF95, vk::HOME},      {0xFF96, vk::LEFT},      {0xFF97, vk::UP},
    {0xFF98, vk::RIGHT},     {0xFF99, vk::DOWN},      {0xFF9A, vk::PRIOR},
    {0xFF9B, vk::NEXT},      {0xFF9C, vk::END},       {0xFF9D, vk::CLEAR},
    {0xFF9E, vk::INSERT},    {0xFF9F, vk::DELETE_},   {0xFFAA, vk::MULTIPLY},
    {0xFFAB, vk::ADD},       {0xFFAC, vk::SEPARATOR}, {0xFFAD, vk::SUBTRACT},
    {0xFFAE, vk::DECIMAL},   {0xFFAF, vk::DIVIDE},    {0xFFE1, vk::SHIFT},
    {0xFFE2, vk::SHIFT},     {0xFFE3, vk::CONTROL},   {0xFFE4, vk::CONTROL},
    {0xFFE5, vk::CAPITAL},   {0xFFE9, vk::MENU},      {0xFFEA, vk::MENU},
    {0xFFEB, vk::LWIN},      {0xFFEC, vk::RWIN},      {0xFFFF, vk::DELETE_},
};

// PC scan codes (set 1) of the main block, index = scan code.
constexpr std::array<std::uint8_t, 0x59> kScanCodes = [] {
  // Zero-initialised, so every scan code not set below maps to 0, meaning unknown; size 0x59
  // covers indices 0 to 0x58.
  std::array<std::uint8_t, 0x59> t{};
  const char* row1 = "1234567890";
  // Digits and letters are their own virtual-key codes, so the ASCII character is stored: scan
  // code 0x10 gives 'Q'.
  for (int i = 0; i < 10; ++i) t[0x02 + i] = static_cast<std::uint8_t>(row1[i]);
  const char* row2 = "QWERTYUIOP";
  for (int i = 0; i < 10; ++i) t[0x10 + i] = static_cast<std::uint8_t>(row2[i]);
  const char* row3 = "ASDFGHJKL";
  for (int i = 0; i < 9; ++i) t[0x1E + i] = static_cast<std::uint8_t>(row3[i]);
  const char* row4 = "ZXCVBNM";
  for (int i = 0; i < 7; ++i) t[0x2C + i] = static_cast<std::uint8_t>(row4[i]);
  t[0x01] = vk::ESCAPE;
  t[0x0C] = vk::OEM_MINUS;
  t[0x0D] = vk::OEM_PLUS;
  t[0x0E] = vk::BACK;
  t[0x0F] = vk::TAB;
  t[0x1A] = vk::OEM_4;
  t[0x1B] = vk::OEM_6;
  t[0x1C] = vk::RETURN;
  // Control at 0x1D and the shifts at 0x2A and 0x36 all map to the generic codes, with no left or
  // right variants.
  t[0x1D] = vk::CONTROL;
  t[0x27] = vk::OEM_1;
  t[0x28] = vk::OEM_7;
  t[0x29] = vk::OEM_3;
  t[0x2A] = vk::SHIFT;
  t[0x2B] = vk::OEM_5;
  t[0x33] = vk::OEM_COMMA;
  t[0x34] = vk::OEM_PERIOD;
  t[0x35] = vk::OEM_2;
  t[0x36] = vk::SHIFT;
  t[0x37] = vk::MULTIPLY;
  t[0x38] = vk::MENU;
  t[0x39] = vk::SPACE;
  t[0x3A] = vk::CAPITAL;
  // Scan codes 0x3B to 0x44 give F1 to F10 in order.
  for (int i = 0; i < 10; ++i) t[0x3B + i] = static_cast<std::uint8_t>(vk::F1 + i);
  t[0x45] = vk::NUMLOCK;
  t[0x46] = vk::SCROLL;
  // In pad the bytes 0xFF, 0xFE and 0xFD select SUBTRACT, ADD and DECIMAL, and every other byte is
  // an offset from NUMPAD0. For example, index 0 (scan 0x47) gives NUMPAD7 and index 3 (scan 0x4A)
  // gives SUBTRACT.
  const std::uint8_t pad[] = {7, 8, 9, 0xFF, 4, 5, 6, 0xFE, 1, 2, 3, 0, 0xFD};
  for (int i = 0; i < 13; ++i) {
    const std::uint8_t p = pad[i];
    t[0x47 + i] = p == 0xFF   ? static_cast<std::uint8_t>(vk::SUBTRACT)
                  : p == 0xFE ? static_cast<std::uint8_t>(vk::ADD)
                  : p == 0xFD ? static_cast<std::uint8_t>(vk::DECIMAL)
                              : static_cast<std::uint8_t>(vk::NUMPAD0 + p);
  }
  t[0x56] = vk::OEM_102;
  // F11 and F12 sit after the keypad, at 0x57 and 0x58, as F1 plus 10 and F1 plus 11.
  t[0x57] = vk::F1 + 10;
  t[0x58] = vk::F1 + 11;
  return t;
}();

// Linear search where the first entry whose from matches wins; 0 when none matches.
std::uint32_t FromTable(const KeyPair* begin, const KeyPair* end, std::uint32_t key) {
  for (const KeyPair* p = begin; p != end; ++p)
    if (p->from == key) return p->vk;
  return 0;
}

}  // namespace

std::uint32_t VirtualKeyFromX11(std::uint32_t keysym, std::uint32_t xKeycode) {
  // Lower-case letters fold to upper case: keysym 0x61 gives 0x41, the same as 'A'.
  if (keysym >= 'a' && keysym <= 'z') return keysym - 'a' + 'A';
  if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) return keysym;
  // Keysyms 0xFFB0 to 0xFFB9 map in order to NUMPAD0 to NUMPAD9.
  if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return vk::NUMPAD0 + (keysym - 0xFFB0);
  // The 24 keysyms from 0xFFBE to 0xFFD5 map to F1 onward; for example 0xFFC2 gives F1 + 4.
  if (keysym >= 0xFFBE && keysym <= 0xFFD5) return vk::F1 + (keysym - 0xFFBE);
  if (const std::uint32_t v = FromTable(std::begin(kKeysyms), std::end(kKeysyms), keysym)) return v;
  // A shifted or foreign symbol: the key's position decides.
  if (xKeycode >= 8 && xKeycode - 8 < kScanCodes.size()) return kScanCodes[xKeycode - 8];
  return 0;
}

std::uint32_t VirtualKeyFromQtKey(int qtKey) {
  // The toolkit's numbers for letters and digits equal their upper-case ASCII codes, so they pass
  // through unchanged.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return static_cast<std::uint32_t>(qtKey);
  // Key_F1 to Key_F24 are consecutive, so the offset from Key_F1 is added to F1.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return vk::F1 + static_cast<std::uint32_t>(qtKey - Qt::Key_F1);
  // Backtab and Enter give the same codes as Tab and Return, so Shift+Tab and the keypad Enter
  // read as those keys.
  static constexpr KeyPair kQt[] = {
      {Qt::Key_Space, vk::SPACE},     {Qt::Key_Escape, vk::ESCAPE},
      {Qt::Key_Tab, vk::TAB},         {Qt::Key_Backtab, vk::TAB},
      {Qt::Key_Backspace, vk::BACK},  {Qt::Key_Return, vk::RETURN},
      {Qt::Key_Enter, vk::RETURN},    {Qt::Key_Insert, vk::INSERT},
      {Qt::Key_Delete, vk::DELETE_},  {Qt::Key_Pause, vk::PAUSE},
      {Qt::Key_Print, vk::SNAPSHOT},  {Qt::Key_Home, vk::HOME},
      {Qt::Key_End, vk::END},         {Qt::Key_Left, vk::LEFT},
      {Qt::Key_Up, vk::UP},           {Qt::Key_Right, vk::RIGHT},
      {Qt::Key_Down, vk::DOWN},       {Qt::Key_PageUp, vk::PRIOR},
      {Qt::Key_PageDown, vk::NEXT},   {Qt::Key_Shift, vk::SHIFT},
      {Qt::Key_Control, vk::CONTROL}, {Qt::Key_Alt, vk::MENU},
      {Qt::Key_Meta, vk::LWIN},       {Qt::Key_CapsLock, vk::CAPITAL},
      {Qt::Key_NumLock, vk::NUMLOCK}, {Qt::Key_ScrollLock, vk::SCROLL},
      {Qt::Key_Menu, vk::APPS},       {Qt::Key_Comma, vk::OEM_COMMA},
      {Qt::Key_Minus, vk::OEM_MINUS}, {Qt::Key_Period, vk::OEM_PERIOD},
      {Qt::Key_Slash, vk::OEM_2},     {Qt::Key_Semicolon, vk::OEM_1},
      {Qt::Key_Equal, vk::OEM_PLUS},  {Qt::Key_BracketLeft, vk::OEM_4},
      {Qt::Key_Backslash, vk::OEM_5}, {Qt::Key_BracketRight, vk::OEM_6},
      {Qt::Key_Apostrophe, vk::OEM_7}, {Qt::Key_QuoteLeft, vk::OEM_3},
  };
  // A key not in the list gives 0, and KeyMessage drops the event.
  return FromTable(std::begin(kQt), std::end(kQt), static_cast<std::uint32_t>(qtKey));
}

std::intptr_t KeyDataFromX11(std::uint32_t xKeycode, bool altDown) {
  std::uint32_t data = 1;
  // A keycode below 8 has no scan code, so only the repeat count and the Alt bit can be set.
  if (xKeycode >= 8) {
    const std::uint32_t scan = xKeycode - 8;
    // The X server numbers the extended keys (arrows, right Ctrl, ...) above
    // the PC range; they carry no PC scan code of their own here.
    if (scan < 0x80)
      data |= scan << 16;
    else
      data |= 1u << 24;
  }
  // With Alt held, keycode 38 gives 0x201E0001.
  if (altDown) data |= 1u << 29;
  return static_cast<std::intptr_t>(data);
}

}  // namespace win
