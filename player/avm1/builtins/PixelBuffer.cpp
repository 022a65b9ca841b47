#include "player/avm1/builtins/PixelBuffer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "player/avm1/builtins/SeededRandom.h"

namespace player::avm1 {

namespace {

std::uint32_t channel(std::uint32_t v, int shift)
{
    return (v >> shift) & 0xff;
}

}  // namespace

std::uint32_t PixelBuffer::premultiply(std::uint32_t argb)
{
    std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    std::uint32_t out = a << 24;
    for (int shift : {16, 8, 0}) out |= ((channel(argb, shift) * a + 127) / 255) << shift;
    return out;
}

std::uint32_t PixelBuffer::unmultiply(std::uint32_t p)
{
    std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    std::uint32_t out = a << 24;
    // Rounds to nearest with halves going down, as the player reads pixels back.
    for (int shift : {16, 8, 0})
        out |= std::min<std::uint32_t>(255, (channel(p, shift) * 255 + (a - 1) / 2) / a) << shift;
    return out;
}

namespace {

std::uint64_t nextSerial()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

PixelBuffer::PixelBuffer(int width, int height, bool transparent, std::uint32_t fill)
    : width_(width), height_(height), transparent_(transparent), serial_(nextSerial())
{
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), store(fill));
}

PixelBuffer::PixelBuffer(const PixelBuffer& other)
    : width_(other.width_), height_(other.height_), transparent_(other.transparent_), pixels_(other.pixels_),
      serial_(nextSerial())
{
}

// An opaque bitmap takes colours as fully opaque, but reports whatever alpha
// byte a raw write (a threshold copy) left in a pixel.
std::uint32_t PixelBuffer::store(std::uint32_t argb) const
{
    return transparent_ ? premultiply(argb) : (argb | 0xff000000u);
}

std::uint32_t PixelBuffer::straight(std::uint32_t stored) const
{
    return transparent_ ? unmultiply(stored) : stored;
}

