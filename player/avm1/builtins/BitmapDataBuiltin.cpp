#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/BitmapDataAccess.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/DissolveOrder.h"
#include "player/avm1/builtins/GeomSupport.h"
#include "player/avm1/builtins/PerlinNoise.h"
#include "player/avm1/builtins/PixelBuffer.h"
#include "player/avm1/builtins/ScriptFilter.h"

namespace player::avm1 {

namespace {

// Pixels all live bitmaps may hold together: each may reach the size
// limit, but a script that keeps making them runs out here instead of
// exhausting memory (256 MB of pixels).
constexpr std::int64_t kPixelBudget = 64ll << 20;
std::atomic<std::int64_t> livePixels{0};

std::int64_t areaOf(const PixelBuffer& p)
{
    return static_cast<std::int64_t>(p.width()) * p.height();
}

// The pixels of one BitmapData; empty once disposed.
struct BitmapDataState : NativeData {
    ~BitmapDataState() override { release(); }
    void release()
    {
        if (pixels) livePixels -= areaOf(*pixels);
        pixels.reset();
    }
    // Takes p when the budget allows it.
    bool adopt(std::unique_ptr<PixelBuffer> p)
    {
        release();
        if (livePixels + areaOf(*p) > kPixelBudget) return false;
        livePixels += areaOf(*p);
        pixels = std::move(p);
        return true;
    }
    // Shared with the clips it is attached to, which keep showing it after
    // the script lets go of it.
    std::shared_ptr<PixelBuffer> pixels;
};

bool budgetAllows(std::int64_t area)
{
    return livePixels + area <= kPixelBudget;
}

// The methods answer -1 for a disposed bitmap or missing arguments.
const Value kError(-1);

PixelBuffer* pixelsOf(const Value& v)
{
    auto* state = nativeOf<BitmapDataState>(v);
    return state ? state->pixels.get() : nullptr;
}

std::uint32_t u32(Vm& vm, const Value& v)
{
    return static_cast<std::uint32_t>(vm.toInt32(v));
}

// Largest bitmaps: version 9 and older movies allow 2880 a side; later ones
// 8191 a side and 16777215 pixels in all.
bool sizeAllowed(int version, double w, double h)
{
    if (!(w >= 1) || !(h >= 1)) return false;
    if (version <= 9) return w <= 2880 && h <= 2880;
    return w <= 8191 && h <= 8191 && w * h <= 16777215;
}

Value make(Vm& vm, std::unique_ptr<PixelBuffer> pixels);

Value bitmapCtor(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o) return Value();
    double w = args.size() > 0 ? static_cast<double>(vm.toInt32(args[0])) : 0;
    double h = args.size() > 1 ? static_cast<double>(vm.toInt32(args[1])) : 0;
    if (args.size() < 2 || !sizeAllowed(vm.version(), w, h) || !budgetAllows(static_cast<std::int64_t>(w * h))) {
        if (vm.constructing()) vm.refuseConstruction();
        return Value();
    }
    bool transparent = args.size() > 2 ? vm.toBoolean(args[2]) : true;
    std::uint32_t fill = args.size() > 3 ? u32(vm, args[3]) : 0xffffffffu;
    auto state = std::make_unique<BitmapDataState>();
    state->adopt(std::make_unique<PixelBuffer>(static_cast<int>(w), static_cast<int>(h), transparent, fill));
    o->nativeState = std::move(state);
    return Value();
}

Value getWidth(Vm&, const Value& self, std::span<const Value>)
{
    PixelBuffer* p = pixelsOf(self);
    return p ? Value(p->width()) : kError;
}

Value getHeight(Vm&, const Value& self, std::span<const Value>)
{
    PixelBuffer* p = pixelsOf(self);
    return p ? Value(p->height()) : kError;
}

Value getTransparent(Vm&, const Value& self, std::span<const Value>)
{
    PixelBuffer* p = pixelsOf(self);
    return p ? Value(p->transparent()) : kError;
}

Value makeRect(Vm& vm, const PixelBuffer::Rect& r)
{
    Value args[] = {Value(r.x), Value(r.y), Value(r.w), Value(r.h)};
    return geom::makeInstance(vm, "Rectangle", args);
}

Value getRectangle(Vm& vm, const Value& self, std::span<const Value>)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p) return kError;
    // Made through whatever flash.geom.Rectangle is now; when that makes
    // nothing, the answer is -1 as for a disposed bitmap.
    Value r = makeRect(vm, {0, 0, p->width(), p->height()});
    return r.isObject() ? r : kError;
}

