// startDrag / stopDrag: the dragged clip's origin follows the pointer.
#include <cmath>

#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"

namespace player::display {

void ScriptStage::startDrag(avm1::ClipObject* clip, bool lockCenter)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || object->parent == nullptr)
        return;
    dragged_ = object;
    dragLockCenter_ = lockCenter;
    double lx = mouseX_, ly = mouseY_;
    if (DisplayObject* owner = object->parent->owner(); owner && owner->object)
        globalToLocal(owner->object, lx, ly);
    dragOffsetX_ = object->placement.matrix.tx / 20.0 - lx;
    dragOffsetY_ = object->placement.matrix.ty / 20.0 - ly;
    // A centred drag snaps to the pointer at once; from now on the
    // timeline no longer places the clip.
    followDrag();
}

void ScriptStage::stopDrag()
{
    updateDropTarget();
    dragged_ = nullptr;
}

void ScriptStage::followDrag()
{
    if (dragged_ == nullptr || dragged_->parent == nullptr || dragged_->object == nullptr)
        return;
    double lx = mouseX_, ly = mouseY_;
    if (DisplayObject* owner = dragged_->parent->owner(); owner && owner->object)
        globalToLocal(owner->object, lx, ly);
    double x = lx + (dragLockCenter_ ? 0.0 : dragOffsetX_);
    double y = ly + (dragLockCenter_ ? 0.0 : dragOffsetY_);
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    dragged_->placement.matrix.tx = x * 20.0;
    dragged_->placement.matrix.ty = y * 20.0;
    dragged_->matrixByScript = true;
}

}  // namespace player::display
