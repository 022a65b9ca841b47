/*
 * Reads bit fields most significant bit first from bytes fetched one at a time from the cursor;
 * the unread low bits of the last byte are kept between calls.
 */
#include "player/swf/BitReader.h"

namespace player::swf {

std::uint32_t BitReader::ub(unsigned bits)
{
    if (bits > 32)
        cursor_.fail("bit field wider than 32 bits");
    std::uint64_t value = 0;
    while (bits > 0) {
        if (available_ == 0) {
            current_ = cursor_.u8();
            available_ = 8;
        }
        unsigned take = bits < available_ ? bits : available_;
        // Takes the highest unread bits of the byte. Reading 5 and then 5 bits takes 5 here, then
        // the last 3 of this byte and 2 from the next.
        unsigned shift = available_ - take;
        value = (value << take) | ((current_ >> shift) & ((1u << take) - 1u));
        available_ -= take;
        bits -= take;
    }
    return static_cast<std::uint32_t>(value);
}

std::int32_t BitReader::sb(unsigned bits)
{
    if (bits == 0)
        return 0;
    std::uint32_t raw = ub(bits);
    // Sign-extends from the field's top bit: the 5-bit field 11110 (30) becomes -2.
    if (bits < 32 && (raw & (1u << (bits - 1))) != 0)
        raw |= ~((1u << bits) - 1u);
    return static_cast<std::int32_t>(raw);
}

double BitReader::fb(unsigned bits) { return static_cast<double>(sb(bits)) / 65536.0; }

}  // namespace player::swf
