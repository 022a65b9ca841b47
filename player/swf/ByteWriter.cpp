/*
 * Appends fixed-width values low byte first to a vector. A length written earlier can be
 * overwritten once its value is known.
 */
#include "player/swf/ByteWriter.h"

#include <bit>
#include <cmath>

namespace player::swf {

void ByteWriter::u16(std::uint16_t value)
{
    data_.push_back(static_cast<std::uint8_t>(value));
    data_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::u32(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }

// Rounds value × 256 to the nearest integer: 1.5 is written as 384.
void ByteWriter::fixed8(double value) { s16(static_cast<std::int16_t>(std::lround(value * 256.0))); }

void ByteWriter::fixed16(double value)
{
    s32(static_cast<std::int32_t>(std::llround(value * 65536.0)));
}

void ByteWriter::cstring(std::string_view text)
{
    data_.insert(data_.end(), text.begin(), text.end());
    // The terminator is appended after the text, matching what ByteCursor::cstring() reads.
    data_.push_back(0);
}

void ByteWriter::patchU32(std::size_t at, std::uint32_t value)
{
    // at() throws std::out_of_range for any byte beyond what has been written.
    for (std::size_t i = 0; i < 4; ++i)
        data_.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace player::swf
