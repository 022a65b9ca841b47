#include "player/avm1/ClipObject.h"

#include "player/avm1/Heap.h"

namespace player::avm1 {

void SuperObject::trace(Marker& marker)
{
    Object::trace(marker);
    marker.mark(thisObject_);
    marker.mark(base_);
}

}  // namespace player::avm1
