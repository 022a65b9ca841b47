/*
 * Converts a shape's records into ShapeGeometry. buildGeometry walks the records with a pen in
 * integer twips, and StyleGroup sorts each edge into one bucket per fill style and one per line
 * style. When a record brings new style arrays, the current group is emitted and replaced. emit
 * chains each fill bucket into contours and each line bucket into polylines, appending them in
 * style order. Each call stamps the result with a fresh id from a process-wide counter.
 */
#include "player/render/ShapeGeometry.h"

#include <atomic>
#include <map>
#include <utility>
#include <variant>

namespace player::render {

namespace {

using Key = std::pair<std::int64_t, std::int64_t>;

// One edge in absolute twips; control means something only when curved is set.
struct Edge {
    Key from;
    Key to;
    Key control;
    bool curved = false;

    // Swapping the ends keeps the control point, so a reversed quadratic traces the same curve
    // backwards.
    Edge reversed() const { return {to, from, control, curved}; }
};

PathPoint point(Key k) { return {static_cast<double>(k.first), static_cast<double>(k.second)}; }

// Edges collected between two style-array changes.
class StyleGroup {
public:
    explicit StyleGroup(const swf::StyleArrays& styles)
        : styles_(styles), fillEdges_(styles.fills.size()), lineEdges_(styles.lines.size())
    {
    }

    void addEdge(const Edge& edge, std::uint32_t fill0, std::uint32_t fill1, std::uint32_t line)
    {
        // Style indices are 1-based and 0 means none; an index past the array is dropped. Fill 0
        // lies on the edge's left, so its copy is reversed, making every edge of one fill run the
        // same way around it.
        if (fill0 >= 1 && fill0 <= fillEdges_.size())
            fillEdges_[fill0 - 1].push_back(edge.reversed());
        if (fill1 >= 1 && fill1 <= fillEdges_.size())
            fillEdges_[fill1 - 1].push_back(edge);
        if (line >= 1 && line <= lineEdges_.size())
            lineEdges_[line - 1].push_back(edge);
    }

    void emit(ShapeGeometry& out) const
    {
        for (std::size_t i = 0; i < fillEdges_.size(); ++i)
            if (!fillEdges_[i].empty())
                out.fills.push_back({styles_.fills[i], contours(fillEdges_[i])});
        for (std::size_t i = 0; i < lineEdges_.size(); ++i)
            if (!lineEdges_[i].empty())
                out.strokes.push_back(strokes(styles_.lines[i], lineEdges_[i]));
    }

private:
    static void append(Path& path, const Edge& edge)
    {
        if (edge.curved)
            path.push_back({PathSegment::Kind::Quad, point(edge.control), point(edge.to)});
        else
            path.push_back({PathSegment::Kind::Line, {}, point(edge.to)});
    }

    // Chains edges end to start. Where several edges leave one point, the
    // earliest unused one is taken, which keeps the result deterministic.
    static Path contours(const std::vector<Edge>& edges)
    {
        // Keyed by start point, so each step can find every edge that continues from the current
        // end point.
        std::multimap<Key, std::size_t> byStart;
        for (std::size_t i = 0; i < edges.size(); ++i)
            byStart.emplace(edges[i].from, i);
        std::vector<bool> used(edges.size(), false);
        Path path;
        for (std::size_t first = 0; first < edges.size(); ++first) {
            if (used[first])
                continue;
            Key start = edges[first].from;
            path.push_back({PathSegment::Kind::Move, {}, point(start)});
            std::size_t current = first;
            for (;;) {
                used[current] = true;
                append(path, edges[current]);
                Key end = edges[current].to;
                if (end == start)
                    break;
                auto [lo, hi] = byStart.equal_range(end);
                std::size_t next = edges.size();
                // Picks the smallest unused index among the edges starting here; e.g. if edges 2
                // and 5 both leave the point and 2 is used, 5 is taken.
                for (auto it = lo; it != hi; ++it)
                    if (!used[it->second] && it->second < next)
                        next = it->second;
                if (next == edges.size())
                    break;  // an open outline is closed by the fill anyway
                current = next;
            }
        }
        return path;
    }

    static ShapeGeometry::Stroke strokes(const swf::LineStyle& style, const std::vector<Edge>& edges)
    {
        ShapeGeometry::Stroke stroke{style, {}, {}};
        Key start{};
        Key pen{};
        bool open = false;
        // Records for the polyline just ended whether it returns to its start. One entry is pushed
        // per Move, so closed[k] belongs to the k-th polyline.
        auto finish = [&] {
            if (open)
                stroke.closed.push_back(pen == start && stroke.path.back().kind != PathSegment::Kind::Move);
        };
        for (const auto& edge : edges) {
            // A new polyline starts whenever an edge does not begin where the last one ended;
            // joined edges keep extending the current one.
            if (!open || edge.from != pen) {
                finish();
                stroke.path.push_back({PathSegment::Kind::Move, {}, point(edge.from)});
                start = edge.from;
                open = true;
            }
            append(stroke.path, edge);
            pen = edge.to;
        }
        finish();
        return stroke;
    }

    swf::StyleArrays styles_;
    std::vector<std::vector<Edge>> fillEdges_;
    std::vector<std::vector<Edge>> lineEdges_;
};

}  // namespace

ShapeGeometry buildGeometry(const swf::Shape& shape, bool nonZeroWinding)
{
    // Atomic so that geometries built on different threads still get distinct ids; counting starts
    // at 1, so no built geometry keeps the default 0.
    static std::atomic<std::uint64_t> nextId{1};
    ShapeGeometry out;
    out.nonZeroWinding = nonZeroWinding;
    out.id = nextId++;
    StyleGroup group(shape.styles);
    // The pen and all edge ends stay in integer twips, so chained ends compare exactly in contours
    // and strokes.
    Key pen{0, 0};
    std::uint32_t fill0 = 0;
    std::uint32_t fill1 = 0;
    std::uint32_t line = 0;
    for (const auto& record : shape.records) {
        if (const auto* change = std::get_if<swf::StyleChange>(&record)) {
            if (change->newStyles) {
                group.emit(out);
                // Indices now refer to the new arrays, so the selected styles reset to none.
                group = StyleGroup(*change->newStyles);
                fill0 = fill1 = line = 0;
            }
            // A move sets an absolute position, and an axis it leaves out becomes 0 rather than
            // keeping the pen's old coordinate.
            if (change->moveX || change->moveY)
                pen = {change->moveX.value_or(0), change->moveY.value_or(0)};
            if (change->fill0)
                fill0 = *change->fill0;
            if (change->fill1)
                fill1 = *change->fill1;
            if (change->line)
                line = *change->line;
        } else if (const auto* straight = std::get_if<swf::StraightEdge>(&record)) {
            Key to{pen.first + straight->dx, pen.second + straight->dy};
            group.addEdge({pen, to, {}, false}, fill0, fill1, line);
            pen = to;
        } else {
            const auto& curve = std::get<swf::CurvedEdge>(record);
            Key control{pen.first + curve.controlDx, pen.second + curve.controlDy};
            // The anchor is relative to the control point, not to the pen: pen (0,0), control
            // delta (10,0) and anchor delta (10,20) end at (20,20).
            Key to{control.first + curve.anchorDx, control.second + curve.anchorDy};
            group.addEdge({pen, to, control, true}, fill0, fill1, line);
            pen = to;
        }
    }
    // Only new style arrays flush a group inside the loop, so the last group is emitted here.
    group.emit(out);
    return out;
}

}  // namespace player::render
