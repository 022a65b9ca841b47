/*
 * Finds the two envelope points around a playback position with a cursor that only moves forward,
 * and interpolates their levels linearly.
 */
#include "player/sound/Envelope.h"

namespace player::sound {

void Envelope::levels(std::uint64_t pos44, float& left, float& right)
{
    constexpr float kFull = 32768.0f;
    while (cursor_ < points_.size() && points_[cursor_].pos44 <= pos44)
        ++cursor_;
    // At least one point is needed, and the position must not go back, since cursor_ never moves
    // back.
    if (cursor_ == 0 || cursor_ == points_.size()) {
        const EnvelopePoint& p = points_[cursor_ == 0 ? 0 : cursor_ - 1];
        left = p.left / kFull;
        right = p.right / kFull;
        return;
    }
    const EnvelopePoint& a = points_[cursor_ - 1];
    const EnvelopePoint& b = points_[cursor_];
    // Here a.pos44 <= pos44 < b.pos44, so the divisor is positive even when points share a
    // position. For example, a at 32768 and b at 0 with 100 between them gives 0.75 at position
    // 25.
    float t = static_cast<float>(pos44 - a.pos44) / static_cast<float>(b.pos44 - a.pos44);
    left = (a.left + (static_cast<float>(b.left) - a.left) * t) / kFull;
    right = (a.right + (static_cast<float>(b.right) - a.right) * t) / kFull;
}

}  // namespace player::sound
