/*
 * Rebuilds two tables each time collect runs, walking the root and every loaded level: objects
 * that mask another, with their stage-to-device matrix, and masked objects with their mask's
 * serial. maskOf and isMask then accept a pairing only when both sides still name each other, so a
 * one-sided link leaves the object drawn as usual.
 */
#include "player/render/ScriptMasks.h"

namespace player::render {

void ScriptMasks::collect(const display::Player& player, const swf::Matrix& stage)
{
    masks_.clear();
    masked_.clear();
    walk(player.root(), stage);
    for (const auto& [number, level] : player.levels())
        if (level->clip)
            walk(*level->clip, contentMatrix(*level, stage * level->placement.matrix));
}

void ScriptMasks::walk(const display::MovieClip& clip, const swf::Matrix& matrix)
{
    for (const auto& [depth, object] : clip.displayList()) {
        // Matrices compose parent first, so a child's matrix carries its own twips through every
        // ancestor to the device.
        const swf::Matrix placed = matrix * object.placement.matrix;
        if (object.masksSerial != 0)
            masks_[object.serial] = Mask{&object, placed};
        if (object.maskSerial != 0)
            masked_[object.serial] = object.maskSerial;
        if (object.clip)
            walk(*object.clip, contentMatrix(object, placed));
    }
}

const ScriptMasks::Mask* ScriptMasks::maskOf(const display::DisplayObject& object) const
{
    if (object.maskSerial == 0)
        return nullptr;
    auto it = masks_.find(object.maskSerial);
    // The mask found by serial must point back at this object through its masksSerial; otherwise
    // no mask applies.
    return it != masks_.end() && it->second.object->masksSerial == object.serial ? &it->second : nullptr;
}

bool ScriptMasks::isMask(const display::DisplayObject& object) const
{
    if (object.masksSerial == 0)
        return false;
    auto it = masked_.find(object.masksSerial);
    return it != masked_.end() && it->second == object.serial;
}

swf::Matrix ScriptMasks::contentMatrix(const display::DisplayObject& object, const swf::Matrix& matrix)
{
    if (!object.scrollRect)
        return matrix;
    // A scrollRect corner in pixels becomes a twip offset: x = 10 moves content left by 10 ×
    // kTwipsPerPixel twips.
    return matrix * swf::Matrix{1.0, 0.0, 0.0, 1.0, -object.scrollRect->x * swf::kTwipsPerPixel,
                                -object.scrollRect->y * swf::kTwipsPerPixel};
}

}  // namespace player::render
