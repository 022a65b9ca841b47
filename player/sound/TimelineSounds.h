#pragma once

#include "player/swf/CharacterTypes.h"
#include "player/swf/Timeline.h"

namespace player::sound {

// What the timelines of a playing movie tell the sound system as they run.
// A timeline is named by an opaque key that stays the same while its clip
// lives (the main timeline included). Without a sound system the player
// simply has no sink.
class TimelineSounds {
public:
    virtual ~TimelineSounds() = default;

    // Sound tags of a frame as the frame runs, in tag order; a goto that
    // rebuilds the display list does not replay the frames it skips.
    virtual void startSound(const swf::StartSound& tag, const void* timeline) = 0;
    virtual void streamHead(const swf::SoundStreamHead& tag, const void* timeline) = 0;
    // frame: the 0-based frame the block belongs to.
    virtual void streamBlock(const swf::SoundStreamBlock& tag, const void* timeline, int frame) = 0;
    // The timeline jumped (goto) or stopped: its stream sound stops.
    virtual void timelineJumped(const void* timeline) = 0;
    // The clip left the display list: its stream and its script sounds end.
    virtual void timelineRemoved(const void* timeline) = 0;
    // A button changed state; transition 0..3 in DefineButtonSound order
    // (over-up to idle, idle to over-up, over-up to over-down, over-down to over-up).
    virtual void buttonTransition(const swf::DefineButton& button, int transition) = 0;
};

}  // namespace player::sound
