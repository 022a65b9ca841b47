#pragma once
// Writing a bitmap out as an ordinary picture file, top row first.
#include <cstdint>
#include <string>
#include <vector>

class cBitmap;

// An 8-bit RGB PNG of the picture.
std::vector<std::uint8_t> EncodePng(const cBitmap& bitmap);

// A binary PPM ("P6", maximum 255) of the picture.
std::vector<std::uint8_t> EncodePpm(const cBitmap& bitmap);

// Writes the picture to `outPath`: PPM when the name ends in ".ppm" (any
// letter case), PNG otherwise. Raises cError when the bitmap holds no pixels
// or the file cannot be written; a partly written file is removed.
void SaveImageFile(const cBitmap& bitmap, const std::string& outPath);
