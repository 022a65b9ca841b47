#pragma once

#include <cstdint>

#include "player/swf/ByteCursor.h"

namespace player::swf {

// Reads bit fields (most significant bit first) through a ByteCursor, so the
// cursor's bounds apply. align() drops the rest of the current byte; the
// cursor is positioned after the last byte touched.
class BitReader {
public:
    explicit BitReader(ByteCursor& cursor) : cursor_(cursor) {}

    std::uint32_t ub(unsigned bits);
    std::int32_t sb(unsigned bits);
    // Signed 16.16 fixed-point field of the given width.
    double fb(unsigned bits);
    bool flag() { return ub(1) != 0; }
    void align() { available_ = 0; }

private:
    ByteCursor& cursor_;
    std::uint32_t current_ = 0;
    unsigned available_ = 0;
};

}  // namespace player::swf
