/*
 * Finds the device rectangles that changed between frames by recording a list of keyed items for
 * each frame instead of pixels, then comparing it with the previous frame's list. Each draw call
 * hashes what it draws together with the current mask context. Unless a mask is being built, it
 * then adds a device-pixel box grown by stroke width, edge pixels or filter reach. Open layers and
 * filter groups fold their items' keys and boxes into one group, which becomes a single item when
 * closed. Masks nest by a counter, and only the outermost one gathers its content into a context
 * key that later draws mix in until popMask. changedAreas must follow each walked frame, because
 * it moves the current list into the previous one.
 */
#include "player/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "player/render/Filters.h"

namespace player::render {

namespace {

// Anti-aliasing and the snapping of thin lines to pixel centres reach this
// far past an outline.
constexpr double kEdgePixels = 3.0;
// More rectangles than this are drawn as their bounding box, and areas
// covering most of the device as the whole device: beyond that, clipping
// costs more than it saves.
constexpr std::size_t kMaxAreas = 8;
constexpr double kMostOfDevice = 0.6;

// Keys are built by mixing in each value; equal inputs give equal keys.
class Key {
public:
    explicit Key(std::uint64_t seed = 0x9e3779b97f4a7c15ull) : value_(seed) {}
    Key& add(std::uint64_t v)
    {
        // Each add mixes the running value into the new one, so order matters: adding A then B
        // gives a different key than B then A.
        value_ ^= v + 0x9e3779b97f4a7c15ull + (value_ << 6) + (value_ >> 2);
        value_ *= 0xff51afd7ed558ccdull;
        value_ ^= value_ >> 33;
        return *this;
    }
    Key& add(double v)
    {
        // Doubles are keyed by their exact bit pattern, so 0.0 and -0.0 give different keys.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return add(bits);
    }
    Key& add(std::string_view text)
    {
        // The length goes in first, so "ab" then "c" keys differently from "a" then "bc": the
        // lengths 2,1 and 1,2 differ.
        add(static_cast<std::uint64_t>(text.size()));
        for (unsigned char c : text)
            add(static_cast<std::uint64_t>(c));
        return *this;
    }
    Key& add(swf::Rgba c) { return add(static_cast<std::uint64_t>(c.r) << 24 | c.g << 16 | c.b << 8 | c.a); }
    Key& add(const swf::Matrix& m) { return add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty); }
    Key& add(const swf::ColorTransform& c)
    {
        return add(c.rMul).add(c.gMul).add(c.bMul).add(c.aMul).add(c.rAdd).add(c.gAdd).add(c.bAdd).add(c.aAdd);
    }
    Key& add(const swf::Filter& f)
    {
        add(static_cast<std::uint64_t>(f.type)).add(f.color).add(f.highlightColor).add(f.blurX).add(f.blurY);
        add(f.angle).add(f.distance).add(static_cast<double>(f.strength));
        // The boolean flags are packed one bit each into a single word.
        add(static_cast<std::uint64_t>(f.inner) | f.knockout << 1 | f.compositeSource << 2 | f.onTop << 3 |
            f.clamp << 4 | f.preserveAlpha << 5);
        add(static_cast<std::uint64_t>(f.passes)).add(static_cast<std::uint64_t>(f.matrixColumns));
        add(static_cast<std::uint64_t>(f.matrixRows)).add(static_cast<double>(f.divisor));
        add(static_cast<double>(f.bias));
        for (swf::Rgba c : f.gradientColors)
            add(c);
        for (std::uint8_t r : f.gradientRatios)
            add(static_cast<std::uint64_t>(r));
        for (float v : f.matrix)
            add(static_cast<double>(v));
        return *this;
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_;
};

// The tags that keep the kinds of items apart.
enum : std::uint64_t { kShape = 1, kText, kLayer, kFilters, kMask, kBackground, kImage };

}  // namespace

// An empty box takes the other's bounds outright; otherwise the result is the union, and adding an
// empty box changes nothing.
void FrameDamage::Box::add(const Box& other)
{
    if (other.empty)
        return;
    if (empty) {
        *this = other;
        return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
}

void FrameDamage::Box::add(double x, double y)
{
    // A single point makes a non-empty box of zero size, so the first corner added sets all four
    // bounds.
    Box point{x, y, x, y, false};
    add(point);
}

void FrameDamage::Box::grow(double by)
{
    // An empty box stays empty, so addItem still skips an item that touches nothing.
    if (empty)
        return;
    x0 -= by;
    y0 -= by;
    x1 += by;
    y1 += by;
}

void FrameDamage::beginFrame(swf::Rgba background, bitmap::BitmapSource*)
{
    // Only per-frame state is reset; previous_, previousBackground_ and the bounds cache survive
    // so changedAreas can compare against the last frame.
    items_.clear();
    contexts_.clear();
    groups_.clear();
    buildingMask_ = 0;
    background_ = Key(kBackground).add(background).value();
}

void FrameDamage::endFrame()
{
    // Whatever was left open still counts.
    while (!groups_.empty())
        endLayer(swf::BlendMode::Normal);
}

const FrameDamage::Box& FrameDamage::localBounds(const ShapeGeometry& shape)
{
    auto it = bounds_.find(shape.id);
    if (it != bounds_.end())
        return it->second;
    // The cache is dropped whole once it passes 8192 entries, and entries are keyed by shape.id
    // alone.
    if (bounds_.size() > 8192)
        bounds_.clear();
    // Control points hold their curves, so their box holds the outline.
    Box box;
    auto addPath = [&box](const Path& path) {
        for (const PathSegment& segment : path) {
            box.add(segment.to.x, segment.to.y);
            if (segment.kind == PathSegment::Kind::Quad)
                box.add(segment.control.x, segment.control.y);
        }
    };
    for (const auto& fill : shape.fills)
        addPath(fill.path);
    for (const auto& stroke : shape.strokes)
        addPath(stroke.path);
    // The returned reference stays valid until the cache is next cleared, which happens only
    // inside this method.
    return bounds_.emplace(shape.id, box).first->second;
}

void FrameDamage::drawShape(const ShapeGeometry& shape, const swf::Matrix& m, const swf::ColorTransform& color)
{
    Key key(kShape);
    // The key starts from context(), so the same shape under a different mask gets a different
    // key.
    key.add(context()).add(shape.id).add(m);
    // A mask's shapes count by outline and place only.
    if (foldIntoMask(key.value()))
        return;
    key.add(color);
    const Box& local = localBounds(shape);
    if (local.empty)
        return;
    Box area;
    // All four corners are transformed, because under rotation or skew any of them can be the
    // extreme one.
    for (double x : {local.x0, local.x1})
        for (double y : {local.y0, local.y1})
            area.add(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
    // Strokes reach half their width past the outline, more at mitred
    // corners; lines never get thinner than a pixel, and lines that keep
    // their width are sized in stage pixels.
    const double scale = std::max({std::sqrt(std::abs(m.a * m.d - m.b * m.c)), std::hypot(m.a, m.b),
                                   std::hypot(m.c, m.d)});
    double reach = 0.0;
    for (const auto& stroke : shape.strokes) {
        const swf::LineStyle& line = stroke.style;
        // Example: with scale 0.1 and width 40, the first term is 4; if it is the largest and the
        // join is mitred with limit 3, reach is 12 and the box grows by 15 on each side.
        double pixels = std::max({line.width * scale, line.width / swf::kTwipsPerPixel, 1.0});
        double corner = line.join == swf::JoinStyle::Miter ? std::max(1.0, static_cast<double>(line.miterLimit)) : 1.0;
        reach = std::max(reach, pixels * corner);
    }
    area.grow(reach + kEdgePixels);
    addItem(key.value(), area);
}

void FrameDamage::drawImage(const DeviceImage& image, const swf::Matrix& m, const swf::ColorTransform& color)
{
    Key key(kImage);
    // The key holds the pixel buffer's address and its serial, so new pixels at a reused address
    // still change the key when the serial changes.
    key.add(context()).add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(image.pixels))).add(image.serial);
    key.add(image.width).add(image.height).add(static_cast<std::uint64_t>(image.smooth)).add(m);
    if (foldIntoMask(key.value()))
        return;
    key.add(color);
    Box area;
    for (double x : {0.0, image.width})
        for (double y : {0.0, image.height})
            area.add(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
    area.grow(kEdgePixels);
    addItem(key.value(), area);
}

bool FrameDamage::foldIntoMask(std::uint64_t key)
{
    // Outside a mask build the item goes to addItem as usual. Inside one, nothing is added to the
    // list, and true tells the caller to stop.
    if (buildingMask_ == 0)
        return false;
    // Only the outermost mask being built collects keys; inner ones are
    // part of its content.
    if (buildingMask_ == 1)
        maskKey_ = Key(maskKey_).add(key).value();
    return true;
}

void FrameDamage::drawDeviceText(const DeviceText& text, const swf::Matrix& m, const swf::ColorTransform& color)
{
    Key key(kText);
    key.add(context()).add(text.text).add(text.fontName).add(static_cast<std::uint64_t>(text.bold | text.italic << 1));
    key.add(text.height).add(text.color).add(m);
    const TextFrame& f = text.frame;
    // The field bounds are cast to 32 bits and packed two to a 64-bit value, min x with min y and
    // max x with max y.
    key.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(f.bounds.xMin)) << 32 |
            static_cast<std::uint32_t>(f.bounds.yMin));
    key.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(f.bounds.xMax)) << 32 |
            static_cast<std::uint32_t>(f.bounds.yMax));
    key.add(f.leftMargin).add(f.rightMargin).add(f.indent).add(f.leading);
    key.add(static_cast<std::uint64_t>(f.align) << 2 | f.wordWrap << 1 | f.multiline);
    key.add(static_cast<std::uint64_t>(f.scroll)).add(f.hscroll);
    if (foldIntoMask(key.value()))
        return;
    key.add(color);
    // Text is cut to its field.
    Box area;
    for (double x : {static_cast<double>(f.bounds.xMin), static_cast<double>(f.bounds.xMax)})
        for (double y : {static_cast<double>(f.bounds.yMin), static_cast<double>(f.bounds.yMax)})
            area.add(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
    area.grow(kEdgePixels);
    addItem(key.value(), area);
}