Value signedPixel(std::uint32_t v)
{
    return Value(static_cast<double>(static_cast<std::int32_t>(v)));
}

Value getPixel(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 2) return kError;
    return Value(static_cast<double>(p->pixel32(vm.toInt32(args[0]), vm.toInt32(args[1])) & 0xffffff));
}

Value getPixel32(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 2) return kError;
    return signedPixel(p->pixel32(vm.toInt32(args[0]), vm.toInt32(args[1])));
}

Value setPixel(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 3) return kError;
    p->setPixel(vm.toInt32(args[0]), vm.toInt32(args[1]), u32(vm, args[2]));
    return Value(0);
}

Value setPixel32(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 3) return kError;
    p->setPixel32(vm.toInt32(args[0]), vm.toInt32(args[1]), u32(vm, args[2]));
    return Value(0);
}

// Any object with x, y, width and height serves as a rectangle.
PixelBuffer::Rect rectOf(Vm& vm, const Value& r)
{
    return {vm.toInt32(vm.getMember(r, "x")), vm.toInt32(vm.getMember(r, "y")), vm.toInt32(vm.getMember(r, "width")),
            vm.toInt32(vm.getMember(r, "height"))};
}

Value fillRect(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 2) return kError;
    if (!args[0].isObject()) return Value(0);
    p->fillRect(rectOf(vm, args[0]), u32(vm, args[1]));
    return Value(0);
}

// The copy shares the original's prototype, whatever a script made of it
// since, rather than the class's: a copy of a subclass's bitmap stays one.
Value clone(Vm& vm, const Value& self, std::span<const Value>)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p) return kError;
    if (!budgetAllows(areaOf(*p))) return Value();
    auto state = std::make_unique<BitmapDataState>();
    if (!state->adopt(std::make_unique<PixelBuffer>(*p))) return Value();
    Object* copy = vm.newObject();
    copy->setProto(self.asObject()->proto());
    copy->nativeState = std::move(state);
    return Value(copy);
}

Value dispose(Vm&, const Value& self, std::span<const Value>)
{
    auto* state = nativeOf<BitmapDataState>(self);
    if (!state || !state->pixels) return kError;
    state->pixels->markDisposed();
    state->release();
    return Value(0);
}

// A rectangle argument needs all four members; a point argument may lack
// any (they count as 0).
bool readRect(Vm& vm, const Value& v, PixelBuffer::Rect& out)
{
    Object* o = v.asObject();
    if (!o) return false;
    for (const char* n : {"x", "y", "width", "height"})
        if (!vm.hasMember(o, n)) return false;
    out = rectOf(vm, v);
    return true;
}

// Checks a copy's source bitmap and rectangle: -2 for no bitmap, -3 for a
// disposed one, -4 for no rectangle, 0 when both are usable.
int copySource(Vm& vm, const Value& src, const Value& rect, PixelBuffer*& pixels, PixelBuffer::Rect& r)
{
    auto* state = nativeOf<BitmapDataState>(src);
    if (!state) return -2;
    if (!state->pixels) return -3;
    if (!readRect(vm, rect, r)) return -4;
    pixels = state->pixels.get();
    return 0;
}

Value copyPixels(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 3) return kError;
    PixelBuffer* src = nullptr;
    PixelBuffer::Rect r;
    if (int status = copySource(vm, args[0], args[1], src, r)) return Value(status);
    bool merge = args.size() > 5 && vm.toBoolean(args[5]);
    int dx = vm.toInt32(vm.getMember(args[2], "x"));
    int dy = vm.toInt32(vm.getMember(args[2], "y"));
    // Only a transparent mask with its point given changes the copy.
    PixelBuffer* mask = args.size() > 4 ? pixelsOf(args[3]) : nullptr;
    if (mask && mask->transparent()) {
        int mx = vm.toInt32(vm.getMember(arg(args, 4), "x"));
        int my = vm.toInt32(vm.getMember(arg(args, 4), "y"));
        p->copyPixelsMasked(*src, r, dx, dy, *mask, mx, my, merge);
        return Value(0);
    }
    p->copyPixels(*src, r, dx, dy, merge);
    return Value(0);
}

