/*
 * Keeps one VideoPlayback per display object serial. picture creates or reuses it, marks it used,
 * shows the frame for the object's ratio and copies the decoder's new problems into a capped list.
 * sweep then drops every entry not asked for since the previous sweep.
 */
#include "player/render/VideoPictures.h"

namespace player::render {

namespace {

constexpr std::size_t kMaxProblems = 32;

}  // namespace

DeviceImage VideoPictures::picture(const display::DisplayObject& object, const swf::DefineVideoStream& stream)
{
    Entry& entry = entries_[object.serial];
    // The same instance may be given another stream by the timeline.
    if (entry.stream != &stream || !entry.playback) {
        entry.stream = &stream;
        entry.playback = std::make_unique<video::VideoPlayback>(stream);
    }
    entry.used = true;
    DeviceImage image;
    // Only problems added by this show call are copied, and the list stops growing at
    // kMaxProblems.
    const std::size_t before = entry.playback->problems().size();
    image.pixels = entry.playback->show(object.placement.ratio);
    const auto& found = entry.playback->problems();
    for (std::size_t i = before; i < found.size() && problems_.size() < kMaxProblems; ++i)
        problems_.push_back(found[i]);
    image.serial = entry.playback->pictureSerial();
    // Stream pixels times 20 gives twips, the unit DeviceImage uses.
    image.width = stream.width * 20.0;
    image.height = stream.height * 20.0;
    image.smooth = stream.smoothing;
    return image;
}

void VideoPictures::sweep()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.used) {
            it = entries_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace player::render
