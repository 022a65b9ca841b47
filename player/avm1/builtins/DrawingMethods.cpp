// The pen methods of MovieClip: styles, moves, lines and curves into the
// clip's drawing, in pixels of the clip's own space.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/BitmapDataAccess.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/swf/Drawing.h"

namespace player::avm1 {

namespace {

constexpr double kTwips = 20.0;
// Drawings stay well inside what edge records can hold.
constexpr double kFarTwips = 1 << 29;
// Character ids are 16 bits and movies rarely reach the top one; a script
// bitmap's fill uses it so no bitmap of the movie is painted in its place.
constexpr std::uint16_t kNoMovieBitmap = 0xffff;

swf::Drawing* drawingOf(Vm& vm, const Value& self)
{
    Object* o = self.asObject();
    auto* clip = o && o->kind() == ObjectKind::Clip ? static_cast<ClipObject*>(o) : vm.currentTarget();
    return clip ? vm.host().drawing(clip) : nullptr;
}

std::int32_t twips(Vm& vm, const Value& pixels)
{
    double n = vm.toNumber(pixels) * kTwips;
    if (!std::isfinite(n))
        n = 0.0;
    return static_cast<std::int32_t>(std::round(std::clamp(n, -kFarTwips, kFarTwips)));
}

swf::Rgba colour(Vm& vm, const Value& rgb, const Value& alpha)
{
    double n = vm.toNumber(rgb);
    const auto bits = std::isfinite(n) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(n)) : 0u;
    double a = alpha.isUndefined() ? 100.0 : vm.toNumber(alpha);
    if (std::isnan(a))
        a = 0.0;
    return swf::Rgba::fromRgb(bits, static_cast<std::uint8_t>(std::round(std::clamp(a, 0.0, 100.0) * 2.55)));
}

// Index of text in names, or fallback when it is none of them.
template <std::size_t N>
int choice(Vm& vm, const Value& v, const char* const (&names)[N], int fallback)
{
    if (!v.isString())
        return fallback;
    const std::string text = vm.toString(v);
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i])
            return static_cast<int>(i);
    return fallback;
}

Value lineStyle(Vm& vm, const Value& self, std::span<const Value> args)
{
    swf::Drawing* drawing = drawingOf(vm, self);
    if (!drawing)
        return Value();
    const Value thickness = arg(args, 0);
    if (thickness.isUndefined()) {
        drawing->lineStyle(std::nullopt);
        return Value();
    }
    double width = vm.toNumber(thickness);
    if (std::isnan(width))
        width = 0.0;
    swf::LineStyle line;
    // Thickness 0 is a hairline; strokes go no wider than 255 pixels.
    line.width = static_cast<std::uint16_t>(std::round(std::clamp(width, 0.0, 255.0) * kTwips));
    line.color = colour(vm, arg(args, 1), arg(args, 2));
    line.pixelHinting = vm.toBoolean(arg(args, 3));
    static const char* const kScaleModes[] = {"normal", "none", "vertical", "horizontal"};
    switch (choice(vm, arg(args, 4), kScaleModes, 0)) {
    case 1: line.noHScale = line.noVScale = true; break;
    case 2: line.noHScale = true; break;
    case 3: line.noVScale = true; break;
    default: break;
    }
    static const char* const kCaps[] = {"round", "none", "square"};
    line.startCap = line.endCap = static_cast<swf::CapStyle>(choice(vm, arg(args, 5), kCaps, 0));
    static const char* const kJoins[] = {"round", "bevel", "miter"};
    line.join = static_cast<swf::JoinStyle>(choice(vm, arg(args, 6), kJoins, 0));
    const Value limit = arg(args, 7);
    double miter = limit.isUndefined() ? 3.0 : vm.toNumber(limit);
    line.miterLimit = static_cast<float>(std::isnan(miter) ? 3.0 : std::clamp(miter, 1.0, 255.0));
    drawing->lineStyle(line);
    return Value();
}

Value beginFill(Vm& vm, const Value& self, std::span<const Value> args)
{
    swf::Drawing* drawing = drawingOf(vm, self);
    if (!drawing)
        return Value();
    if (arg(args, 0).isUndefined()) {
        drawing->endFill();
        return Value();
    }
    swf::FillStyle fill;
    fill.color = colour(vm, args[0], arg(args, 1));
    drawing->beginFill(fill);
    return Value();
}

// The gradient square (1638.4 pixels a side, centred on 0) to the clip's
// twips: a box {matrixType: "box", x, y, w, h, r} or a matrix {a..ty}.
swf::Matrix gradientMatrix(Vm& vm, const Value& spec)
{
    auto number = [&](const char* name) {
        double n = vm.toNumber(vm.getMember(spec, name));
        return std::isfinite(n) ? n : 0.0;
    };
    constexpr double kSquare = 1638.4;
    if (vm.toString(vm.getMember(spec, "matrixType")) == "box") {
        const double w = number("w"), h = number("h"), r = number("r");
        const double cos = std::cos(r), sin = std::sin(r);
        return swf::Matrix{w / kSquare * cos, h / kSquare * sin, -w / kSquare * sin, h / kSquare * cos,
                           (number("x") + w / 2) * kTwips, (number("y") + h / 2) * kTwips};
    }
    return swf::Matrix{number("a"), number("b"), number("c"), number("d"), number("tx") * kTwips,
                       number("ty") * kTwips};
}

