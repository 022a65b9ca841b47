#pragma once
// The variables every movie is given before it plays, in the order they are
// set.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MovieDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Sound and Music: "0" when on, "2" when off. Sound3 carries the three-way
// choice's own digit (0 always, 1 once, 2 never; anything else as stored).
std::vector<std::pair<std::string, std::int32_t>> MovieVariables(const MovieDate& date,
                                                                 std::uint32_t runCount,
                                                                 std::int32_t sound,
                                                                 std::int32_t sound3,
                                                                 std::int32_t music,
                                                                 bool interactive);
