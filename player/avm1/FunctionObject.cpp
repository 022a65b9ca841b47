#include "player/avm1/FunctionObject.h"

#include "player/avm1/ClipObject.h"
#include "player/avm1/Heap.h"

namespace player::avm1 {

void FunctionObject::trace(Marker& marker)
{
    Object::trace(marker);
    if (!script_) return;
    for (const Scope* s = script_->scope.get(); s; s = s->parent.get()) marker.mark(s->object);
    marker.mark(script_->target);
}

}  // namespace player::avm1
