/*
 * Gives a line's device width from the lengths the matrix gives each axis: the smaller for scaling
 * lines, one axis for one-way lines, and width / kTwipsPerPixel for unscaled lines.
 */
#include "player/render/StrokeWidth.h"

#include <algorithm>
#include <cmath>

namespace player::render {

double strokeWidthPixels(const swf::LineStyle& line, const swf::Matrix& toDevice)
{
    if (line.noHScale && line.noVScale)
        return line.width / swf::kTwipsPerPixel;
    const double xScale = std::hypot(toDevice.a, toDevice.b);
    const double yScale = std::hypot(toDevice.c, toDevice.d);
    double scale = std::min(xScale, yScale);
    if (line.noHScale)
        scale = yScale;
    else if (line.noVScale)
        scale = xScale;
    const double width = line.width * scale;
    // An infinite or NaN product gives 0.
    return std::isfinite(width) ? width : 0.0;
}

}  // namespace player::render