Value copyChannel(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 5) return kError;
    PixelBuffer* src = nullptr;
    PixelBuffer::Rect r;
    if (int status = copySource(vm, args[0], args[1], src, r)) return Value(status);
    p->copyChannel(*src, r, vm.toInt32(vm.getMember(args[2], "x")), vm.toInt32(vm.getMember(args[2], "y")),
                   vm.toInt32(args[3]), vm.toInt32(args[4]));
    // A completed copy answers -1 too, as recorded movies show.
    return kError;
}

Value scroll(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 2) return kError;
    p->scroll(vm.toInt32(args[0]), vm.toInt32(args[1]));
    return Value(0);
}

Value getColorBoundsRect(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 2) return kError;
    bool find = args.size() > 2 ? vm.toBoolean(args[2]) : true;
    return makeRect(vm, p->colorBounds(u32(vm, args[0]), u32(vm, args[1]), find));
}

// noise(seed [, low, high, channels, grayScale]).
Value noise(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.empty()) return kError;
    int low = args.size() > 1 ? vm.toInt32(args[1]) : 0;
    int high = args.size() > 2 ? vm.toInt32(args[2]) : 255;
    int channels = args.size() > 3 ? vm.toInt32(args[3]) : 7;
    bool gray = args.size() > 4 && vm.toBoolean(args[4]);
    p->noise(vm.toInt32(args[0]), low, high, channels, gray);
    return Value();
}

Value floodFill(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 3) return kError;
    p->floodFill(vm.toInt32(args[0]), vm.toInt32(args[1]), u32(vm, args[2]));
    return Value(0);
}

// Multipliers then offsets (red, green, blue, alpha) of a colour transform.
void readColorTransform(Vm& vm, const Value& ct, double (&m)[4], double (&o)[4])
{
    static constexpr const char* kMul[4] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier"};
    static constexpr const char* kOff[4] = {"redOffset", "greenOffset", "blueOffset", "alphaOffset"};
    for (int i = 0; i < 4; ++i) {
        m[i] = vm.toNumber(vm.getMember(ct, kMul[i]));
        o[i] = vm.toNumber(vm.getMember(ct, kOff[i]));
    }
}

std::uint32_t clampChannel(double v)
{
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<std::uint32_t>(v);
}

Value colorTransform(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 2) return kError;
    PixelBuffer::Rect r;
    // Only a real ColorTransform applies; a look-alike object changes nothing.
    if (!readRect(vm, args[0], r) || !geom::isInstance(vm, args[1], "ColorTransform")) return Value(0);
    double m[4], o[4];
    readColorTransform(vm, args[1], m, o);
    r = p->clip(r);
    static constexpr int kShift[4] = {16, 8, 0, 24};
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            std::uint32_t c = p->pixel32(x, y);
            std::uint32_t out = 0;
            for (int i = 0; i < 4; ++i)
                out |= clampChannel(((c >> kShift[i]) & 0xff) * m[i] + o[i]) << kShift[i];
            p->setPixel32(x, y, out);
        }
    return Value(0);
}

// draw(source [, matrix, colorTransform, blendMode, clipRect, smoothing]):
// another bitmap painted over this one through the matrix and colour
// transform, inside the clip rectangle. Clips as sources need the
// renderer and are not painted here.
Value draw(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p) return kError;
    PixelBuffer* src = pixelsOf(arg(args, 0));
    if (!src) return Value();
    PixelBuffer::Placement at;
    if (const Value& m = arg(args, 1); m.isObject()) {
        double* slots[] = {&at.a, &at.b, &at.c, &at.d, &at.tx, &at.ty};
        const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
        for (int i = 0; i < 6; ++i) *slots[i] = vm.toNumber(vm.getMember(m, names[i]));
    }
    if (geom::isInstance(vm, arg(args, 2), "ColorTransform")) {
        double m[4], o[4];
        readColorTransform(vm, args[2], m, o);
        // readColorTransform gives red, green, blue, alpha, as the placement takes them.
        std::copy(std::begin(m), std::end(m), at.mul);
        std::copy(std::begin(o), std::end(o), at.add);
    }
    PixelBuffer::Rect area{0, 0, p->width(), p->height()};
    PixelBuffer::Rect given;
    if (readRect(vm, arg(args, 4), given)) area = given;
    p->drawBitmap(*src, at, area);
    return Value();
}

