/*
 * Checks the byte scrambler, which applies an eight-byte program of operation and operand pairs to
 * a buffer in the Store or Read direction. Stored runs the Store direction on a copy of the data.
 * The cases check each single operation with a known result, then the stepping mode led by 0x06. A
 * randomized round trip then shows that Read undoes Store.
 */
#include "package/PakScramble.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Takes data by value, so the caller's vector is left as it was and the scrambled copy is
// returned; every program passed here is eight bytes long.
std::vector<unsigned char> Stored(const std::vector<unsigned char>& program,
                                  std::vector<unsigned char> data) {
  ScrambleBuffer(program.data(), ScrambleDirection::Store, data.data(), data.size());
  return data;
}

TEST(Scramble, OffLeavesEverythingAlone) {
  // A program whose first byte is 0x0D counts as scrambling off, and storing then leaves the bytes
  // as they were.
  const std::vector<unsigned char> off(8, 0x0D);
  EXPECT_FALSE(ScrambleIsOn(off.data()));
  EXPECT_EQ(Stored(off, {1, 2, 3}), (std::vector<unsigned char>{1, 2, 3}));
}

TEST(Scramble, SingleModeOperations) {
  struct Case {
    unsigned char op, operand, in, stored;
  } cases[] = {
      {0x1D, 0x5A, 0x0F, 0x55},  // exclusive-or
      {0x53, 0, 0x1E, 0xE1},     // nibble swap
      {0x3D, 0, 0x01, 0x80},     // bit reversal
      {0x3D, 0, 0x36, 0x6C},
      {0x16, 1, 0x01, 0x80},     // rotate right when storing
      {0x26, 1, 0x81, 0x03},     // rotate left when storing
      {0x16, 9, 0x01, 0x80},     // operand taken mod 8
      {0x16, 8, 0xA5, 0xA5},
      {0x26, 16, 0xA5, 0xA5},
      {0x26, 0, 0xA5, 0xA5},
      {0x44, 0x77, 0x12, 0x12},  // unknown operation: unchanged
  };
  // Worked values: 0x0F xor 0x5A = 0x55; 0x36 = 00110110 reversed is 01101100 = 0x6C; 0x81 rotated
  // left by one is 0x03; operand 9 acts as 9 mod 8 = 1, so 0x01 rotated right gives 0x80, while 8,
  // 16 and 0 rotate by nothing.
  for (const auto& c : cases) {
    // Only the first pair is set; the six zero bytes after it leave the later steps unused.
    const std::vector<unsigned char> program = {c.op, c.operand, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Stored(program, {c.in})[0], c.stored) << int(c.op) << "/" << int(c.operand);
  }
}

TEST(Scramble, SequenceRestartsOnSkipStepAndCyclesWithPeriodThree) {
  // Step 2 is 0x0D: bytes alternate between xor and unchanged.
  const std::vector<unsigned char> alternate = {0x06, 0x99, 0x1D, 0x0F, 0x0D, 0x00, 0x1D, 0xFF};
  EXPECT_EQ(Stored(alternate, {0, 0, 0, 0, 0}), (std::vector<unsigned char>{0x0F, 0, 0x0F, 0, 0x0F}));
  // With 0x06 first and three xor steps of 1, 2 and 4, zero bytes come out 1, 2, 4 and then repeat
  // from the first step.
  const std::vector<unsigned char> three = {0x06, 0, 0x1D, 0x01, 0x1D, 0x02, 0x1D, 0x04};
  EXPECT_EQ(Stored(three, {0, 0, 0, 0, 0, 0, 0}),
            (std::vector<unsigned char>{1, 2, 4, 1, 2, 4, 1}));
}

TEST(Scramble, ReadingInvertsStoringForEveryProgramShape) {
  std::mt19937 rng(7);
  const unsigned char ops[] = {0x1D, 0x53, 0x3D, 0x16, 0x26, 0x0D, 0x00};
  for (int round = 0; round < 200; ++round) {
    std::vector<unsigned char> program(8);
    for (auto& b : program) b = ops[rng() % 7];
    // Odd rounds use the 0x06 stepping mode; even rounds pick one of the first six operations, so
    // 0x00 never leads a program.
    program[0] = round % 2 ? 0x06 : ops[rng() % 6];
    // Every odd byte is an operand, so each operation gets a random operand, including rotations
    // by 8 or more.
    for (int i = 1; i < 8; i += 2) program[i] = static_cast<unsigned char>(rng());
    // 37 bytes is not a multiple of three, so a stepping cycle stops partway through.
    std::vector<unsigned char> data(37);
    for (auto& b : data) b = static_cast<unsigned char>(rng());
    auto copy = data;
    ScrambleBuffer(program.data(), ScrambleDirection::Store, copy.data(), copy.size());
    ScrambleBuffer(program.data(), ScrambleDirection::Read, copy.data(), copy.size());
    EXPECT_EQ(copy, data);
  }
}

}  // namespace
