/*
 * Packs bit fields into bytes for a ByteWriter. Bits collect in current_ and a byte is emitted as
 * soon as its eighth bit arrives. Static helpers give the narrowest widths that hold a value and
 * the 16.16 integer of a double.
 */
#include "player/swf/BitWriter.h"

#include <cmath>
#include <stdexcept>

namespace player::swf {

void BitWriter::ub(unsigned bits, std::uint32_t value)
{
    if (bits > 32)
        throw std::invalid_argument("bit field wider than 32 bits");
    for (unsigned i = bits; i > 0; --i) {
        current_ = (current_ << 1) | ((value >> (i - 1)) & 1u);
        if (++used_ == 8) {
            out_.u8(static_cast<std::uint8_t>(current_));
            current_ = 0;
            used_ = 0;
        }
    }
}

void BitWriter::sb(unsigned bits, std::int32_t value)
{
    // At 32 bits any int32 fits, so the check is skipped; widths over 32 are refused in ub().
    if (bits < 32 && signedBits(value) > bits)
        throw std::invalid_argument("value does not fit its bit field");
    ub(bits, static_cast<std::uint32_t>(value));
}

void BitWriter::fb(unsigned bits, double value) { sb(bits, toFixed(value)); }

void BitWriter::flush()
{
    if (used_ == 0)
        return;
    // Pads the low end with zeros: three pending bits 101 become 10100000.
    out_.u8(static_cast<std::uint8_t>(current_ << (8 - used_)));
    current_ = 0;
    used_ = 0;
}

unsigned BitWriter::unsignedBits(std::uint32_t value)
{
    unsigned bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

unsigned BitWriter::signedBits(std::int32_t value)
{
    if (value == 0)
        return 0;
    // A negative value counts the bits of ~value plus a sign bit: -1 needs 1 bit, -2 needs 2 and 3
    // needs 3.
    auto magnitude = static_cast<std::uint32_t>(value < 0 ? ~value : value);
    return unsignedBits(magnitude) + 1;
}

std::int32_t BitWriter::toFixed(double value)
{
    // Rounds to the nearest step: 1.5 becomes 98304.
    return static_cast<std::int32_t>(std::llround(value * 65536.0));
}

}  // namespace player::swf