// pixelDissolve(source, rect, point, seed, numPixels [, fillColor]): that
// many pixels of the area, in the seed's order, take the source's pixel,
// or the fill colour when the source is this bitmap. Answers the seed that
// carries on from there; a negative count dissolves the whole area.
Value pixelDissolve(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 5) return kError;
    PixelBuffer* src = nullptr;
    PixelBuffer::Rect r;
    if (int status = copySource(vm, args[0], args[1], src, r)) return Value(status);
    const std::int32_t seed = vm.toInt32(args[3]);
    const std::int32_t wanted = vm.toInt32(args[4]);
    const std::uint32_t fill = u32(vm, arg(args, 5));
    const bool fromItself = src == p;
    // The part of the area that lands inside both bitmaps.
    PixelBuffer::Rect from = src->clip(r);
    int dx = vm.toInt32(vm.getMember(args[2], "x")) + from.x - r.x;
    int dy = vm.toInt32(vm.getMember(args[2], "y")) + from.y - r.y;
    PixelBuffer::Rect to = p->clip({dx, dy, from.w, from.h});
    from = {from.x + to.x - dx, from.y + to.y - dy, to.w, to.h};
    const std::int64_t area = static_cast<std::int64_t>(to.w) * to.h;
    if (area == 0) return Value(seed);
    const std::int64_t count = wanted < 0 ? area : std::min<std::int64_t>(wanted, area);
    const PixelBuffer source(*src);
    DissolveOrder order(area, seed);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t at = order.next();
        const int x = static_cast<int>(at % to.w);
        const int y = static_cast<int>(at / to.w);
        p->setPixel32(to.x + x, to.y + y, fromItself ? fill : source.pixel32(from.x + x, from.y + y));
    }
    return Value(static_cast<double>(order.seed()));
}

// perlinNoise(baseX, baseY, numOctaves, seed, stitch, fractalNoise
// [, channels, grayScale, offsets]): octaves of gradient noise, each twice
// the frequency and half the weight of the one before, summed signed
// (fractal) or as magnitudes (turbulence). offsets holds a point per octave.
Value perlinNoise(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 6) return kError;
    auto inverse = [&](const Value& v) {
        const double n = vm.toNumber(v);
        return n > 0 && std::isfinite(n) ? 1.0 / n : 0.0;
    };
    const double invX = inverse(args[0]), invY = inverse(args[1]);
    // Past a dozen octaves the finest ones are far below a pixel.
    const int octaves = std::clamp(vm.toInt32(args[2]), 0, 12);
    const PerlinNoise noise(vm.toInt32(args[3]));
    const bool stitch = vm.toBoolean(args[4]);
    const bool fractal = vm.toBoolean(args[5]);
    const int channels = args.size() > 6 ? vm.toInt32(args[6]) : 7;
    const bool gray = vm.toBoolean(arg(args, 7));
    double offX[12] = {}, offY[12] = {};
    if (Object* list = arg(args, 8).asObject())
        for (int o = 0; o < octaves; ++o) {
            const Value point = vm.getMember(Value(list), std::to_string(o));
            offX[o] = vm.toNumber(vm.getMember(point, "x"));
            offY[o] = vm.toNumber(vm.getMember(point, "y"));
            if (!std::isfinite(offX[o])) offX[o] = 0;
            if (!std::isfinite(offY[o])) offY[o] = 0;
        }
    // Colour channels, then alpha; gray paints one value into all three colours.
    static constexpr int kShift[4] = {16, 8, 0, 24};
    bool active[4];
    for (int c = 0; c < 4; ++c) active[c] = (channels & (1 << c)) != 0;
    if (gray) active[0] = true, active[1] = active[2] = false;
    if (!p->transparent()) active[3] = false;
    // A large bitmap gets fewer octaves, so one call stays around 2^26
    // noise samples.
    const std::int64_t perOctave = areaOf(*p) * std::max<std::int64_t>(1, std::count(active, active + 4, true));
    int used = octaves;
    while (used > 1 && perOctave * used > (std::int64_t{1} << 26)) --used;
    auto level = [&](int x, int y, int channel) {
        double sum = 0, weight = 0, amplitude = 1, frequency = 1;
        for (int o = 0; o < used; ++o) {
            const int periodX = stitch ? std::max(1, static_cast<int>(std::lround(p->width() * invX * frequency))) : 0;
            const int periodY = stitch ? std::max(1, static_cast<int>(std::lround(p->height() * invY * frequency))) : 0;
            // Channels read distant parts of the lattice so they differ.
            const double n = noise.at((x + offX[o]) * invX * frequency + channel * 37.0,
                                      (y + offY[o]) * invY * frequency + channel * 53.0, periodX, periodY);
            sum += (fractal ? n : std::abs(n)) * amplitude;
            weight += amplitude;
            amplitude *= 0.5;
            frequency *= 2;
        }
        const double v = weight > 0 ? sum / weight : 0;
        return clampChannel((fractal ? v * 0.5 + 0.5 : v) * 255);
    };
    for (int y = 0; y < p->height(); ++y)
        for (int x = 0; x < p->width(); ++x) {
            std::uint32_t out = 0xff000000u;
            for (int c = 0; c < 4; ++c) {
                if (!active[c]) continue;
                const std::uint32_t v = level(x, y, c);
                if (c == 3) out = (out & 0xffffffu) | v << 24;
                else if (gray) out |= v << 16 | v << 8 | v;
                else out |= v << kShift[c];
            }
            p->setPixel32(x, y, out);
        }
    return Value(0);
}

