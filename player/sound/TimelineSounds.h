#pragma once

#include <optional>

#include "player/swf/CharacterTypes.h"
#include "player/swf/Timeline.h"

namespace player::avm1 {
class SoundControl;
}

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
    // Once after each frame's scripts have run: sounds that played to their
    // end are collected and their script callbacks run here.
    virtual void frameDone() {}
    // What the movie's script Sound objects use (Host::soundControl()).
    virtual avm1::SoundControl* scriptControl() { return nullptr; }
    // Seconds the timeline's stream sound has played since it started, for a
    // timeline that keeps pace with its sound; nothing without a stream.
    virtual std::optional<double> streamPlayedSeconds(const void* timeline) const
    {
        (void)timeline;
        return std::nullopt;
    }
};

}  // namespace player::sound
