#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace player::display {

// loadMovie and MovieClipLoader also take JPEG, PNG and GIF files: the
// loaded clip then holds the picture at its natural size, top-left corner
// on the clip's origin. The picture is wrapped as a one-frame movie so that
// it plays, measures and draws like any other loaded content.
class LoadedImage {
public:
    struct Size {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    // Pictures larger than this on either side are refused.
    static constexpr std::uint32_t kMaxSide = 8191;

    // The picture's size from its header; nullopt when the bytes are no
    // JPEG, PNG or GIF file, or claim an unusable size.
    static std::optional<Size> sizeOf(std::span<const std::uint8_t> bytes);
    // The movie file showing the picture, written for the given version.
    static std::optional<std::vector<std::uint8_t>> movieOf(std::span<const std::uint8_t> bytes,
                                                            std::uint8_t version);
};

}  // namespace player::display
