#pragma once
// Reading a bitmap's rows as plain colours, top row first, whatever its
// pixel format: the common ground of every export and display conversion.
#include <cstdint>

class cBitmap;

// Row `topRow` (0 is the top of the picture) as biWidth red, green, blue
// byte triples. The bitmap must hold pixels and topRow be below biHeight.
void DibRowToRgb(const cBitmap& bitmap, std::uint32_t topRow, std::uint8_t* rgb);

// The same row as 0xFFRRGGBB words.
void DibRowToXrgb(const cBitmap& bitmap, std::uint32_t topRow, std::uint32_t* xrgb);
