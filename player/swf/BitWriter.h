#pragma once

#include <cstdint>

#include "player/swf/ByteWriter.h"

namespace player::swf {

// Packs bit fields most significant bit first; flush() pads the last byte
// with zeros and must be called before byte-sized data follows.
class BitWriter {
public:
    explicit BitWriter(ByteWriter& out) : out_(out) {}
    ~BitWriter() { flush(); }
    BitWriter(const BitWriter&) = delete;
    BitWriter& operator=(const BitWriter&) = delete;

    void ub(unsigned bits, std::uint32_t value);
    void sb(unsigned bits, std::int32_t value);
    void fb(unsigned bits, double value);
    void flag(bool value) { ub(1, value ? 1u : 0u); }
    void flush();

    // Smallest widths that hold a value.
    static unsigned unsignedBits(std::uint32_t value);
    static unsigned signedBits(std::int32_t value);
    static std::int32_t toFixed(double value);

private:
    ByteWriter& out_;
    std::uint32_t current_ = 0;
    unsigned used_ = 0;
};

}  // namespace player::swf