void FrameDamage::beginMask()
{
    // Only the first, outermost begin starts a key, seeded from the current context so a mask
    // inside masked content carries the outer masks' key.
    if (buildingMask_++ == 0)
        maskKey_ = Key(kMask).add(context()).value();
}

void FrameDamage::endMask()
{
    // An endMask with no open mask is ignored. Inner ends only decrement, so only the outermost
    // close pushes the finished key as the new context.
    if (buildingMask_ == 0 || --buildingMask_ > 0)
        return;
    contexts_.push_back(maskKey_);
}

void FrameDamage::popMask()
{
    // Pops are ignored while a mask is still being built, and when no context is on the stack.
    if (buildingMask_ > 0 || contexts_.empty())
        return;
    contexts_.pop_back();
}

void FrameDamage::beginLayer()
{
    // Layers begun inside a mask build are skipped; the matching endLayer also returns early
    // because the counter is still above zero, so the group stack stays balanced.
    if (buildingMask_ > 0)
        return;
    groups_.push_back(Group{Key(kLayer).add(context()).value(), Box{}});
}

void FrameDamage::beginFilters(const std::vector<swf::Filter>& filters, double scale)
{
    (void)filters;
    (void)scale;
    if (buildingMask_ > 0)
        return;
    // The filters are not keyed yet; endFilters mixes them in once the content is known.
    groups_.push_back(Group{Key(kFilters).add(context()).value(), Box{}});
}

