#include "player/display/ShapeHitTest.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <variant>

namespace player::display {

namespace {

// Curves are cut into this many straight pieces: finer than a pixel for
// any curve a movie can hold, and a fixed cost per edge.
constexpr int kCurvePieces = 16;

class Tester {
public:
    Tester(double x, double y) : x_(x), y_(y) {}

    void edge(double x0, double y0, double x1, double y1, std::uint32_t fill0, std::uint32_t fill1,
              const swf::LineStyle* line)
    {
        if (line != nullptr && !onStroke_) {
            // Hairlines still cover a pixel.
            double half = std::max<double>(line->width, 20.0) / 2.0;
            onStroke_ = distanceToSegment(x0, y0, x1, y1) <= half;
        }
        if (fill0 == fill1)
            return;
        // A ray to the right of the point: each crossing counts +1 going down,
        // -1 going up, for the fill on the edge's right, the other way for the
        // fill on its left.
        // Half-open the other way from the usual: a point on a shape's top
        // edge is outside, one on its bottom edge too (as the x test below
        // leaves out the right edge).
        bool down = y0 < y_ && y_ <= y1;
        bool up = y1 < y_ && y_ <= y0;
        if (!down && !up)
            return;
        double at = x0 + (y_ - y0) * (x1 - x0) / (y1 - y0);
        if (at <= x_)
            return;
        int direction = down ? 1 : -1;
        if (fill1 != 0)
            winding_[{group_, fill1}] += direction;
        if (fill0 != 0)
            winding_[{group_, fill0}] -= direction;
    }

    void newGroup() { ++group_; }

    bool hit(bool nonZero) const
    {
        if (onStroke_)
            return true;
        for (const auto& [key, count] : winding_)
            if (nonZero ? count != 0 : (count % 2) != 0)
                return true;
        return false;
    }

private:
    double distanceToSegment(double x0, double y0, double x1, double y1) const
    {
        double dx = x1 - x0, dy = y1 - y0;
        double length = dx * dx + dy * dy;
        double t = length > 0 ? std::clamp(((x_ - x0) * dx + (y_ - y0) * dy) / length, 0.0, 1.0) : 0.0;
        return std::hypot(x_ - (x0 + t * dx), y_ - (y0 + t * dy));
    }

    double x_, y_;
    int group_ = 0;
    std::map<std::pair<int, std::uint32_t>, int> winding_;
    bool onStroke_ = false;
};

}  // namespace

bool shapeContains(const swf::Shape& shape, double x, double y, bool nonZeroWinding)
{
    Tester tester(x, y);
    const swf::StyleArrays* styles = &shape.styles;
    double px = 0, py = 0;
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;
    auto lineStyle = [&]() -> const swf::LineStyle* {
        return line >= 1 && line <= styles->lines.size() ? &styles->lines[line - 1] : nullptr;
    };
    auto fillIndex = [&](std::uint32_t index) { return index <= styles->fills.size() ? index : 0u; };
    for (const swf::ShapeRecord& record : shape.records) {
        if (const auto* change = std::get_if<swf::StyleChange>(&record)) {
            if (change->newStyles) {
                styles = &*change->newStyles;
                tester.newGroup();
                fill0 = fill1 = line = 0;
            }
            if (change->moveX)
                px = *change->moveX;
            if (change->moveY)
                py = *change->moveY;
            if (change->fill0)
                fill0 = *change->fill0;
            if (change->fill1)
                fill1 = *change->fill1;
            if (change->line)
                line = *change->line;
        } else if (const auto* straight = std::get_if<swf::StraightEdge>(&record)) {
            double nx = px + straight->dx, ny = py + straight->dy;
            tester.edge(px, py, nx, ny, fillIndex(fill0), fillIndex(fill1), lineStyle());
            px = nx;
            py = ny;
        } else if (const auto* curve = std::get_if<swf::CurvedEdge>(&record)) {
            double cx = px + curve->controlDx, cy = py + curve->controlDy;
            double ax = cx + curve->anchorDx, ay = cy + curve->anchorDy;
            double lx = px, ly = py;
            for (int i = 1; i <= kCurvePieces; ++i) {
                double t = static_cast<double>(i) / kCurvePieces, u = 1.0 - t;
                double nx = i == kCurvePieces ? ax : u * u * px + 2 * u * t * cx + t * t * ax;
                double ny = i == kCurvePieces ? ay : u * u * py + 2 * u * t * cy + t * t * ay;
                tester.edge(lx, ly, nx, ny, fillIndex(fill0), fillIndex(fill1), lineStyle());
                lx = nx;
                ly = ny;
            }
            px = ax;
            py = ay;
        }
    }
    return tester.hit(nonZeroWinding);
}

}  // namespace player::display
