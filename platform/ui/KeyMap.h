#pragma once
// Virtual-key codes from X11 key events. The keysym decides where it names
// the key itself; where it names a shifted symbol ("!" on Shift+1) the PC
// scan code (X keycode - 8) names the key instead.
#include <cstdint>

namespace win {

// 0 when neither the keysym nor the keycode is known.
std::uint32_t VirtualKeyFromX11(std::uint32_t keysym, std::uint32_t xKeycode);

// For key events without native codes (other platforms, synthetic events):
// from the toolkit's key number. 0 when unknown.
std::uint32_t VirtualKeyFromQtKey(int qtKey);

// The key-data word of a key message: repeat count 1, scan code in bits
// 16-23, extended-key bit 24, Alt held in bit 29.
std::intptr_t KeyDataFromX11(std::uint32_t xKeycode, bool altDown);

}  // namespace win