void FrameDamage::endLayer(swf::BlendMode mode)
{
    if (buildingMask_ > 0 || groups_.empty())
        return;
    // The group is copied and popped before addItem, so its item lands in the enclosing group or
    // in the frame list.
    Group group = groups_.back();
    groups_.pop_back();
    // The blend mode is mixed in here because the same content blended differently draws different
    // pixels.
    addItem(Key(group.key).add(static_cast<std::uint64_t>(mode)).value(), group.area);
}

void FrameDamage::endFilters(const std::vector<swf::Filter>& filters, double scale)
{
    if (buildingMask_ > 0 || groups_.empty())
        return;
    Group group = groups_.back();
    groups_.pop_back();
    Key key(group.key);
    key.add(scale);
    for (const auto& filter : filters)
        key.add(filter);
    // Example: a filter reach of 10 device pixels grows the group's box by 13 on each side. An
    // empty group stays empty and is dropped by addItem.
    group.area.grow(Filters::reach(filters, scale) + kEdgePixels);
    addItem(key.value(), group.area);
}

void FrameDamage::addItem(std::uint64_t key, const Box& area)
{
    if (area.empty)
        return;
    if (!groups_.empty()) {
        Group& group = groups_.back();
        // Inside a group, each item's key is chained in order onto the group key and its box joins
        // the group's, so any change inside changes the whole group.
        group.key = Key(group.key).add(key).value();
        group.area.add(area);
        return;
    }
    items_.push_back(Item{key, area});
}

