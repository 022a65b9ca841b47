#pragma once

#include <cstdint>

namespace player::avm1 {

// The order pixelDissolve visits the pixels of an area in: a shift-register
// sequence over the numbers 1 .. 2^k - 1 (the first power of two above the
// area), each naming the pixel one below it, those past the area skipped.
// The sequence visits every pixel exactly once per cycle, so a movie that
// dissolves a little at a time, passing back the seed it was given, ends
// with every pixel changed.
class DissolveOrder {
public:
    DissolveOrder(std::int64_t area, std::int64_t seed) : area_(area)
    {
        // Bitmaps hold at most 2^24 - 1 pixels.
        while (bits_ < 24 && (std::int64_t{1} << bits_) <= area_) ++bits_;
        const std::int64_t period = (std::int64_t{1} << bits_) - 1;
        const std::int64_t folded = seed % period;
        state_ = (folded < 0 ? folded + period : folded) + 1;
    }

    // The next pixel index, below the area.
    std::int64_t next()
    {
        std::int64_t index;
        do {
            index = state_ - 1;
            step();
        } while (index >= area_);
        return index;
    }

    // The seed that carries on where this order stopped.
    std::int64_t seed() const { return state_ - 1; }

private:
    // A Galois shift register whose taps give the full period for the
    // register's width (each checked to cycle through all 2^k - 1 states).
    void step()
    {
        static constexpr std::uint64_t kTaps[25] = {
            0, 0x1, 0x3, 0x6, 0xc, 0x14, 0x30, 0x60, 0xb8, 0x110, 0x240, 0x500, 0x829,
            0x100d, 0x2015, 0x6000, 0xd008, 0x12000, 0x20400, 0x40023, 0x90000, 0x140000, 0x300000, 0x420000, 0xe10000};
        const std::uint64_t s = static_cast<std::uint64_t>(state_);
        state_ = static_cast<std::int64_t>((s >> 1) ^ ((s & 1) ? kTaps[bits_] : 0));
    }

    std::int64_t area_;
    int bits_ = 1;
    std::int64_t state_ = 1;
};

}  // namespace player::avm1
