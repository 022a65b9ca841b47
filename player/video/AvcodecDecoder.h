#pragma once

#include <memory>
#include <vector>

#include "player/video/VideoDecoder.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace player::video {

// Decodes through libavcodec; pictures come out in the codec's planes and
// are converted here, so the colours do not depend on the library's own
// converter.
class AvcodecDecoder : public VideoDecoder {
public:
    // nullptr when the library lacks a decoder for the codec.
    static std::unique_ptr<AvcodecDecoder> open(std::uint8_t codec);
    ~AvcodecDecoder() override;

    std::optional<std::string> decode(std::span<const std::uint8_t> payload,
                                      bitmap::Bitmap& out) override;
    bool isKeyframe(std::span<const std::uint8_t> payload) const override;
    void reset() override;

private:
    explicit AvcodecDecoder(std::uint8_t codec) : codec_(codec) {}
    bool start();
    void stop();
    std::optional<std::string> convert(bitmap::Bitmap& out) const;

    std::uint8_t codec_;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    // The payload with the zeroed tail the library reads past the end.
    std::vector<std::uint8_t> padded_;
};

}  // namespace player::video
