/*
 * Builds a 24-bit uncompressed bitmap in memory and writes it to path in one go: a 14-byte file
 * header, a 40-byte information header, then the rows from bottom to top, each pixel as blue,
 * green, red, each row zero-padded to a multiple of four bytes. The pixel callback is asked for
 * every x and y, and a std::runtime_error is thrown if the stream failed at any point.
 */
#include "tools/swfdemo/BmpFile.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

// Writes the low 16 bits of v little-endian; Put32 writes the low half and then the high half.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

void WriteBmp(const std::string& path, int width, int height,
              const std::function<cRgb(int x, int y)>& pixel) {
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  // A width of 1 gives 3 bytes, rounded up to 4; a width of 5 gives 15, rounded up to 16.
  const std::uint32_t stride = (w * 3 + 3) & ~3u;  // rows are padded to four bytes
  const std::uint32_t headers = 14 + 40;
  std::vector<std::uint8_t> out;
  out.reserve(headers + stride * h);
  out.push_back('B');
  out.push_back('M');
  Put32(out, headers + stride * h);
  Put32(out, 0);
  // Pixel data starts right after both headers, at byte 54.
  Put32(out, headers);
  Put32(out, 40);  // the information header's size
  Put32(out, w);
  Put32(out, h);  // positive: the bottom row comes first
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // no compression
  Put32(out, stride * h);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // Rows are written from y = height - 1 down to 0, matching the positive height in the header.
  for (int y = height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      const cRgb c = pixel(x, y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    // Zeros fill the row up to stride.
    out.resize(start + stride, 0);
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // A stream that failed to open also fails the write, so this single check covers both cases.
  if (!file) throw std::runtime_error("cannot write " + path);
}
