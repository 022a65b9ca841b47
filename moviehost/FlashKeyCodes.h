#pragma once
// Movies name keys by the key codes of the system they were made on (letters
// by their capital, digits by themselves, arrows 37 to 40 ...). These turn
// the toolkit's keys and typed characters into those codes.

// The code for a toolkit key (Qt::Key), 0 when movies have no code for it.
int FlashKeyCode(int qtKey);
// The code of the key that types a character (the hot keys arrive as typed
// characters only).
int FlashKeyCodeOfCharacter(unsigned character);
