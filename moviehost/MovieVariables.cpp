/*
 * Builds the ordered name and value list a movie is given before it plays. It turns the stored
 * sound and music switches into the movie's convention of 0 for on and 2 for off.
 */
#include "moviehost/MovieVariables.h"

std::vector<std::pair<std::string, std::int32_t>> MovieVariables(const MovieDate& date,
                                                                 std::uint32_t runCount,
                                                                 std::int32_t sound,
                                                                 std::int32_t sound3,
                                                                 std::int32_t music,
                                                                 bool interactive) {
  // Any nonzero Sound or Music setting becomes 0 and zero becomes 2. The run count is cast to a
  // signed 32-bit value.
  return {
      {"SS_Year", date.year},
      {"SS_Month", date.month},
      {"SS_Day", date.day},
      {"SS_RunCount", static_cast<std::int32_t>(runCount)},
      {"SS_Sound", sound != 0 ? 0 : 2},
      {"SS_Sound3", sound3},
      {"SS_Music", music != 0 ? 0 : 2},
      {"SS_Interactive", interactive ? 1 : 0},
  };
}
