#pragma once

#include <cstdint>
#include <vector>

#include "player/swf/PlaceTypes.h"

namespace player::render {

// Pixels a filter works on: premultiplied ARGB, one 32-bit word each
// (alpha in the top byte), row after row.
struct FilterImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The bitmap filters an object can carry, applied to the picture of the
// object alone. Sizes (blur, distance) are in stage pixels; `scale` is
// device pixels per stage pixel, so effects grow with the screen as the
// shapes do.
class Filters {
public:
    static void apply(FilterImage& image, const std::vector<swf::Filter>& filters, double scale);
    // How far past the object's own pixels the filters can reach, in
    // device pixels.
    static int reach(const std::vector<swf::Filter>& filters, double scale);

    // Where an object with filters is drawn when pixels are lit whole:
    // its picture starts on a whole pixel, so the blur and the offsets
    // work on the same pixel grid wherever the object stands.
    static swf::Matrix aliasedPlacement(const swf::Matrix& toDevice);

    // Box blur of one plane, `passes` times along x and then y.
    static void blur(std::vector<float>& plane, int width, int height, double radiusX,
                     double radiusY, int passes);

private:
    static void blurImage(FilterImage& image, const swf::Filter& filter, double scale);
    static void shadow(FilterImage& image, const swf::Filter& filter, double scale);
    static void bevel(FilterImage& image, const swf::Filter& filter, double scale);
    static void colorMatrix(FilterImage& image, const swf::Filter& filter);
};

}  // namespace player::render
