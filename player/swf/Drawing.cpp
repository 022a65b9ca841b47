#include "player/swf/Drawing.h"

#include <algorithm>
#include <atomic>

namespace player::swf {

namespace {

// Revisions are unique across all drawings, so a picture kept for one is
// never taken for another's that happens to sit at the same address.
std::uint64_t nextRevision()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

}  // namespace

void Drawing::beginFill(const FillStyle& fill)
{
    closeFill();
    if (!room())
        return;
    shape_.styles.fills.push_back(fill);
    fill_ = static_cast<std::uint32_t>(shape_.styles.fills.size());
    fillStartX_ = x_;
    fillStartY_ = y_;
    restyle();
}

void Drawing::endFill()
{
    closeFill();
    if (fill_ == 0)
        return;
    fill_ = 0;
    restyle();
}

void Drawing::lineStyle(const std::optional<LineStyle>& line)
{
    if (!room())
        return;
    if (line) {
        shape_.styles.lines.push_back(*line);
        line_ = static_cast<std::uint32_t>(shape_.styles.lines.size());
        lineWidth_ = line->width;
    } else {
        line_ = 0;
        lineWidth_ = 0;
    }
    restyle();
}

void Drawing::moveTo(std::int32_t x, std::int32_t y)
{
    // A fill's outline ends where the pen lifts; the fill goes on with a
    // new outline from the new point.
    closeFill();
    x_ = x;
    y_ = y;
    fillStartX_ = x;
    fillStartY_ = y;
    restyle();
}

void Drawing::lineTo(std::int32_t x, std::int32_t y)
{
    if (!room())
        return;
    extend(x_, y_);
    extend(x, y);
    shape_.records.push_back(StraightEdge{x - x_, y - y_});
    x_ = x;
    y_ = y;
    edgesSinceStart_ = true;
    revision_ = nextRevision();
}

void Drawing::curveTo(std::int32_t controlX, std::int32_t controlY, std::int32_t anchorX, std::int32_t anchorY)
{
    if (!room())
        return;
    extend(x_, y_);
    extend(controlX, controlY);
    extend(anchorX, anchorY);
    shape_.records.push_back(CurvedEdge{controlX - x_, controlY - y_, anchorX - controlX, anchorY - controlY});
    x_ = anchorX;
    y_ = anchorY;
    edgesSinceStart_ = true;
    revision_ = nextRevision();
}

void Drawing::clear()
{
    *this = Drawing();
    revision_ = nextRevision();
}

Shape Drawing::shape() const
{
    Drawing closed = *this;
    closed.closeFill();
    return closed.shape_;
}

std::optional<Rect> Drawing::bounds() const
{
    return extent_;
}

void Drawing::closeFill()
{
    if (fill_ == 0 || !edgesSinceStart_)
        return;
    edgesSinceStart_ = false;
    if (x_ == fillStartX_ && y_ == fillStartY_)
        return;
    // The closing edge is drawn in the line style of the moment; the pen
    // stays where the script left it, so what is drawn next starts there.
    extend(x_, y_);
    extend(fillStartX_, fillStartY_);
    shape_.records.push_back(StraightEdge{fillStartX_ - x_, fillStartY_ - y_});
    restyle();
}

void Drawing::restyle()
{
    StyleChange change;
    change.moveX = x_;
    change.moveY = y_;
    change.fill0 = 0;
    change.fill1 = fill_;
    change.line = line_;
    // Style changes in a row say no more than the last of them.
    if (!shape_.records.empty() && std::holds_alternative<StyleChange>(shape_.records.back()))
        shape_.records.back() = change;
    else
        shape_.records.push_back(change);
    revision_ = nextRevision();
}

void Drawing::extend(std::int32_t x, std::int32_t y)
{
    const std::int32_t w = lineWidth_;
    if (!extent_) {
        extent_ = Rect{x - w, x + w, y - w, y + w};
        return;
    }
    extent_->xMin = std::min(extent_->xMin, x - w);
    extent_->xMax = std::max(extent_->xMax, x + w);
    extent_->yMin = std::min(extent_->yMin, y - w);
    extent_->yMax = std::max(extent_->yMax, y + w);
}

}  // namespace player::swf
