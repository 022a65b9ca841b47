#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "player/swf/PlaceTypes.h"
#include "player/swf/Types.h"

namespace player::swf {

struct DoAction {
    std::vector<std::uint8_t> actions;
    bool operator==(const DoAction&) const = default;
};

struct DoInitAction {
    std::uint16_t spriteId = 0;
    std::vector<std::uint8_t> actions;
    bool operator==(const DoInitAction&) const = default;
};

struct SetBackgroundColor {
    Rgba color;
    bool operator==(const SetBackgroundColor&) const = default;
};

// Sound tags stay as their raw bodies; the sound system reads them.
struct StartSound {
    bool byClassName = false;  // StartSound2 names the sound instead of giving its id
    std::vector<std::uint8_t> body;
    bool operator==(const StartSound&) const = default;
};

struct SoundStreamHead {
    std::vector<std::uint8_t> body;
    bool operator==(const SoundStreamHead&) const = default;
};

struct SoundStreamBlock {
    std::vector<std::uint8_t> body;
    bool operator==(const SoundStreamBlock&) const = default;
};

using ControlTag = std::variant<PlaceObject, RemoveObject, DoAction, DoInitAction, SetBackgroundColor,
                                StartSound, SoundStreamHead, SoundStreamBlock>;

struct Frame {
    std::vector<ControlTag> tags;
    std::vector<std::string> labels;
    bool operator==(const Frame&) const = default;
};

// The frames of the main movie or of a sprite, in order; frame 1 is frames[0].
struct Timeline {
    std::vector<Frame> frames;
    // The tags closed with an End tag straight after a ShowFrame. Otherwise
    // the player takes the timeline for one still arriving: its playhead
    // waits on the last frame instead of going back to the first.
    bool complete = true;
    // Tags after the last ShowFrame make a frame that never finished
    // arriving: it plays, does not count as loaded, and even the main
    // movie's playhead waits on it.
    bool lastFrameOpen = false;
    bool operator==(const Timeline&) const = default;
};

}  // namespace player::swf