// Each channel looks itself up in its own table; the four results are
// added. A channel without a table keeps its value.
Value paletteMap(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 3) return kError;
    PixelBuffer* src = nullptr;
    PixelBuffer::Rect r;
    if (int status = copySource(vm, args[0], args[1], src, r)) return Value(status);
    // Without a single table there is nothing to map.
    if (args.size() < 4) return kError;
    static constexpr int kShift[4] = {16, 8, 0, 24};
    std::uint32_t table[4][256];
    for (int i = 0; i < 4; ++i) {
        Value list = arg(args, 3 + static_cast<std::size_t>(i));
        // Any object serves as a table; a missing entry maps to 0.
        bool given = list.isObject();
        for (std::uint32_t v = 0; v < 256; ++v)
            table[i][v] = given ? u32(vm, vm.getMember(list, std::to_string(v))) : v << kShift[i];
    }
    PixelBuffer source(*src);
    int dx = vm.toInt32(vm.getMember(args[2], "x"));
    int dy = vm.toInt32(vm.getMember(args[2], "y"));
    r = source.clip(r);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            if (!p->contains(dx + x, dy + y)) continue;
            std::uint32_t c = source.pixel32(r.x + x, r.y + y);
            std::uint32_t out = 0;
            for (int i = 0; i < 4; ++i) out += table[i][(c >> kShift[i]) & 0xff];
            p->setPixel32(dx + x, dy + y, out);
        }
    // Unlike copyPixels, a completed map answers -1, as recorded movies show.
    return kError;
}

// A pixel counts as solid when its alpha reaches the threshold; a fully
// clear pixel never does, even against a threshold of 0.
bool solid(const PixelBuffer& p, int x, int y, std::uint32_t threshold)
{
    std::uint32_t alpha = p.pixel32(x, y) >> 24;
    return p.contains(x, y) && alpha > 0 && alpha >= threshold;
}

bool anySolid(const PixelBuffer& p, PixelBuffer::Rect r, std::uint32_t threshold)
{
    r = p.clip(r);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (solid(p, x, y, threshold)) return true;
    return false;
}

