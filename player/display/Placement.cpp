/*
 * Merges one PlaceObject tag into an instance's placement: each optional field the tag carries
 * replaces the stored value, and every field it leaves out keeps what earlier tags set.
 */
#include "player/display/Placement.h"

namespace player::display {

void Placement::update(const swf::PlaceObject& tag)
{
    if (tag.matrix)
        matrix = *tag.matrix;
    if (tag.colorTransform)
        colorTransform = *tag.colorTransform;
    if (tag.ratio)
        ratio = *tag.ratio;
    if (tag.name)
        name = *tag.name;
    if (tag.clipDepth)
        clipDepth = *tag.clipDepth;
    if (tag.blendMode)
        blendMode = *tag.blendMode;
    if (tag.filters)
        filters = *tag.filters;
    if (tag.visible)
        visible = *tag.visible;
}

}  // namespace player::display
