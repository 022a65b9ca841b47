#pragma once

#include <cstdint>
#include <optional>

#include "player/swf/ShapeTypes.h"

namespace player::swf {

// A shape scripts draw with a pen: styles chosen, then moves, lines and
// curves in twips. Each fill closes itself with a straight edge back to
// where its outline began, stroked like the rest, when it ends, when a new fill
// begins, when the pen moves away, or when the shape is read; the pen
// itself stays where it was, and a new fill starts from there. The result
// is an ordinary shape, drawn and measured like those of the file.
class Drawing {
public:
    // Past this many records a drawing takes no more, so a runaway script
    // cannot make it grow without end.
    static constexpr std::size_t kMaxRecords = 1 << 18;

    void beginFill(const FillStyle& fill);
    void endFill();
    // No line style: edges drawn from now on have no stroke.
    void lineStyle(const std::optional<LineStyle>& line);
    void moveTo(std::int32_t x, std::int32_t y);
    void lineTo(std::int32_t x, std::int32_t y);
    void curveTo(std::int32_t controlX, std::int32_t controlY, std::int32_t anchorX, std::int32_t anchorY);
    void clear();

    bool empty() const { return shape_.records.empty(); }
    // The shape with an open fill closed.
    Shape shape() const;
    // What scripts measure: each edge's points (a curve's control point
    // too) with the whole width of its stroke around them, not half: the
    // old player measured drawn lines so. Empty when nothing is drawn.
    std::optional<Rect> bounds() const;
    // Changes with every command that alters the shape, and differs
    // between drawings, so a picture of it can be kept until it changes.
    std::uint64_t revision() const { return revision_; }

private:
    void closeFill();
    void restyle();
    bool room() const { return shape_.records.size() + 2 < kMaxRecords; }
    void extend(std::int32_t x, std::int32_t y);

    Shape shape_;
    std::int32_t x_ = 0, y_ = 0;
    std::int32_t fillStartX_ = 0, fillStartY_ = 0;
    std::uint32_t fill_ = 0;  // index into the styles, 0 for none
    std::uint32_t line_ = 0;
    bool edgesSinceStart_ = false;
    std::optional<Rect> extent_;
    std::uint16_t lineWidth_ = 0;  // of the line style edges are drawn in now
    std::uint64_t revision_ = 0;
};

}  // namespace player::swf
