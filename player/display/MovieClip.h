#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "player/display/DisplayObject.h"
#include "player/display/PlayerContext.h"
#include "player/swf/Timeline.h"

namespace player::display {

// A timeline being played: the main movie or one sprite instance. Owns its
// display list (depth order) and steps through its frames.
class MovieClip {
public:
    using DisplayList = std::map<std::uint16_t, DisplayObject>;

    MovieClip(PlayerContext& context, const swf::Timeline& timeline, int nesting = 0);
    ~MovieClip();
    MovieClip(const MovieClip&) = delete;
    MovieClip& operator=(const MovieClip&) = delete;

    // Shows frame 1 (a new instance does this as soon as it is placed).
    void enter();
    // One tick: children step first, then this timeline moves on if playing,
    // looping from the last frame back to the first.
    void advance();
    // Jumps to a frame (1-based, clamped), forwards by running the frames in
    // between, backwards by rebuilding the list from frame 1.
    void gotoFrame(int frame);

    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    int currentFrame() const { return current_; }
    int frameCount() const { return static_cast<int>(timeline_.frames.size()); }
    const DisplayList& displayList() const { return list_; }
    // 1-based frame carrying the label, or 0.
    int frameOfLabel(const std::string& label) const;

private:
    void runFrame(int index);
    void place(const swf::PlaceObject& tag, PlacementOrigin origin);
    void remove(std::uint16_t depth);
    DisplayObject makeObject(const Placement& placement);
    void rebuildTo(int frame);

    PlayerContext& context_;
    const swf::Timeline& timeline_;
    int nesting_;
    DisplayList list_;
    int current_ = 0;
    bool playing_ = true;
};

}  // namespace player::display
