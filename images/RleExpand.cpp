#include "images/RleExpand.h"

#include <algorithm>
#include <cstring>

namespace {

// End of line and delta are not bounded on their own, so positions could
// grow without limit on a hostile stream. Any position at or past the output
// end makes every later write fail, so holding it at the end changes nothing
// and keeps the arithmetic from wrapping.
inline void Clamp(std::size_t& q, std::size_t& r, std::size_t outSize) {
  q = std::min(q, outSize);
  r = std::min(r, outSize);
}

}  // namespace

bool ExpandRle8Stream(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                      std::size_t outSize, std::size_t stride) {
  std::size_t p = 0;  // input position
  std::size_t q = 0;  // output position, never past outSize
  std::size_t r = 0;  // start of the current row
  for (;;) {
    if (p >= inSize || inSize - p < 2) return false;
    const unsigned count = in[p];
    const unsigned value = in[p + 1];
    if (count != 0) {
      if (count > outSize - q) return false;
      std::memset(out + q, static_cast<int>(value), count);
      q += count;
      p += 2;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        r += stride;
        q = r;
        p += 2;
        break;
      case 1:  // end of bitmap
        return true;
      case 2: {  // delta
        if (inSize - p < 4) return false;
        const std::size_t dx = in[p + 2];
        const std::size_t dy = in[p + 3];
        q += dy * stride + dx;
        r += dy * stride;
        p += 4;
        break;
      }
      default: {  // absolute run, padded to a 16-bit boundary
        const std::size_t n = value;
        if (n > inSize - (p + 2) || n > outSize - q) return false;
        std::memcpy(out + q, in + p + 2, n);
        q += n;
        p += 2 + n + (n & 1);
        continue;
      }
    }
    Clamp(q, r, outSize);
  }
}

namespace {

// Puts `count` pixels alternating first, second, first... at nibble position
// (q, half). The caller has checked that the last byte touched is inside.
inline void PutNibbleRun(std::uint8_t* out, std::size_t& q, unsigned& half, unsigned count,
                         unsigned first, unsigned second) {
  if (half) {
    out[q] = static_cast<std::uint8_t>((out[q] & 0xF0u) | first);
    ++q;
    --count;
    std::swap(first, second);
  }
  const std::size_t pairs = count / 2;
  std::memset(out + q, static_cast<int>((first << 4) | second), pairs);
  q += pairs;
  if (count & 1) {
    out[q] = static_cast<std::uint8_t>(first << 4);
    half = 1;
  } else {
    half = 0;
  }
}

// Copies `count` literal pixels, packed two a byte high half first in `src`,
// to nibble position (q, half).
inline void PutNibbleLiterals(std::uint8_t* out, std::size_t& q, unsigned& half, unsigned count,
                              const std::uint8_t* src) {
  if (!half) {
    const std::size_t whole = count / 2;
    std::memcpy(out + q, src, whole);
    q += whole;
    if (count & 1) {
      out[q] = static_cast<std::uint8_t>(src[whole] & 0xF0u);
      half = 1;
    }
    return;
  }
  // Shifted by half a byte: each output byte takes the low half of one source
  // byte and the high half of the next.
  out[q] = static_cast<std::uint8_t>((out[q] & 0xF0u) | (src[0] >> 4));
  ++q;
  const unsigned rest = count - 1;
  const std::size_t whole = rest / 2;
  for (std::size_t k = 0; k < whole; ++k)
    out[q + k] = static_cast<std::uint8_t>(((src[k] & 0x0Fu) << 4) | (src[k + 1] >> 4));
  q += whole;
  if (rest & 1) {
    out[q] = static_cast<std::uint8_t>((src[whole] & 0x0Fu) << 4);
    half = 1;
  } else {
    half = 0;
  }
}

// True when `count` pixels starting at nibble position (q, half) stay inside.
inline bool NibblesFit(std::size_t q, unsigned half, unsigned count, std::size_t outSize) {
  return q < outSize && (half + count - 1) / 2 < outSize - q;
}

}  // namespace

bool ExpandRle4Stream(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                      std::size_t outSize, std::size_t stride) {
  std::size_t p = 0;
  std::size_t q = 0;
  std::size_t r = 0;
  unsigned half = 0;  // 1 when the next pixel goes into the low half of out[q]
  for (;;) {
    if (p >= inSize || inSize - p < 2) return false;
    const unsigned count = in[p];
    const unsigned value = in[p + 1];
    if (count != 0) {
      if (!NibblesFit(q, half, count, outSize)) return false;
      PutNibbleRun(out, q, half, count, value >> 4, value & 0x0Fu);
      p += 2;
      continue;
    }
    switch (value) {
      case 0:
        half = 0;
        r += stride;
        q = r;
        p += 2;
        break;
      case 1:
        return true;
      case 2: {
        if (inSize - p < 4) return false;
        const std::size_t dx = in[p + 2];
        const std::size_t dy = in[p + 3];
        const std::size_t column = 2 * (q - r) + half + dx;
        r += dy * stride;
        q = r + column / 2;
        half = static_cast<unsigned>(column & 1);
        p += 4;
        break;
      }
      default: {
        const unsigned n = value;
        const std::size_t bytes = (n + 1) / 2;
        if (bytes > inSize - (p + 2) || !NibblesFit(q, half, n, outSize)) return false;
        PutNibbleLiterals(out, q, half, n, in + p + 2);
        p += 2 + bytes + (bytes & 1);
        continue;
      }
    }
    Clamp(q, r, outSize);
  }
}