// hitTest(firstPoint, firstAlphaThreshold, secondObject [, secondPoint,
// secondAlphaThreshold]) against a point, a rectangle or another bitmap.
Value hitTest(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 3) return kError;
    int fx = vm.toInt32(vm.getMember(args[0], "x"));
    int fy = vm.toInt32(vm.getMember(args[0], "y"));
    std::uint32_t threshold = u32(vm, args[1]) & 0xff;
    const Value& second = args[2];
    if (PixelBuffer* other = pixelsOf(second)) {
        int sx = vm.toInt32(vm.getMember(arg(args, 3), "x"));
        int sy = vm.toInt32(vm.getMember(arg(args, 3), "y"));
        std::uint32_t otherThreshold = args.size() > 4 ? (u32(vm, args[4]) & 0xff) : 1;
        // The overlap in the first bitmap's pixels.
        PixelBuffer::Rect r = p->clip({sx - fx, sy - fy, other->width(), other->height()});
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (solid(*p, x, y, threshold) && solid(*other, x + fx - sx, y + fy - sy, otherThreshold))
                    return Value(true);
        return Value(false);
    }
    Object* o = second.asObject();
    if (!o) return kError;
    if (vm.hasMember(o, "width")) {
        PixelBuffer::Rect r = rectOf(vm, second);
        r.x -= fx;
        r.y -= fy;
        return Value(anySolid(*p, r, threshold));
    }
    int x = vm.toInt32(vm.getMember(second, "x")) - fx;
    int y = vm.toInt32(vm.getMember(second, "y")) - fy;
    return Value(solid(*p, x, y, threshold));
}

using Test = bool (*)(std::uint32_t, std::uint32_t);

struct ThresholdOp {
    const char* name;
    Test test;
};

constexpr ThresholdOp kThresholdOps[] = {
    {"<", [](std::uint32_t a, std::uint32_t b) { return a < b; }},
    {"<=", [](std::uint32_t a, std::uint32_t b) { return a <= b; }},
    {">", [](std::uint32_t a, std::uint32_t b) { return a > b; }},
    {">=", [](std::uint32_t a, std::uint32_t b) { return a >= b; }},
    {"==", [](std::uint32_t a, std::uint32_t b) { return a == b; }},
    {"!=", [](std::uint32_t a, std::uint32_t b) { return a != b; }},
};

// threshold(source, rect, point, operation, threshold [, colour, mask,
// copySource]): pixels of source whose masked stored value passes the test
// against the masked threshold become colour; the others are copied when
// copySource is set. Answers how many pixels passed.
Value threshold(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 5) return kError;
    PixelBuffer* src = nullptr;
    PixelBuffer::Rect r;
    if (int status = copySource(vm, args[0], args[1], src, r)) return Value(status);
    std::string op = vm.toString(args[3]);
    // An operation the player does not know compares with "<".
    Test test = kThresholdOps[0].test;
    for (const ThresholdOp& o : kThresholdOps)
        if (op == o.name) test = o.test;
    std::uint32_t mask = args.size() > 6 ? u32(vm, args[6]) : 0xffffffffu;
    std::uint32_t limit = u32(vm, args[4]) & mask;
    std::uint32_t color = args.size() > 5 ? u32(vm, args[5]) : 0;
    bool copy = args.size() > 7 && vm.toBoolean(args[7]);
    int dx = vm.toInt32(vm.getMember(args[2], "x"));
    int dy = vm.toInt32(vm.getMember(args[2], "y"));
    PixelBuffer source(*src);
    PixelBuffer::Rect from = source.clip(r);
    dx += from.x - r.x;
    dy += from.y - r.y;
    int count = 0;
    for (int y = 0; y < from.h; ++y)
        for (int x = 0; x < from.w; ++x) {
            int sx = from.x + x;
            int sy = from.y + y;
            std::uint32_t stored = source.premultiplied()[static_cast<std::size_t>(sy) * source.width() + sx];
            bool pass = test(stored & mask, limit);
            if (pass) ++count;
            if (!p->contains(dx + x, dy + y)) continue;
            // Both writes put multiplied values in as they are, so an opaque
            // destination keeps (and reports) their alpha byte.
            if (pass)
                p->setStored(dx + x, dy + y, PixelBuffer::premultiply(color));
            else if (copy)
                p->setStored(dx + x, dy + y, stored);
        }
    return Value(count);
}

