#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "player/display/DisplayObject.h"
#include "player/display/PlayerContext.h"
#include "player/swf/Drawing.h"
#include "player/swf/Timeline.h"

namespace player::display {

// A timeline being played: the main movie or one sprite instance. Owns its
// display list (depth order) and steps through its frames. Frame scripts
// and clip events go to the context's ScriptStage, which runs them later
// in the player's order.
class MovieClip {
public:
    // Depth order. Only objects parked for their unload handlers share a
    // key: each waits its turn however many left the same depth.
    using DisplayList = std::multimap<int, DisplayObject>;

    // owner: the display object holding this clip (its parent list entry,
    // or the player's root holder); it must outlive the clip.
    MovieClip(PlayerContext& context, const swf::Timeline& timeline, int nesting = 0,
              DisplayObject* owner = nullptr);
    ~MovieClip();
    MovieClip(const MovieClip&) = delete;
    MovieClip& operator=(const MovieClip&) = delete;

    // Shows frame 1 (a new instance does this as soon as it is placed).
    void enter();
    // One tick of this timeline alone: moves on if playing, looping from
    // the last frame back to the first. The player steps every clip, the
    // newest first (see PlayerContext::clips).
    void step();
    // Order of creation among all clips of the player.
    std::uint64_t sequence() const { return sequence_; }
    // Jumps to a frame (1-based, clamped), forwards by running the frames in
    // between, backwards by rebuilding the list from frame 1; only the
    // frame landed on runs its scripts and sounds.
    void gotoFrame(int frame);

    void play() { playing_ = true; }
    void stop();
    bool isPlaying() const { return playing_; }
    int currentFrame() const { return current_; }
    int frameCount() const { return static_cast<int>(timeline_.frames.size()); }
    int framesLoaded() const { return std::max(1, frameCount() - (timeline_.lastFrameOpen ? 1 : 0)); }
    const DisplayList& displayList() const { return list_; }
    DisplayList& displayList() { return list_; }
    const swf::Timeline& timeline() const { return timeline_; }
    int nesting() const { return nesting_; }
    // 1-based frame carrying the label, or 0.
    int frameOfLabel(const std::string& label) const;
    // Labels compare without regard to case below file version 7.
    int frameOfLabel(const std::string& label, bool caseSensitive) const;

    DisplayObject* owner() const { return owner_; }
    // What scripts drew into this clip with the pen methods; shown beneath
    // its children.
    swf::Drawing& drawing() { return drawing_; }
    const swf::Drawing& drawing() const { return drawing_; }
    MovieClip* parent() const { return owner_ ? owner_->parent : nullptr; }

    // A new object at a list key, made by a script; the old one there goes.
    // A sprite starts its frame 1 at once. Nothing when the instance limit
    // is reached.
    DisplayObject* addObject(int depth, const swf::Character* character, std::uint16_t characterId,
                             const std::string& name);
    // A timeline-style object for a button state record: named, scripted
    // and entered like a placed one.
    DisplayObject* placeRecord(int depth, const Placement& placement);
    // Takes the object at depth off the list (its unload events run).
    void removeAt(int depth);
    // Takes the object at depth off the list at once, with nothing run.
    void discardAt(int depth);
    // Whether this clip or a clip it sits in was taken off its list and
    // waits for its unload handlers: such a timeline no longer moves.
    bool unloaded() const;
    // Moves the object at `from` to `to`, swapping with what is there.
    void swapDepths(int from, int to);

private:
    enum class FrameMode { Scripts, Silent };
    void runFrame(int index, FrameMode mode);
    void place(const swf::PlaceObject& tag, PlacementOrigin origin, bool shown);
    DisplayObject& emplaceObject(int depth, const Placement& placement, const swf::PlaceObject* tag);
    // Takes an object off the timeline: parked at depth -1 - depth when it
    // has unload handlers to wait for, otherwise gone at once.
    void erase(DisplayList::iterator it);
    void drop(DisplayList::iterator it);
    // A default object at the key, after any parked there already.
    DisplayObject& newEntry(int depth);
    // Parked objects leave for good at their parent's next frame.
    void dropParked();
    void rebuildTo(int frame);

    PlayerContext& context_;
    const swf::Timeline& timeline_;
    int nesting_;
    DisplayObject* owner_;
    DisplayList list_;
    swf::Drawing drawing_;
    int current_ = 0;
    bool playing_ = true;
    std::uint64_t sequence_ = 0;
};

}  // namespace player::display
