#pragma once
// The optional byte scrambling of a package's index and data blocks, driven
// by the eight-byte program in the header: p0 0x0D is off, 0x06 is a cycle of
// three (operation, operand) steps, anything else a single step (p0, p1).
#include <cstddef>
#include <cstdint>

enum class ScrambleDirection { Store, Read };

// Transforms `size` bytes in place; every buffer starts its cycle at step 1.
void ScrambleBuffer(const unsigned char program[8], ScrambleDirection direction,
                    unsigned char* data, std::size_t size);

// True when the program turns scrambling on (p0 is not 0x0D).
bool ScrambleIsOn(const unsigned char program[8]);
