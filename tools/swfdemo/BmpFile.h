#pragma once
// Writes 24-bit uncompressed bitmap files, the picture type the saver
// package reads without any other library.
#include <cstdint>
#include <functional>
#include <string>

struct cRgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// Every pixel comes from `pixel(x, y)`, y = 0 at the top. Raises on a write
// failure.
void WriteBmp(const std::string& path, int width, int height,
              const std::function<cRgb(int x, int y)>& pixel);
