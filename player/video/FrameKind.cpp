#include "player/video/FrameKind.h"

#include "player/swf/CharacterTypes.h"

namespace player::video {

namespace {

// Most significant bit first, reading zeros past the end.
class HeaderBits {
public:
    explicit HeaderBits(std::span<const std::uint8_t> data) : data_(data) {}
    bool exhausted() const { return bit_ > data_.size() * 8; }
    std::uint32_t take(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++bit_) {
            std::size_t byte = bit_ / 8;
            int bit = byte < data_.size() ? (data_[byte] >> (7 - bit_ % 8)) & 1 : 0;
            value = value << 1 | static_cast<std::uint32_t>(bit);
        }
        return value;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t bit_ = 0;
};

// Start code, version, temporal reference, size code (and a custom size),
// then the picture type: 0 is intra.
bool h263Keyframe(std::span<const std::uint8_t> payload)
{
    HeaderBits bits(payload);
    if (bits.take(17) != 1)
        return false;
    bits.take(5 + 8);
    const std::uint32_t size = bits.take(3);
    if (size == 0)
        bits.take(16);
    else if (size == 1)
        bits.take(32);
    const std::uint32_t type = bits.take(2);
    return !bits.exhausted() && type == 0;
}

// The frame mode is the top bit of the first byte, 0 for intra.
bool vp6Keyframe(std::span<const std::uint8_t> payload) { return !payload.empty() && (payload[0] & 0x80) == 0; }

}  // namespace

bool isKeyframe(std::uint8_t codec, std::span<const std::uint8_t> payload)
{
    switch (static_cast<swf::VideoCodec>(codec)) {
    case swf::VideoCodec::SorensonH263:
        return h263Keyframe(payload);
    case swf::VideoCodec::Vp6:
        return vp6Keyframe(payload);
    case swf::VideoCodec::Vp6Alpha:
        // The colour data follows a 24-bit offset to the alpha data.
        return payload.size() > 3 && vp6Keyframe(payload.subspan(3));
    default:
        return false;
    }
}

}  // namespace player::video
