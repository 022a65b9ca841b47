#include "player/display/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace player::display {

swf::Matrix stageToWindow(const swf::Rect& stage, int width, int height)
{
    double stageWidth = std::max(1, stage.width()) / swf::kTwipsPerPixel;
    double stageHeight = std::max(1, stage.height()) / swf::kTwipsPerPixel;
    if (width <= 0 || height <= 0) {
        width = static_cast<int>(std::lround(stageWidth));
        height = static_cast<int>(std::lround(stageHeight));
    }
    double scale = std::min(width / stageWidth, height / stageHeight);
    double offsetX = (width - stageWidth * scale) / 2.0;
    double offsetY = (height - stageHeight * scale) / 2.0;
    double perTwip = scale / swf::kTwipsPerPixel;
    return {perTwip, 0.0, 0.0, perTwip, offsetX - stage.xMin * perTwip, offsetY - stage.yMin * perTwip};
}

namespace {

// Ties go to the even neighbour; a value beyond what a pixel count holds
// stays as it is.
double evenPixel(double v)
{
    if (!std::isfinite(v) || std::abs(v) > 1e15)
        return v;
    double down = std::floor(v);
    double rest = v - down;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(down, 2.0) != 0.0))
        return down + 1.0;
    return down;
}

double wholeTwips(double v) { return std::isfinite(v) ? std::floor(v + 0.5) : v; }

}  // namespace

Point pointerInObject(const swf::Matrix& objectToWindow, double windowX, double windowY)
{
    swf::Matrix m = objectToWindow;
    m.tx = evenPixel(m.tx);
    m.ty = evenPixel(m.ty);
    const double det = m.determinant();
    if (det == 0 || !std::isfinite(det))
        return {(windowX - m.tx) / swf::kTwipsPerPixel, (windowY - m.ty) / swf::kTwipsPerPixel};
    const swf::Matrix back = m.inverted();
    const double x = wholeTwips(back.a * windowX + back.c * windowY) + wholeTwips(back.tx);
    const double y = wholeTwips(back.b * windowX + back.d * windowY) + wholeTwips(back.ty);
    return {x / swf::kTwipsPerPixel, y / swf::kTwipsPerPixel};
}

}  // namespace player::display