std::uint32_t PixelBuffer::pixel32(int x, int y) const
{
    if (!contains(x, y)) return 0;
    return straight(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void PixelBuffer::setPixel32(int x, int y, std::uint32_t argb)
{
    ++version_;
    if (contains(x, y)) pixels_[static_cast<std::size_t>(y) * width_ + x] = store(argb);
}

void PixelBuffer::setPixel(int x, int y, std::uint32_t rgb)
{
    if (!contains(x, y)) return;
    std::uint32_t alpha = pixel32(x, y) & 0xff000000u;
    setPixel32(x, y, alpha | (rgb & 0xffffff));
}

PixelBuffer::Rect PixelBuffer::clip(Rect r) const
{
    int x0 = std::max(r.x, 0);
    int y0 = std::max(r.y, 0);
    long long x1 = std::min<long long>(static_cast<long long>(r.x) + r.w, width_);
    long long y1 = std::min<long long>(static_cast<long long>(r.y) + r.h, height_);
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

void PixelBuffer::fillRect(Rect r, std::uint32_t argb)
{
    ++version_;
    r = clip(r);
    std::uint32_t v = store(argb);
    for (int y = r.y; y < r.y + r.h; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + r.x, r.w, v);
}

namespace {

// The source area and its destination, both clipped to their bitmaps.
struct Span {
    PixelBuffer::Rect src;
    int dx, dy;
};

bool clipCopy(const PixelBuffer& src, const PixelBuffer& dst, PixelBuffer::Rect r, int dx, int dy, Span& out)
{
    PixelBuffer::Rect s = src.clip(r);
    if (s.w == 0) return false;
    dx += s.x - r.x;
    dy += s.y - r.y;
    PixelBuffer::Rect d = dst.clip({dx, dy, s.w, s.h});
    if (d.w == 0) return false;
    out = {{s.x + (d.x - dx), s.y + (d.y - dy), d.w, d.h}, d.x, d.y};
    return true;
}

// Source over destination on multiplied pixels; the destination's share
// drops its fraction, as every blended copy comes out.
std::uint32_t overDropping(std::uint32_t src, std::uint32_t dst)
{
    std::uint32_t inv = 255 - (src >> 24);
    std::uint32_t out = 0;
    for (int shift : {24, 16, 8, 0})
        out |= std::min<std::uint32_t>(255, channel(src, shift) + channel(dst, shift) * inv / 255) << shift;
    return out;
}

}  // namespace

void PixelBuffer::copyPixels(const PixelBuffer& src, Rect r, int dx, int dy, bool mergeAlpha)
{
    ++version_;
    Span s;
    if (!clipCopy(src, *this, r, dx, dy, s)) return;
    // Rows are buffered so copying a bitmap onto itself reads the old pixels.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(s.src.w));
    int first = s.dy > s.src.y ? s.src.h - 1 : 0;
    int step = s.dy > s.src.y ? -1 : 1;
    for (int i = 0, y = first; i < s.src.h; ++i, y += step) {
        const std::uint32_t* from = &src.pixels_[static_cast<std::size_t>(s.src.y + y) * src.width_ + s.src.x];
        std::copy_n(from, s.src.w, row.begin());
        std::uint32_t* to = &pixels_[static_cast<std::size_t>(s.dy + y) * width_ + s.dx];
        for (int x = 0; x < s.src.w; ++x) {
            std::uint32_t p = row[static_cast<std::size_t>(x)];
            if (!src.transparent_) p |= 0xff000000u;
            if (mergeAlpha && transparent_) p = overDropping(p, to[x]);
            // An opaque bitmap has nothing to show through: a transparent
            // source always lands on what is there.
            if (!transparent_ && src.transparent_) p = overDropping(p, to[x] | 0xff000000u);
            to[x] = transparent_ ? p : unmultiply(p);
        }
    }
}

void PixelBuffer::copyPixelsMasked(const PixelBuffer& src, Rect r, int dx, int dy, const PixelBuffer& mask, int mx,
                                   int my, bool mergeAlpha)
{
    ++version_;
    Span s;
    if (!clipCopy(src, *this, r, dx, dy, s)) return;
    const PixelBuffer from(src);
    const PixelBuffer alpha(mask);
    // Where the clipped area starts within the mask.
    const int ox = mx + (s.src.x - r.x);
    const int oy = my + (s.src.y - r.y);
    for (int y = 0; y < s.src.h; ++y)
        for (int x = 0; x < s.src.w; ++x) {
            std::uint32_t p = from.pixels_[static_cast<std::size_t>(s.src.y + y) * from.width_ + s.src.x + x];
            if (!from.transparent_) p |= 0xff000000u;
            std::uint32_t m = 0;
            if (alpha.contains(ox + x, oy + y))
                m = alpha.transparent_
                        ? alpha.pixels_[static_cast<std::size_t>(oy + y) * alpha.width_ + ox + x] >> 24
                        : 255;
            // The multiplied channels scale by the mask's alpha in 256ths,
            // and the blend below drops fractions, as recorded pixels show.
            std::uint32_t scaled = 0;
            for (int shift : {24, 16, 8, 0}) scaled |= ((channel(p, shift) * m) >> 8) << shift;
            std::uint32_t& to = pixels_[static_cast<std::size_t>(s.dy + y) * width_ + s.dx + x];
            if (mergeAlpha && transparent_) scaled = overDropping(scaled, to);
            if (!transparent_) scaled = overDropping(scaled, to | 0xff000000u);
            to = transparent_ ? scaled : unmultiply(scaled);
        }
}

void PixelBuffer::copyChannel(const PixelBuffer& src, Rect r, int dx, int dy, int srcChannel, int dstChannel)
{
    ++version_;
    auto shiftOf = [](int c) { return c == 1 ? 16 : c == 2 ? 8 : c == 4 ? 0 : c == 8 ? 24 : -1; };
    int from = shiftOf(srcChannel);
    int to = shiftOf(dstChannel);
    // A source that names no single channel gives zeros.
    if (to < 0) return;
    if (to == 24 && !transparent_) return;
    Span s;
    if (!clipCopy(src, *this, r, dx, dy, s)) return;
    std::vector<std::uint32_t> copy(src.pixels_);
    for (int y = 0; y < s.src.h; ++y)
        for (int x = 0; x < s.src.w; ++x) {
            std::uint32_t v =
                from < 0 ? 0
                         : channel(src.straight(copy[static_cast<std::size_t>(s.src.y + y) * src.width_ + s.src.x + x]),
                                   from);
            std::uint32_t& p = pixels_[static_cast<std::size_t>(s.dy + y) * width_ + s.dx + x];
            std::uint32_t plain = straight(p);
            plain = (plain & ~(0xffu << to)) | (v << to);
            p = store(plain);
        }
}

void PixelBuffer::scroll(int dx, int dy)
{
    copyPixels(*this, {0, 0, width_, height_}, dx, dy, false);
}

bool PixelBuffer::drawBitmap(const PixelBuffer& src, const Placement& at, Rect area)
{
    ++version_;
    const double det = at.a * at.d - at.b * at.c;
    if (!(std::abs(det) > 1e-12)) return false;
    // The inverse placement maps destination pixel centres into the source.
    const double ia = at.d / det, ib = -at.b / det, ic = -at.c / det, id = at.a / det;
    const double itx = -(ia * at.tx + ic * at.ty), ity = -(ib * at.tx + id * at.ty);
    // A copy of the source, so a bitmap drawn onto itself reads its old pixels.
    const PixelBuffer from(src);
    static constexpr int kShift[4] = {16, 8, 0, 24};
    area = clip(area);
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double sx = std::floor(ia * px + ic * py + itx);
            const double sy = std::floor(ib * px + id * py + ity);
            if (!(sx >= 0 && sy >= 0 && sx < from.width_ && sy < from.height_)) continue;
            std::uint32_t c = from.pixel32(static_cast<int>(sx), static_cast<int>(sy));
            std::uint32_t tinted = 0;
            for (int i = 0; i < 4; ++i) {
                const double v = channel(c, kShift[i]) * at.mul[i] + at.add[i];
                tinted |= (v >= 255 ? 255u : v > 0 ? static_cast<std::uint32_t>(v) : 0u) << kShift[i];
            }
            std::uint32_t& to = pixels_[static_cast<std::size_t>(y) * width_ + x];
            const std::uint32_t out = overDropping(premultiply(tinted), transparent_ ? to : (to | 0xff000000u));
            to = transparent_ ? out : unmultiply(out);
        }
    return true;
}

PixelBuffer::Rect PixelBuffer::colorBounds(std::uint32_t mask, std::uint32_t color, bool find) const
{
    // Pixels are searched as stored (premultiplied), against the colour
    // stored the same way and not masked: a mask that hides bits the colour
    // has set matches nothing. An opaque bitmap has no alpha to search, so
    // the alpha byte drops out of both sides there.
    std::uint32_t wanted = transparent_ ? store(color) : (color & 0xffffffu);
    if (!transparent_) mask &= 0xffffffu;
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            bool same = (pixels_[static_cast<std::size_t>(y) * width_ + x] & mask) == wanted;
            if (same != find) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    // The far corner starts at the origin and a search that never moved it
    // counts as finding nothing: a lone match in the top left pixel is lost.
    if (x1 <= 0 && y1 <= 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void PixelBuffer::floodFill(int x, int y, std::uint32_t argb)
{
    ++version_;
    if (!contains(x, y)) return;
    std::uint32_t target = pixels_[static_cast<std::size_t>(y) * width_ + x];
    std::uint32_t v = store(argb);
    if (target == v) return;
    // Each pixel enters the work list at most once: it is recoloured as it is pushed.
    std::vector<std::size_t> pending{static_cast<std::size_t>(y) * width_ + x};
    pixels_[pending[0]] = v;
    while (!pending.empty()) {
        std::size_t i = pending.back();
        pending.pop_back();
        int px = static_cast<int>(i % width_);
        int py = static_cast<int>(i / width_);
        const int around[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto& n : around) {
            if (!contains(n[0], n[1])) continue;
            std::size_t j = static_cast<std::size_t>(n[1]) * width_ + n[0];
            if (pixels_[j] != target) continue;
            pixels_[j] = v;
            pending.push_back(j);
        }
    }
}

void PixelBuffer::noise(std::int64_t seed, int low, int high, int channels, bool gray)
{
    ++version_;
    SeededRandom random(seed);
    low = std::clamp(low, 0, 255);
    high = std::clamp(high, 0, 255);
    const std::uint32_t range = high >= low ? static_cast<std::uint32_t>(high - low + 1) : 0;
    auto draw = [&] { return static_cast<std::uint32_t>(low) + (range ? random.next() % range : 0); };
    for (std::uint32_t& p : pixels_) {
        std::uint32_t v = 0;
        if (gray) {
            std::uint32_t level = draw();
            v = level << 16 | level << 8 | level;
        } else {
            for (int shift : {16, 8, 0})
                if (channels & (1 << ((16 - shift) / 8))) v |= draw() << shift;
        }
        std::uint32_t alpha = channels & 8 ? draw() : 255;
        // The values go in as stored, already counted as multiplied by
        // their alpha, so a faint pixel reads back brightened.
        p = (transparent_ ? alpha : 255u) << 24 | v;
    }
}

}  // namespace player::avm1
