#pragma once
// The demo movies: drifting gradient discs, a turning gradient bar, a
// bouncing picture tile and today's date from the saver's variables, ending
// with the "quit" command after about fifteen seconds.
#include <cstdint>
#include <vector>

#include "player/swf/Types.h"

struct cDemoTheme {
  player::swf::Rgba background;
  player::swf::Rgba discInner;
  player::swf::Rgba discOuter;
  player::swf::Rgba barFrom;
  player::swf::Rgba barTo;
  player::swf::Rgba text;
  int discs = 5;
  double speed = 1.0;  // of the drifting, relative
};

inline constexpr double kDemoFrameRate = 20.0;
inline constexpr int kDemoFrames = 300;  // fifteen seconds
inline constexpr int kDemoWidth = 800;   // stage, pixels
inline constexpr int kDemoHeight = 600;

// A complete movie file.
std::vector<std::uint8_t> DemoMovie(const cDemoTheme& theme);