// merge(source, rect, point, redMul, greenMul, blueMul, alphaMul): each
// channel moves towards the source by its multiplier out of 256.
Value merge(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 7) return kError;
    PixelBuffer* src = nullptr;
    PixelBuffer::Rect r;
    if (int status = copySource(vm, args[0], args[1], src, r)) return Value(status);
    static constexpr int kShift[4] = {16, 8, 0, 24};
    std::int64_t mul[4];
    for (int i = 0; i < 4; ++i) mul[i] = std::clamp<std::int64_t>(vm.toInt32(args[3 + static_cast<std::size_t>(i)]), 0, 256);
    PixelBuffer source(*src);
    PixelBuffer::Rect from = source.clip(r);
    int dx = vm.toInt32(vm.getMember(args[2], "x")) + from.x - r.x;
    int dy = vm.toInt32(vm.getMember(args[2], "y")) + from.y - r.y;
    for (int y = 0; y < from.h; ++y)
        for (int x = 0; x < from.w; ++x) {
            if (!p->contains(dx + x, dy + y)) continue;
            std::uint32_t a = source.pixel32(from.x + x, from.y + y);
            std::uint32_t b = p->pixel32(dx + x, dy + y);
            std::uint32_t out = 0;
            for (int i = 0; i < 4; ++i) {
                std::int64_t sa = (a >> kShift[i]) & 0xff;
                std::int64_t sb = (b >> kShift[i]) & 0xff;
                out |= static_cast<std::uint32_t>((sa * mul[i] + sb * (256 - mul[i])) / 256) << kShift[i];
            }
            p->setPixel32(dx + x, dy + y, out);
        }
    return Value();
}

// How far a filter's effect reaches past the pixels it works on, in
// pixels on each side: half the blur each way, and a shadow's or bevel's
// offset. Kinds that only recolour reach nowhere.
PixelBuffer::Rect filterReach(const ScriptFilter& f, PixelBuffer::Rect r)
{
    if (f.kind == FilterKind::ColorMatrix || f.kind == FilterKind::Convolution) return r;
    auto half = [](double blur) { return static_cast<int>(std::ceil(std::clamp(blur, 0.0, 255.0) / 2.0)); };
    const int bx = half(f.blurX), by = half(f.blurY);
    const bool offset = f.kind == FilterKind::DropShadow || f.kind == FilterKind::Bevel ||
                        f.kind == FilterKind::GradientBevel;
    const double distance = offset ? std::clamp(f.distance, -1e4, 1e4) : 0.0;
    const int dx = static_cast<int>(std::ceil(std::abs(distance * std::cos(f.angle))));
    const int dy = static_cast<int>(std::ceil(std::abs(distance * std::sin(f.angle))));
    return {r.x - bx - dx, r.y - by - dy, r.w + 2 * (bx + dx), r.h + 2 * (by + dy)};
}

// generateFilterRect(sourceRect, filter): the area applyFilter would
// change for that rectangle.
Value generateFilterRect(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 2) return kError;
    PixelBuffer::Rect r;
    const auto* filter = nativeOf<ScriptFilter>(args[1]);
    if (!readRect(vm, args[0], r) || !filter) return kError;
    return makeRect(vm, filterReach(*filter, r));
}

// applyFilter(source, sourceRect, destPoint, filter): answers 0 once the
// filtered pixels are in, negative when they could not be made. Scripts
// reach the colour matrix here; the kinds that blur or offset are drawn by
// the stage's filter code, which scripts have no way to call yet, so they
// answer -1 and change nothing.
Value applyFilter(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.size() < 4) return kError;
    PixelBuffer* src = nullptr;
    PixelBuffer::Rect r;
    if (int status = copySource(vm, args[0], args[1], src, r)) return Value(status);
    const auto* filter = nativeOf<ScriptFilter>(args[3]);
    if (!filter || filter->kind != FilterKind::ColorMatrix || filter->matrix.size() < 20) return kError;
    const std::vector<double>& m = filter->matrix;
    const PixelBuffer source(*src);
    PixelBuffer::Rect from = source.clip(r);
    const int dx = vm.toInt32(vm.getMember(args[2], "x")) + from.x - r.x;
    const int dy = vm.toInt32(vm.getMember(args[2], "y")) + from.y - r.y;
    static constexpr int kShift[4] = {16, 8, 0, 24};
    for (int y = 0; y < from.h; ++y)
        for (int x = 0; x < from.w; ++x) {
            if (!p->contains(dx + x, dy + y)) continue;
            const std::uint32_t c = source.pixel32(from.x + x, from.y + y);
            double in[4];
            for (int i = 0; i < 4; ++i) in[i] = (c >> kShift[i]) & 0xff;
            std::uint32_t out = 0;
            for (int row = 0; row < 4; ++row) {
                const double* k = &m[static_cast<std::size_t>(row) * 5];
                out |= clampChannel(k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + k[3] * in[3] + k[4]) << kShift[row];
            }
            p->setPixel32(dx + x, dy + y, out);
        }
    return Value(0);
}

