#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace player::swf {

// Appends little-endian values to a growing buffer; the writing twin of
// ByteCursor.
class ByteWriter {
public:
    void u8(std::uint8_t value) { data_.push_back(value); }
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void s16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    void s32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void f32(float value);
    void fixed8(double value);
    void fixed16(double value);
    void cstring(std::string_view text);
    void bytes(std::span<const std::uint8_t> data) { data_.insert(data_.end(), data.begin(), data.end()); }

    std::size_t size() const { return data_.size(); }
    const std::vector<std::uint8_t>& data() const { return data_; }
    std::vector<std::uint8_t> take() { return std::move(data_); }
    // Overwrites four bytes already written (lengths known only later).
    void patchU32(std::size_t at, std::uint32_t value);

private:
    std::vector<std::uint8_t> data_;
};

}  // namespace player::swf
