/*
 * Reads checked little-endian values from a span. Each read calls need() before touching the data,
 * and both need() and fail() throw SwfError carrying the offset in the whole movie (the window's
 * base plus the position). Sub-cursors view the same bytes with their own base, so their errors
 * also point into the whole movie.
 */
#include "player/swf/ByteCursor.h"

#include <bit>
#include <cstring>

#include "player/swf/SwfError.h"

namespace player::swf {

ByteCursor::ByteCursor(std::span<const std::uint8_t> data, std::size_t baseOffset)
    : data_(data), base_(baseOffset)
{
}

void ByteCursor::need(std::size_t count) const
{
    // Compares against remaining() instead of adding to the position, so a huge count cannot wrap
    // around.
    if (count > remaining())
        fail("needs " + std::to_string(count) + " bytes, only " + std::to_string(remaining()) +
             " left");
}

void ByteCursor::fail(const std::string& message) const
{
    throw SwfError(message, offset());
}

std::uint8_t ByteCursor::u8()
{
    need(1);
    return data_[pos_++];
}

std::uint16_t ByteCursor::u16()
{
    need(2);
    auto value = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return value;
}

std::uint32_t ByteCursor::u32()
{
    need(4);
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return value;
}

std::int16_t ByteCursor::s16() { return static_cast<std::int16_t>(u16()); }

std::int32_t ByteCursor::s32() { return static_cast<std::int32_t>(u32()); }

float ByteCursor::f32() { return std::bit_cast<float>(u32()); }

double ByteCursor::f64()
{
    // The low word comes first, and each half is read and checked on its own.
    std::uint64_t low = u32();
    std::uint64_t high = u32();
    return std::bit_cast<double>((high << 32) | low);
}

// A raw value of 384 gives 1.5.
float ByteCursor::fixed8() { return static_cast<float>(s16()) / 256.0f; }

double ByteCursor::fixed16() { return static_cast<double>(s32()) / 65536.0; }

std::string ByteCursor::cstring()
{
    const auto* begin = data_.data() + pos_;
    // Searches only the rest of the window. With no terminator, or nothing left, this fails
    // without moving.
    const void* end = std::memchr(begin, 0, remaining());
    if (end == nullptr)
        fail("text without terminator");
    auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - begin);
    std::string text(reinterpret_cast<const char*>(begin), length);
    // The +1 consumes the terminator.
    pos_ += length + 1;
    return text;
}

std::span<const std::uint8_t> ByteCursor::bytes(std::size_t count)
{
    need(count);
    // The span views the cursor's bytes without copying them.
    auto result = data_.subspan(pos_, count);
    pos_ += count;
    return result;
}

std::span<const std::uint8_t> ByteCursor::rest() { return bytes(remaining()); }

void ByteCursor::skip(std::size_t count)
{
    need(count);
    pos_ += count;
}

ByteCursor ByteCursor::sub(std::size_t count)
{
    // The offset is taken before bytes() advances, so the new cursor's offsets start where its
    // window starts.
    std::size_t start = offset();
    return ByteCursor(bytes(count), start);
}

}  // namespace player::swf
