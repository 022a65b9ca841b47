/*
 * Turns one row of a bottom-up bitmap into plain colours, top row first. The shared template finds
 * the stored row, walks its pixels by bit depth and passes each colour to a small writer, so each
 * public function only says how one pixel is stored. Indexed formats (1, 4 and 8 bits) look their
 * colour up in the bitmap's colour table, and any other depth is read as three bytes a pixel.
 */
#include "images/DibRows.h"

#include "images/cBitmap.h"

namespace {

// Calls put(x, red, green, blue) for every pixel of the row.
template <typename Put>
void ForEachPixel(const cBitmap& bitmap, std::uint32_t topRow, Put put) {
  const std::uint32_t width = static_cast<std::uint32_t>(bitmap.Header.biWidth);
  // Rows are stored bottom-up, so the top row is the last one stored: with biHeight 10, topRow 0
  // maps to stored row 9 and topRow 9 to stored row 0.
  const std::uint32_t stored = static_cast<std::uint32_t>(bitmap.Header.biHeight) - 1 - topRow;
  const std::uint8_t* row = bitmap.Pixels + std::size_t{stored} * bitmap.Stride;
  auto indexed = [&](std::uint32_t x, unsigned index) {
    const RGBQUAD& c = bitmap.Colors[index];
    put(x, c.rgbRed, c.rgbGreen, c.rgbBlue);
  };
  switch (bitmap.Header.biBitCount) {
    case 1:
      // The most significant bit is the leftmost pixel: x = 10 reads byte 1 (10 >> 3) and shifts
      // it right by 7 - 2 = 5.
      for (std::uint32_t x = 0; x < width; ++x) indexed(x, (row[x >> 3] >> (7 - (x & 7))) & 1u);
      break;
    case 4:
      for (std::uint32_t x = 0; x < width; ++x)
        indexed(x, (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4));
      break;
    case 8:
      for (std::uint32_t x = 0; x < width; ++x) indexed(x, row[x]);
      break;
    default:  // three bytes a pixel: blue, green, red
      for (std::uint32_t x = 0; x < width; ++x, row += 3) put(x, row[2], row[1], row[0]);
      break;
  }
}

}  // namespace

void DibRowToRgb(const cBitmap& bitmap, std::uint32_t topRow, std::uint8_t* rgb) {
  ForEachPixel(bitmap, topRow, [rgb](std::uint32_t x, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* out = rgb + std::size_t{x} * 3;
    out[0] = r;
    out[1] = g;
    out[2] = b;
  });
}

void DibRowToXrgb(const cBitmap& bitmap, std::uint32_t topRow, std::uint32_t* xrgb) {
  ForEachPixel(bitmap, topRow, [xrgb](std::uint32_t x, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The top byte is always 0xFF, so the result is opaque whatever the source format.
    xrgb[x] = 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
  });
}
