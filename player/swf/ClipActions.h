#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace player::swf {

// Clip event bits of a clip action, as stored in the file (low byte first).
// Movies of version 5 and older store only the low 16 bits.
enum ClipEvent : std::uint32_t {
    kEventLoad = 1u << 0,
    kEventEnterFrame = 1u << 1,
    kEventUnload = 1u << 2,
    kEventMouseMove = 1u << 3,
    kEventMouseDown = 1u << 4,
    kEventMouseUp = 1u << 5,
    kEventKeyDown = 1u << 6,
    kEventKeyUp = 1u << 7,
    kEventData = 1u << 8,
    kEventInitialize = 1u << 9,
    kEventPress = 1u << 10,
    kEventRelease = 1u << 11,
    kEventReleaseOutside = 1u << 12,
    kEventRollOver = 1u << 13,
    kEventRollOut = 1u << 14,
    kEventDragOver = 1u << 15,
    kEventDragOut = 1u << 16,
    kEventKeyPress = 1u << 17,
    kEventConstruct = 1u << 18,
};

// One onClipEvent / on(...) handler of a placed sprite.
struct ClipAction {
    std::uint32_t events = 0;  // ClipEvent bits
    std::uint8_t keyCode = 0;  // with kEventKeyPress
    std::vector<std::uint8_t> actions;
    bool operator==(const ClipAction&) const = default;
};

// Decodes the clip actions PlaceObject2/3 keeps as raw bytes. The event
// field width depends on the movie's version. Throws SwfError on records
// that reach past the data; the handlers read before it are lost with it,
// as a half-read list cannot be trusted.
std::vector<ClipAction> decodeClipActions(std::span<const std::uint8_t> bytes, int swfVersion);
// The raw bytes for PlaceObject::clipActions.
std::vector<std::uint8_t> encodeClipActions(const std::vector<ClipAction>& actions, int swfVersion);

}  // namespace player::swf