void FrameDamage::addArea(std::vector<DeviceRect>& out, const Box& box)
{
    if (!box.empty)
        out.push_back(DeviceRect{static_cast<int>(std::floor(std::max(box.x0, -1e9))),
                                 static_cast<int>(std::floor(std::max(box.y0, -1e9))),
                                 static_cast<int>(std::ceil(std::min(box.x1, 1e9))),
                                 static_cast<int>(std::ceil(std::min(box.y1, 1e9)))});
}

std::vector<DeviceRect> FrameDamage::changedAreas()
{
    const DeviceRect device{0, 0, width_, height_};
    std::vector<DeviceRect> areas;
    // A first frame or a background change marks the whole device.
    if (!havePrevious_ || background_ != previousBackground_) {
        areas.push_back(device);
    } else {
        // What stays the same at the start and the end of both frames
        // draws the same pixels; the rest is compared place by place.
        const std::size_t oldCount = previous_.size();
        const std::size_t newCount = items_.size();
        std::size_t head = 0;
        // Example: old keys A B C D against new A X C D give head 1 and tail 2. Old A B C D
        // against new A C D give head 1 and tail 2 as well.
        while (head < oldCount && head < newCount && previous_[head].key == items_[head].key)
            ++head;
        std::size_t tail = 0;
        while (tail < oldCount - head && tail < newCount - head &&
               previous_[oldCount - 1 - tail].key == items_[newCount - 1 - tail].key)
            ++tail;
        const std::size_t oldEnd = oldCount - tail;
        const std::size_t newEnd = newCount - tail;
        // With equal middle counts, as in A B C D against A X C D, only index 1 differs, so the
        // areas of both B and X are added.
        if (oldEnd - head == newEnd - head) {
            for (std::size_t i = head; i < oldEnd; ++i)
                if (previous_[i].key != items_[i].key) {
                    addArea(areas, previous_[i].area);
                    addArea(areas, items_[i].area);
                }
        } else {
            // With unequal counts, as in A B C D against A C D, every middle item of both frames
            // is added; here that is only B's area.
            for (std::size_t i = head; i < oldEnd; ++i)
                addArea(areas, previous_[i].area);
            for (std::size_t i = head; i < newEnd; ++i)
                addArea(areas, items_[i].area);
        }
        // Clipped to the device; then few enough, and small enough, to be
        // worth drawing apart.
        std::vector<DeviceRect> clipped;
        double covered = 0.0;
        // The bounding box starts inverted, so the first clipped rectangle sets it entirely.
        DeviceRect all{width_, height_, 0, 0};
        for (const DeviceRect& r : areas) {
            DeviceRect c{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, width_), std::min(r.y1, height_)};
            // Rectangles left with no width or height after clipping are dropped and add nothing
            // to covered.
            if (c.x0 >= c.x1 || c.y0 >= c.y1)
                continue;
            covered += static_cast<double>(c.x1 - c.x0) * (c.y1 - c.y0);
            all = {std::min(all.x0, c.x0), std::min(all.y0, c.y0), std::max(all.x1, c.x1), std::max(all.y1, c.y1)};
            clipped.push_back(c);
        }
        areas = std::move(clipped);
        // Example: nine or more rectangles collapse into the single box that holds them all.
        if (areas.size() > kMaxAreas)
            areas = {all};
        const double deviceArea = static_cast<double>(width_) * height_;
        // Overlapping rectangles are each counted in covered, so the sum can exceed their true
        // union.
        if (!areas.empty() && covered > kMostOfDevice * deviceArea)
            areas = {device};
    }
    // The current list becomes the baseline for the next call, and clear leaves items_ empty for
    // the next frame.
    previous_ = std::move(items_);
    items_.clear();
    previousBackground_ = background_;
    havePrevious_ = true;
    return areas;
}

}  // namespace player::render