Value beginGradientFill(Vm& vm, const Value& self, std::span<const Value> args)
{
    swf::Drawing* drawing = drawingOf(vm, self);
    if (!drawing)
        return Value();
    static const char* const kTypes[] = {"linear", "radial"};
    const int type = choice(vm, arg(args, 0), kTypes, -1);
    Object* colors = arg(args, 1).asObject();
    Object* alphas = arg(args, 2).asObject();
    Object* ratios = arg(args, 3).asObject();
    Object* matrix = arg(args, 4).asObject();
    auto length = [&](Object* list) {
        double n = vm.toNumber(vm.getMember(Value(list), "length"));
        return std::isfinite(n) ? n : -1.0;
    };
    // Gradients take 1 to 15 stops, one colour, alpha and ratio each; a
    // call that does not give them fills nothing.
    const double count = colors && alphas && ratios ? length(colors) : -1.0;
    if (type < 0 || !matrix || count < 1 || count > 15 || length(alphas) != count || length(ratios) != count) {
        drawing->endFill();
        return Value();
    }
    swf::FillStyle fill;
    fill.type = type == 0 ? swf::FillType::LinearGradient : swf::FillType::RadialGradient;
    fill.matrix = gradientMatrix(vm, Value(matrix));
    for (int i = 0; i < static_cast<int>(count); ++i) {
        const std::string index = std::to_string(i);
        swf::GradientStop stop;
        stop.color = colour(vm, vm.getMember(Value(colors), index), vm.getMember(Value(alphas), index));
        double ratio = vm.toNumber(vm.getMember(Value(ratios), index));
        stop.ratio = static_cast<std::uint8_t>(std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 255.0));
        fill.gradient.stops.push_back(stop);
    }
    static const char* const kSpreads[] = {"pad", "reflect", "repeat"};
    fill.gradient.spread = static_cast<swf::SpreadMode>(choice(vm, arg(args, 5), kSpreads, 0));
    static const char* const kInterpolations[] = {"RGB", "linearRGB"};
    fill.gradient.interpolation = static_cast<swf::InterpolationMode>(choice(vm, arg(args, 6), kInterpolations, 0));
    if (type == 1 && !arg(args, 7).isUndefined()) {
        double focal = vm.toNumber(args[7]);
        if (std::isfinite(focal) && focal != 0.0) {
            fill.type = swf::FillType::FocalGradient;
            fill.gradient.focalPoint = static_cast<float>(std::clamp(focal, -1.0, 1.0));
        }
    }
    drawing->beginFill(fill);
    return Value();
}

// beginBitmapFill(bitmap [, matrix, repeat, smoothing]): the outline and
// bounds of a fill from a script bitmap. Its pixels live with the script,
// not in the movie's dictionary, so the fill names no bitmap of the movie
// and the renderer paints nothing for it.
Value beginBitmapFill(Vm& vm, const Value& self, std::span<const Value> args)
{
    swf::Drawing* drawing = drawingOf(vm, self);
    if (!drawing)
        return Value();
    if (!bitmapPixels(arg(args, 0))) {
        drawing->endFill();
        return Value();
    }
    swf::FillStyle fill;
    const bool repeat = arg(args, 2).isUndefined() || vm.toBoolean(args[2]);
    const bool smooth = vm.toBoolean(arg(args, 3));
    fill.type = repeat ? (smooth ? swf::FillType::RepeatingBitmap : swf::FillType::RepeatingBitmapHard)
                       : (smooth ? swf::FillType::ClippedBitmap : swf::FillType::ClippedBitmapHard);
    fill.bitmapId = kNoMovieBitmap;
    if (Object* m = arg(args, 1).asObject()) {
        auto number = [&](const char* name) {
            double n = vm.toNumber(vm.getMember(Value(m), name));
            return std::isfinite(n) ? n : 0.0;
        };
        // Bitmap pixels to the clip's twips.
        fill.matrix = swf::Matrix{number("a") * kTwips,  number("b") * kTwips,  number("c") * kTwips,
                                  number("d") * kTwips,  number("tx") * kTwips, number("ty") * kTwips};
    } else {
        fill.matrix = swf::Matrix{kTwips, 0, 0, kTwips, 0, 0};
    }
    drawing->beginFill(fill);
    return Value();
}

Value endFill(Vm& vm, const Value& self, std::span<const Value>)
{
    if (swf::Drawing* drawing = drawingOf(vm, self))
        drawing->endFill();
    return Value();
}

Value moveTo(Vm& vm, const Value& self, std::span<const Value> args)
{
    swf::Drawing* drawing = drawingOf(vm, self);
    if (drawing && args.size() >= 2)
        drawing->moveTo(twips(vm, args[0]), twips(vm, args[1]));
    return Value();
}

Value lineTo(Vm& vm, const Value& self, std::span<const Value> args)
{
    swf::Drawing* drawing = drawingOf(vm, self);
    if (drawing && args.size() >= 2)
        drawing->lineTo(twips(vm, args[0]), twips(vm, args[1]));
    return Value();
}

Value curveTo(Vm& vm, const Value& self, std::span<const Value> args)
{
    swf::Drawing* drawing = drawingOf(vm, self);
    if (drawing && args.size() >= 4)
        drawing->curveTo(twips(vm, args[0]), twips(vm, args[1]), twips(vm, args[2]), twips(vm, args[3]));
    return Value();
}

Value clear(Vm& vm, const Value& self, std::span<const Value>)
{
    if (swf::Drawing* drawing = drawingOf(vm, self))
        drawing->clear();
    return Value();
}

}  // namespace

void installDrawingMethods(Vm& vm, Object* movieClipProto)
{
    defineProperties(vm, movieClipProto,
                     {
                         {"lineStyle", lineStyle},
                         {"beginFill", beginFill},
                         {"beginGradientFill", beginGradientFill},
                         {"beginBitmapFill", beginBitmapFill},
                         {"endFill", endFill},
                         {"moveTo", moveTo},
                         {"lineTo", lineTo},
                         {"curveTo", curveTo},
                         {"clear", clear},
                     });
}

}  // namespace player::avm1
