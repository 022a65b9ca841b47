/*
 * Applies the header's scramble program to a buffer in place, byte by byte. A single-step program
 * runs one operation on every byte, and a sequence program cycles through three operation-operand
 * pairs. Reading runs the same steps as storing with the two rotations swapped, so Read undoes
 * Store.
 */
#include "package/PakScramble.h"

#include <array>

#include "package/PakFormat.h"

namespace {

constexpr unsigned char kSequenceMode = 0x06;

enum Operation : unsigned char {
  kXor = 0x1D,
  kSwapNibbles = 0x53,
  kReverseBits = 0x3D,
  kRotateRight = 0x16,  // when storing
  kRotateLeft = 0x26,   // when storing
};

// Only the low three bits of n count; a count of 0 (or 8) returns the byte unchanged.
unsigned char Rotl(unsigned char b, unsigned n) {
  n &= 7;
  return n ? static_cast<unsigned char>((b << n) | (b >> (8 - n))) : b;
}

// Example: Rotr(0x81, 1) is 0x40 | 0x80 = 0xC0.
unsigned char Rotr(unsigned char b, unsigned n) {
  n &= 7;
  return n ? static_cast<unsigned char>((b >> n) | (b << (8 - n))) : b;
}

// Built at compile time: entry v has bit i moved to bit 7 - i, so 0x01 maps to 0x80.
constexpr std::array<unsigned char, 256> MakeBitReverseTable() {
  std::array<unsigned char, 256> t{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned r = 0;
    for (unsigned bit = 0; bit < 8; ++bit)
      if (v & (1u << bit)) r |= 0x80u >> bit;
    t[v] = static_cast<unsigned char>(r);
  }
  return t;
}
constexpr auto kBitReverse = MakeBitReverseTable();

// One byte through one step; every operation but the rotations is its own
// inverse, and the two rotations are each other's.
unsigned char Apply(unsigned char op, unsigned char operand, ScrambleDirection dir,
                    unsigned char b) {
  switch (op) {
    case kXor:
      return static_cast<unsigned char>(b ^ operand);
    case kSwapNibbles:
      return static_cast<unsigned char>((b << 4) | (b >> 4));
    case kReverseBits:
      return kBitReverse[b];
    case kRotateRight:
      return dir == ScrambleDirection::Store ? Rotr(b, operand) : Rotl(b, operand);
    case kRotateLeft:
      return dir == ScrambleDirection::Store ? Rotl(b, operand) : Rotr(b, operand);
    // An unknown operation, 0x0D among them, leaves the byte as it is.
    default:
      return b;
  }
}

}  // namespace

bool ScrambleIsOn(const unsigned char program[8]) { return program[0] != kScrambleOff; }

void ScrambleBuffer(const unsigned char program[8], ScrambleDirection direction,
                    unsigned char* data, std::size_t size) {
  if (!ScrambleIsOn(program)) return;
  if (program[0] != kSequenceMode) {
    for (std::size_t i = 0; i < size; ++i) data[i] = Apply(program[0], program[1], direction, data[i]);
    return;
  }
  // Example: with the operations A, 0x0D, C, the bytes take steps 1, 2, 1, 2 and so on, so step 3
  // never runs.
  const unsigned char ops[3] = {program[2], program[4], program[6]};
  const unsigned char operands[3] = {program[3], program[5], program[7]};
  unsigned step = 0;
  for (std::size_t i = 0; i < size; ++i) {
    data[i] = Apply(ops[step], operands[step], direction, data[i]);
    // A 0x0D step restarts the cycle; otherwise the steps go round 1-2-3.
    step = ops[step] == kScrambleOff ? 0 : (step + 1) % 3;
  }
}
