#pragma once

#include <cstdint>
#include <vector>

#include "player/sound/SoundTags.h"

namespace player::sound {

// Left and right levels over the course of playback, straight lines between
// the points; before the first point its level holds, after the last one
// too. Positions only move forward, so a cursor finds the segment.
class Envelope {
public:
    Envelope() = default;
    explicit Envelope(std::vector<EnvelopePoint> points) : points_(std::move(points)) {}

    bool empty() const { return points_.empty(); }
    // Levels as fractions of full (32768) at the given 44.1 kHz position.
    void levels(std::uint64_t pos44, float& left, float& right);

private:
    std::vector<EnvelopePoint> points_;
    std::size_t cursor_ = 0;
};

}  // namespace player::sound
