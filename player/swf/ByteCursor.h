#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace player::swf {

// Reads little-endian values from a fixed window of bytes. Every read is
// checked against the window's end and throws SwfError instead of running
// past it; lengths found in the data are never trusted, only checked.
class ByteCursor {
public:
    ByteCursor() = default;
    // baseOffset: where the window starts in the whole movie, for error reports.
    explicit ByteCursor(std::span<const std::uint8_t> data, std::size_t baseOffset = 0);

    std::size_t size() const { return data_.size(); }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    // Offset of the read position within the whole movie.
    std::size_t offset() const { return base_ + pos_; }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t s16();
    std::int32_t s32();
    float f32();
    double f64();
    // 8.8 signed fixed point.
    float fixed8();
    // 16.16 signed fixed point.
    double fixed16();
    // Zero-terminated text (the terminator is consumed, not returned).
    std::string cstring();

    std::span<const std::uint8_t> bytes(std::size_t count);
    std::span<const std::uint8_t> rest();
    void skip(std::size_t count);
    // A cursor over the next count bytes; this cursor moves past them.
    ByteCursor sub(std::size_t count);

    [[noreturn]] void fail(const std::string& message) const;

private:
    void need(std::size_t count) const;

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::size_t base_ = 0;
};

}  // namespace player::swf
