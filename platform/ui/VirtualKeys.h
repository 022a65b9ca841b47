/*
 * Names virtual-key numbers as 32-bit constants for code that matches key presses by number. Keys
 * in a run are reached by offset from a named one rather than each being named: F5 is F1 + 4 =
 * 0x74. Letters and digits need no constant at all.
 */
#pragma once
// Virtual-key codes: the key numbers a movie's hot key and the window rules
// speak. Letters and digits are their upper-case ASCII codes.
#include <cstdint>

namespace win::vk {

inline constexpr std::uint32_t BACK = 0x08;
inline constexpr std::uint32_t TAB = 0x09;
inline constexpr std::uint32_t CLEAR = 0x0C;
inline constexpr std::uint32_t RETURN = 0x0D;
inline constexpr std::uint32_t SHIFT = 0x10;
inline constexpr std::uint32_t CONTROL = 0x11;
inline constexpr std::uint32_t MENU = 0x12;  // Alt
inline constexpr std::uint32_t PAUSE = 0x13;
inline constexpr std::uint32_t CAPITAL = 0x14;
inline constexpr std::uint32_t ESCAPE = 0x1B;
// Equal to the ASCII space, like the letters and digits, so a typed ' ' and SPACE compare equal.
inline constexpr std::uint32_t SPACE = 0x20;
inline constexpr std::uint32_t PRIOR = 0x21;
inline constexpr std::uint32_t NEXT = 0x22;
inline constexpr std::uint32_t END = 0x23;
inline constexpr std::uint32_t HOME = 0x24;
// LEFT, UP, RIGHT and DOWN run from 0x25 to 0x28 in that order.
inline constexpr std::uint32_t LEFT = 0x25;
inline constexpr std::uint32_t UP = 0x26;
inline constexpr std::uint32_t RIGHT = 0x27;
inline constexpr std::uint32_t DOWN = 0x28;
inline constexpr std::uint32_t SNAPSHOT = 0x2C;
inline constexpr std::uint32_t INSERT = 0x2D;
inline constexpr std::uint32_t DELETE_ = 0x2E;
// The letters 'A' to 'Z' (0x41 to 0x5A) end just below LWIN.
inline constexpr std::uint32_t LWIN = 0x5B;
inline constexpr std::uint32_t RWIN = 0x5C;
inline constexpr std::uint32_t APPS = 0x5D;
// The ten values 0x60 to 0x69 lie before MULTIPLY; only the first is named here.
inline constexpr std::uint32_t NUMPAD0 = 0x60;
inline constexpr std::uint32_t MULTIPLY = 0x6A;
inline constexpr std::uint32_t ADD = 0x6B;
inline constexpr std::uint32_t SEPARATOR = 0x6C;
inline constexpr std::uint32_t SUBTRACT = 0x6D;
inline constexpr std::uint32_t DECIMAL = 0x6E;
inline constexpr std::uint32_t DIVIDE = 0x6F;
inline constexpr std::uint32_t F1 = 0x70;   // F1..F24 are consecutive
// F10 is F1 + 9, which keeps the run of function keys unbroken.
inline constexpr std::uint32_t F10 = 0x79;
inline constexpr std::uint32_t NUMLOCK = 0x90;
inline constexpr std::uint32_t SCROLL = 0x91;
inline constexpr std::uint32_t OEM_1 = 0xBA;       // ;:
inline constexpr std::uint32_t OEM_PLUS = 0xBB;    // =+
inline constexpr std::uint32_t OEM_COMMA = 0xBC;   // ,<
inline constexpr std::uint32_t OEM_MINUS = 0xBD;   // -_
inline constexpr std::uint32_t OEM_PERIOD = 0xBE;  // .>
inline constexpr std::uint32_t OEM_2 = 0xBF;       // /?
inline constexpr std::uint32_t OEM_3 = 0xC0;       // `~
inline constexpr std::uint32_t OEM_4 = 0xDB;       // [{
inline constexpr std::uint32_t OEM_5 = 0xDC;       // \|
inline constexpr std::uint32_t OEM_6 = 0xDD;       // ]}
inline constexpr std::uint32_t OEM_7 = 0xDE;       // '"
inline constexpr std::uint32_t OEM_102 = 0xE2;     // the extra key of ISO keyboards

}  // namespace win::vk