// 0 for equal bitmaps, -3 / -4 for a different width / height, else a
// bitmap of the differences: colour differences opaque, alpha-only
// differences as white of that alpha, equal pixels clear.
Value compare(Vm& vm, const Value& self, std::span<const Value> args)
{
    PixelBuffer* p = pixelsOf(self);
    if (!p || args.empty()) return kError;
    PixelBuffer* o = pixelsOf(args[0]);
    if (!o) return Value(-2);
    if (o == p) return Value(0);
    if (o->width() != p->width()) return Value(-3);
    if (o->height() != p->height()) return Value(-4);
    if (!budgetAllows(areaOf(*p))) return Value();
    auto out = std::make_unique<PixelBuffer>(p->width(), p->height(), true, 0);
    bool differs = false;
    for (int y = 0; y < p->height(); ++y)
        for (int x = 0; x < p->width(); ++x) {
            std::uint32_t a = p->pixel32(x, y);
            std::uint32_t b = o->pixel32(x, y);
            if (a == b) continue;
            differs = true;
            std::uint32_t d = 0;
            if ((a & 0xffffff) != (b & 0xffffff)) {
                d = 0xff000000u;
                for (int shift : {16, 8, 0})
                    d |= (((a >> shift) - (b >> shift)) & 0xff) << shift;
            } else {
                d = ((((a >> 24) - (b >> 24)) & 0xff) << 24) | 0xffffff;
            }
            out->setPixel32(x, y, d);
        }
    if (!differs) return Value(0);
    return make(vm, std::move(out));
}

Value make(Vm& vm, std::unique_ptr<PixelBuffer> pixels)
{
    Value args[] = {Value(1), Value(1)};
    Value made = vm.construct(vm.getMember(vm.getMember(vm.getMember(Value(vm.global()), "flash"), "display"),
                                           "BitmapData"),
                              args);
    auto* state = nativeOf<BitmapDataState>(made);
    if (!state || !state->adopt(std::move(pixels))) return Value();
    return made;
}

}  // namespace

bool isBitmapData(const Value& v)
{
    return nativeOf<BitmapDataState>(v) != nullptr;
}

PixelBuffer* bitmapPixels(const Value& v)
{
    return pixelsOf(v);
}

std::shared_ptr<PixelBuffer> sharedBitmapPixels(const Value& v)
{
    auto* state = nativeOf<BitmapDataState>(v);
    return state ? state->pixels : nullptr;
}

void installBitmapData(Vm& vm, Object* package)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(bitmapCtor, nullptr, proto);
    // The size properties show in a for..in over a bitmap.
    defineAccessor(vm, proto, "width", getWidth, nullptr, 0);
    defineAccessor(vm, proto, "height", getHeight, nullptr, 0);
    defineAccessor(vm, proto, "transparent", getTransparent, nullptr, 0);
    defineAccessor(vm, proto, "rectangle", getRectangle, nullptr, 0);
    defineProperties(vm, proto,
        {
            {"getPixel", getPixel},
            {"getPixel32", getPixel32},
            {"setPixel", setPixel},
            {"setPixel32", setPixel32},
            {"fillRect", fillRect},
            {"clone", clone},
            {"dispose", dispose},
            {"copyPixels", copyPixels},
            {"copyChannel", copyChannel},
            {"scroll", scroll},
            {"getColorBoundsRect", getColorBoundsRect},
            {"floodFill", floodFill},
            {"noise", noise},
            {"compare", compare},
            {"colorTransform", colorTransform},
            {"paletteMap", paletteMap},
            {"hitTest", hitTest},
            {"threshold", threshold},
            {"merge", merge},
            {"draw", draw},
            {"pixelDissolve", pixelDissolve},
            {"perlinNoise", perlinNoise},
            {"applyFilter", applyFilter},
            {"generateFilterRect", generateFilterRect},
        });
    // The channel masks copyChannel takes, plain visible members.
    defineProperties(vm, ctor,
        {
            {"RED_CHANNEL", nullptr, Value(1), 0},
            {"GREEN_CHANNEL", nullptr, Value(2), 0},
            {"BLUE_CHANNEL", nullptr, Value(4), 0},
            {"ALPHA_CHANNEL", nullptr, Value(8), 0},
        });
    package->put("BitmapData", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
