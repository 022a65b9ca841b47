// The filters scripts read from and give to movie clips and text fields.
#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"

namespace player::display {

bool ScriptStage::filters(avm1::ClipObject* clip, std::vector<swf::Filter>& out)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || (!object->clip && object->editText() == nullptr))
        return false;
    out = object->placement.filters;
    return true;
}

void ScriptStage::setFilters(avm1::ClipObject* clip, std::vector<swf::Filter> filters)
{
    DisplayObject* object = objectOf(clip);
    if (object != nullptr && (object->clip || object->editText() != nullptr))
        object->placement.filters = std::move(filters);
}

}  // namespace player::display
