#pragma once
// Pictures written by the tests themselves: bitmap files assembled byte by
// byte, JPEG streams made with the library's compressor, and a scratch
// folder to put them in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct BmpSpec {
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  Bytes palette;                          // raw 4-byte entries, written as given
  std::uint32_t clrUsed = 0;
  Bytes data;                             // stored pixel data
  std::optional<std::uint32_t> sizeImage; // default: the size of data
  std::uint32_t infoSize = 40;            // larger sizes append zero bytes
  std::uint32_t gap = 0;                  // junk bytes before the data, told by bfOffBits
  std::optional<std::uint32_t> offBits;   // overrides bfOffBits
  char magic[2] = {'B', 'M'};
};

Bytes MakeBmp(const BmpSpec& spec);

// A palette of `count` entries, entry i being blue i, green 2i, red 3i.
Bytes RampPalette(unsigned count);

struct JpegSpec {
  int width = 8;
  int height = 8;
  int components = 3;         // 1 grey, 3 RGB, 4 inks
  bool ycck = false;          // four components stored as YCCK rather than CMYK
  bool adobeMarker = true;    // for four components
  Bytes samples;              // width * height * components, top row first
};

Bytes MakeJpeg(const JpegSpec& spec);

// A unique folder removed again with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Writes `prefix` bytes of junk and then `bytes`; returns the path.
  std::string Write(const std::string& name, const Bytes& bytes, std::size_t prefix = 0) const;

 private:
  std::string path_;
};

// The text of a cError raised by `action`, or "" when nothing was raised.
template <typename Action>
std::string ErrorOf(Action action);

#include "support/cError.h"

template <typename Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const cError& e) {
    return e.what();
  }
  return {};
}
