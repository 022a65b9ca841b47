#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/display/DisplayObject.h"
#include "player/render/Renderer.h"
#include "player/video/VideoPlayback.h"

namespace player::render {

// The decoding state of every video on the display lists, by instance: each
// placed video decodes on its own, as two instances of one stream may show
// different frames. Instances not drawn in a frame are forgotten.
class VideoPictures {
public:
    // The picture `object` shows now; its pixels are null before the
    // stream's first frame or when nothing could be decoded.
    DeviceImage picture(const display::DisplayObject& object, const swf::DefineVideoStream& stream);
    // Drops the instances not asked about since the last call.
    void sweep();
    const std::vector<std::string>& problems() const { return problems_; }

private:
    struct Entry {
        const swf::DefineVideoStream* stream = nullptr;
        std::unique_ptr<video::VideoPlayback> playback;
        bool used = false;
    };
    std::map<std::uint64_t, Entry> entries_;
    std::vector<std::string> problems_;
};

}  // namespace player::render
