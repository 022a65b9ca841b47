#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "player/display/Player.h"
#include "player/swf/Types.h"

namespace player::render {

// The masks scripts set with setMask, found afresh each frame: a mask is
// drawn where it stands on the stage, wherever the masked object sits, so
// its transform from the stage is needed before drawing reaches the masked
// object. A mask whose partner has gone or has taken another mask is an
// ordinary visible object again.
class ScriptMasks {
public:
    struct Mask {
        const display::DisplayObject* object = nullptr;
        swf::Matrix matrix;  // mask to device
    };

    // `stage` maps stage twips to device pixels.
    void collect(const display::Player& player, const swf::Matrix& stage);
    // The mask that applies to `object`, or nullptr.
    const Mask* maskOf(const display::DisplayObject& object) const;
    // True for an object serving as a mask: it is not drawn itself.
    bool isMask(const display::DisplayObject& object) const;

    // A clip's children are drawn through this matrix: its scrollRect moves
    // the rectangle's corner to the clip's origin.
    static swf::Matrix contentMatrix(const display::DisplayObject& object, const swf::Matrix& matrix);

private:
    void walk(const display::MovieClip& clip, const swf::Matrix& matrix);

    std::unordered_map<std::uint64_t, Mask> masks_;           // by the mask's serial
    std::unordered_map<std::uint64_t, std::uint64_t> masked_;  // masked serial -> mask serial
};

}  // namespace player::render
