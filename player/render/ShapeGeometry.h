#pragma once

#include <cstdint>
#include <vector>

#include "player/bitmap/Bitmap.h"
#include "player/swf/ShapeTypes.h"

namespace player::render {

struct PathPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PathPoint&) const = default;
};

struct PathSegment {
    enum class Kind : std::uint8_t { Move, Line, Quad };
    Kind kind = Kind::Move;
    PathPoint control;  // Quad only
    PathPoint to;
    bool operator==(const PathSegment&) const = default;
};

using Path = std::vector<PathSegment>;

// A shape's outline ready to draw: for each fill style its closed contours,
// for each line style its strokes, in the order they are painted. Styles are
// copied in, so the geometry stands on its own. Coordinates are twips in
// the shape's own space.
struct ShapeGeometry {
    struct Fill {
        swf::FillStyle style;
        Path path;  // closed contours
        // A script's bitmap, painted in place of the one style.bitmapId
        // names; whoever builds the geometry keeps it alive as long.
        const bitmap::Bitmap* pixels = nullptr;
    };
    struct Stroke {
        swf::LineStyle style;
        Path path;  // open polylines; a contour ending where it started is closed
        std::vector<bool> closed;  // per Move, whether that polyline closes
    };
    std::vector<Fill> fills;
    std::vector<Stroke> strokes;
    // Non-zero winding when the shape asks for it, even-odd otherwise.
    bool nonZeroWinding = false;
    // Unique per built geometry, so backends can cache what they derive.
    std::uint64_t id = 0;
};

// Turns edge records into filled contours: each edge bounds the fill on its
// left (fill 0, taken reversed) and on its right (fill 1); the edges of each
// fill style are then chained end to start into closed contours.
ShapeGeometry buildGeometry(const swf::Shape& shape, bool nonZeroWinding = false);

}  // namespace player::render
