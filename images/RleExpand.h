#pragma once
// Expansion of the two run-length encodings of bitmap files into bottom-up
// rows. Runs are bounded by the whole output block, not by the row, and a
// run that would write past the block fails. The functions write nothing
// outside [out, out + outSize) and read nothing outside [in, in + inSize).
#include <cstddef>
#include <cstdint>

// 8 bits per pixel. False on a malformed stream (a unit past the input end, a
// run past the output, no end-of-bitmap escape).
bool ExpandRle8Stream(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                      std::size_t outSize, std::size_t stride);

// 4 bits per pixel, the leftmost pixel in the high half of a byte.
bool ExpandRle4Stream(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                      std::size_t outSize, std::size_t stride);
