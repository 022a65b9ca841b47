// flash.filters: the filter classes scripts make and read, and the
// filters property of clips that hands them to the display list.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "player/avm1/Host.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/BitmapDataAccess.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/GeomSupport.h"
#include "player/avm1/builtins/ScriptFilter.h"

namespace player::avm1 {

namespace {

ScriptFilter* filterOf(const Value& self)
{
    return nativeOf<ScriptFilter>(self);
}

// ---------------------------------------------------------------- values

// Angles are kept in radians and read in degrees; a setting wraps at a
// full turn, keeping its sign.
constexpr double kDegree = std::numbers::pi / 180.0;

// Alphas in 0..1 are kept as bytes; a value that is no number reads as opaque.
double alphaByte(double a, bool round)
{
    double clamped = a < 0 ? 0 : a <= 1 ? a : 1;
    return round ? std::round(clamped * 255) : std::floor(clamped * 255);
}

double rgb(Vm& vm, const Value& v)
{
    return static_cast<double>(static_cast<std::uint32_t>(vm.toInt32(v)) & 0xffffff);
}

double clampedInt(Vm& vm, const Value& v, double lo, double hi)
{
    return std::clamp(static_cast<double>(vm.toInt32(v)), lo, hi);
}

// Entries of a list a script gave: null and undefined count as no number.
double entryNumber(Vm& vm, const Value& v)
{
    if (v.isUndefined() || v.isNull()) return std::numeric_limits<double>::quiet_NaN();
    return vm.toNumber(v);
}

Value entry(Vm& vm, const Value& list, std::size_t i)
{
    return list.isObject() ? vm.getMember(list, std::to_string(i)) : Value();
}

std::size_t lengthOf(Vm& vm, const Value& list, std::size_t most)
{
    double n = vm.toNumber(vm.getMember(list, "length"));
    if (!(n > 0)) return 0;
    return static_cast<std::size_t>(std::min(n, static_cast<double>(most)));
}

Value numberArray(Vm& vm, const double* values, std::size_t count, double scale = 1)
{
    ArrayObject* a = vm.newArray();
    for (std::size_t i = 0; i < count; ++i) vm.arrayPush(a, Value(values[i] * scale));
    return Value(static_cast<Object*>(a));
}

// ---------------------------------------------------------------- accessors

template <double ScriptFilter::*M>
Value getPlain(Vm&, const Value& self, std::span<const Value>)
{
    ScriptFilter* f = filterOf(self);
    return f ? Value(f->*M) : Value();
}

template <bool ScriptFilter::*M>
Value getBool(Vm&, const Value& self, std::span<const Value>)
{
    ScriptFilter* f = filterOf(self);
    return f ? Value(f->*M) : Value();
}

template <bool ScriptFilter::*M>
Value setBool(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (ScriptFilter* f = filterOf(self)) f->*M = vm.toBoolean(arg(args, 0));
    return Value();
}

// Bounds travel as a reference to a constant: floating-point template
// arguments are not accepted by every compiler we build with.
struct Range {
    double lo;
    double hi;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr Range kAnyNumber{-kInf, kInf};
constexpr Range kByteRange{0.0, 255.0};
constexpr Range kQualityRange{0.0, 15.0};
constexpr Range kInt32Range{-2147483648.0, 2147483647.0};
constexpr Range kScaleRange{-65535.0, 65535.0};

template <double ScriptFilter::*M, const Range& R>
Value setNumber(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (ScriptFilter* f = filterOf(self)) f->*M = std::clamp(vm.toNumber(arg(args, 0)), R.lo, R.hi);
    return Value();
}

template <double ScriptFilter::*M, const Range& R>
Value setInt(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (ScriptFilter* f = filterOf(self)) f->*M = clampedInt(vm, arg(args, 0), R.lo, R.hi);
    return Value();
}

template <double ScriptFilter::*M>
Value setColor(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (ScriptFilter* f = filterOf(self)) f->*M = rgb(vm, arg(args, 0));
    return Value();
}

template <double ScriptFilter::*M>
Value getAlpha(Vm&, const Value& self, std::span<const Value>)
{
    ScriptFilter* f = filterOf(self);
    return f ? Value(f->*M / 255.0) : Value();
}

template <double ScriptFilter::*M>
Value setAlpha(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (ScriptFilter* f = filterOf(self)) f->*M = alphaByte(vm.toNumber(arg(args, 0)), false);
    return Value();
}

Value getAngle(Vm&, const Value& self, std::span<const Value>)
{
    ScriptFilter* f = filterOf(self);
    return f ? Value(f->angle / kDegree) : Value();
}

Value setAngle(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (ScriptFilter* f = filterOf(self)) f->angle = std::fmod(vm.toNumber(arg(args, 0)), 360.0) * kDegree;
    return Value();
}

// Names of a setting that takes one of a few words; anything else picks
// the fallback.
struct Choice {
    const char* const* names;
    int count;
    int fallback;
};

constexpr const char* kTypeNames[] = {"inner", "outer", "full"};
constexpr const char* kModeNames[] = {"wrap", "clamp", "ignore", "color"};
constexpr Choice kTypeChoice{kTypeNames, 3, 2};
constexpr Choice kModeChoice{kModeNames, 4, 0};

template <double ScriptFilter::*M, const Choice& C>
Value getChoice(Vm&, const Value& self, std::span<const Value>)
{
    ScriptFilter* f = filterOf(self);
    if (!f) return Value();
    return Value(std::string(C.names[static_cast<int>(f->*M)]));
}

template <double ScriptFilter::*M, const Choice& C>
Value setChoice(Vm& vm, const Value& self, std::span<const Value> args)
{
    ScriptFilter* f = filterOf(self);
    if (!f) return Value();
    const Value v = arg(args, 0);
    int picked = C.fallback;
    if (v.isString()) {
        std::string text = vm.toString(v);
        for (int i = 0; i < C.count; ++i)
            if (text == C.names[i]) picked = i;
    }
    f->*M = picked;
    return Value();
}

// Gradient stops: the colours decide how many there are; alphas fill the
// stops there are, and ratios may only cut their number down.
template <std::array<double, ScriptFilter::kMaxGradientStops> ScriptFilter::*M>
Value getStops(Vm& vm, const Value& self, std::span<const Value>)
{
    ScriptFilter* f = filterOf(self);
    if (!f) return Value();
    return numberArray(vm, (f->*M).data(), static_cast<std::size_t>(f->stops),
                       M == &ScriptFilter::alphas ? 1 / 255.0 : 1);
}

bool absent(const Value& v)
{
    return v.isUndefined() || v.isNull();
}

Value setColors(Vm& vm, const Value& self, std::span<const Value> args)
{
    ScriptFilter* f = filterOf(self);
    const Value list = arg(args, 0);
    if (!f || absent(list)) return Value();
    f->stops = static_cast<int>(lengthOf(vm, list, ScriptFilter::kMaxGradientStops));
    for (std::size_t i = 0; i < static_cast<std::size_t>(f->stops); ++i) f->colors[i] = rgb(vm, entry(vm, list, i));
    return Value();
}

Value setAlphas(Vm& vm, const Value& self, std::span<const Value> args)
{
    ScriptFilter* f = filterOf(self);
    const Value list = arg(args, 0);
    if (!f || absent(list)) return Value();
    for (std::size_t i = 0; i < static_cast<std::size_t>(f->stops); ++i)
        f->alphas[i] = alphaByte(entryNumber(vm, entry(vm, list, i)), true);
    return Value();
}

Value setRatios(Vm& vm, const Value& self, std::span<const Value> args)
{
    ScriptFilter* f = filterOf(self);
    const Value list = arg(args, 0);
    if (!f || absent(list)) return Value();
    f->stops = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(f->stops),
                                                      lengthOf(vm, list, ScriptFilter::kMaxGradientStops)));
    for (std::size_t i = 0; i < static_cast<std::size_t>(f->stops); ++i)
        f->ratios[i] = clampedInt(vm, entry(vm, list, i), 0, 255);
    return Value();
}

Value getMatrix(Vm& vm, const Value& self, std::span<const Value>)
{
    ScriptFilter* f = filterOf(self);
    return f ? numberArray(vm, f->matrix.data(), f->matrix.size()) : Value();
}

// A colour matrix always has its 20 entries; a kernel takes the length it
// is given and then at least matrixX * matrixY.
Value setMatrix(Vm& vm, const Value& self, std::span<const Value> args)
{
    ScriptFilter* f = filterOf(self);
    const Value list = arg(args, 0);
    if (!f || absent(list)) return Value();
    std::size_t count = f->kind == FilterKind::ColorMatrix ? 20 : lengthOf(vm, list, ScriptFilter::kMaxMatrix);
    f->matrix.assign(count, 0.0);
    for (std::size_t i = 0; i < count; ++i) f->matrix[i] = entryNumber(vm, entry(vm, list, i));
    f->fitMatrix();
    return Value();
}

template <double ScriptFilter::*M>
Value setKernelSide(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (ScriptFilter* f = filterOf(self)) {
        f->*M = clampedInt(vm, arg(args, 0), 0, 15);
        f->fitMatrix();
    }
    return Value();
}

Value getMapBitmap(Vm&, const Value& self, std::span<const Value>)
{
    ScriptFilter* f = filterOf(self);
    return f ? f->mapBitmap : Value();
}

Value setMapBitmap(Vm&, const Value& self, std::span<const Value> args)
{
    ScriptFilter* f = filterOf(self);
    if (f && isBitmapData(arg(args, 0))) f->mapBitmap = arg(args, 0);
    return Value();
}

Value getMapPoint(Vm& vm, const Value& self, std::span<const Value>)
{
    ScriptFilter* f = filterOf(self);
    if (!f) return Value();
    Value xy[] = {Value(f->mapX), Value(f->mapY)};
    return geom::makeInstance(vm, "Point", xy);
}

// A point needs both coordinates, or it is the origin. A coordinate whose
// conversion throws reads as the smallest integer; the other one is still
// taken before the first error goes on to the script.
Value setMapPoint(Vm& vm, const Value& self, std::span<const Value> args)
{
    ScriptFilter* f = filterOf(self);
    if (!f) return Value();
    const Value point = arg(args, 0);
    f->mapX = f->mapY = 0;
    if (!point.isObject()) return Value();
    std::optional<ScriptThrow> failure;
    double xy[2];
    bool missing = false;
    const char* names[2] = {"x", "y"};
    for (int i = 0; i < 2; ++i) {
        constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
        Value v = vm.getMember(point, names[i]);
        missing = missing || v.isUndefined();
        try {
            double n = v.isUndefined() ? 0 : vm.toNumber(v);
            xy[i] = std::isfinite(n) && std::fabs(n) < 2147483648.0 ? std::trunc(n) : kLowest;
        } catch (const ScriptThrow& thrown) {
            if (!failure) failure = thrown;
            xy[i] = kLowest;
        }
    }
    if (!missing) {
        f->mapX = xy[0];
        f->mapY = xy[1];
    }
    if (failure) throw *failure;
    return Value();
}

// ---------------------------------------------------------------- classes

struct FilterProperty {
    const char* name;
    NativeFn get;
    NativeFn set;
};

using S = ScriptFilter;

constexpr FilterProperty kDistance{"distance", getPlain<&S::distance>,
                                   setNumber<&S::distance, kAnyNumber>};
constexpr FilterProperty kAngle{"angle", getAngle, setAngle};
constexpr FilterProperty kBlurX{"blurX", getPlain<&S::blurX>, setNumber<&S::blurX, kByteRange>};
constexpr FilterProperty kBlurY{"blurY", getPlain<&S::blurY>, setNumber<&S::blurY, kByteRange>};
constexpr FilterProperty kQuality{"quality", getPlain<&S::quality>, setInt<&S::quality, kQualityRange>};
constexpr FilterProperty kStrength{"strength", getPlain<&S::strength>, setNumber<&S::strength, kByteRange>};
constexpr FilterProperty kColor{"color", getPlain<&S::color>, setColor<&S::color>};
constexpr FilterProperty kAlpha{"alpha", getAlpha<&S::alpha>, setAlpha<&S::alpha>};
constexpr FilterProperty kShadowColor{"shadowColor", getPlain<&S::color>, setColor<&S::color>};
constexpr FilterProperty kShadowAlpha{"shadowAlpha", getAlpha<&S::alpha>, setAlpha<&S::alpha>};
constexpr FilterProperty kHighlightColor{"highlightColor", getPlain<&S::highlightColor>, setColor<&S::highlightColor>};
constexpr FilterProperty kHighlightAlpha{"highlightAlpha", getAlpha<&S::highlightAlpha>,
                                         setAlpha<&S::highlightAlpha>};
constexpr FilterProperty kInner{"inner", getBool<&S::inner>, setBool<&S::inner>};
constexpr FilterProperty kKnockout{"knockout", getBool<&S::knockout>, setBool<&S::knockout>};
constexpr FilterProperty kHideObject{"hideObject", getBool<&S::hideObject>, setBool<&S::hideObject>};
constexpr FilterProperty kType{"type", getChoice<&S::type, kTypeChoice>, setChoice<&S::type, kTypeChoice>};
constexpr FilterProperty kColors{"colors", getStops<&S::colors>, setColors};
constexpr FilterProperty kAlphas{"alphas", getStops<&S::alphas>, setAlphas};
constexpr FilterProperty kRatios{"ratios", getStops<&S::ratios>, setRatios};
constexpr FilterProperty kMatrix{"matrix", getMatrix, setMatrix};
constexpr FilterProperty kMatrixX{"matrixX", getPlain<&S::matrixX>, setKernelSide<&S::matrixX>};
constexpr FilterProperty kMatrixY{"matrixY", getPlain<&S::matrixY>, setKernelSide<&S::matrixY>};
constexpr FilterProperty kDivisor{"divisor", getPlain<&S::divisor>,
                                  setNumber<&S::divisor, kAnyNumber>};
constexpr FilterProperty kBias{"bias", getPlain<&S::bias>,
                               setNumber<&S::bias, kAnyNumber>};
constexpr FilterProperty kPreserveAlpha{"preserveAlpha", getBool<&S::preserveAlpha>, setBool<&S::preserveAlpha>};
constexpr FilterProperty kClamp{"clamp", getBool<&S::clamp>, setBool<&S::clamp>};
constexpr FilterProperty kMapBitmap{"mapBitmap", getMapBitmap, setMapBitmap};
constexpr FilterProperty kMapPoint{"mapPoint", getMapPoint, setMapPoint};
constexpr FilterProperty kComponentX{"componentX", getPlain<&S::componentX>,
                                     setInt<&S::componentX, kInt32Range>};
constexpr FilterProperty kComponentY{"componentY", getPlain<&S::componentY>,
                                     setInt<&S::componentY, kInt32Range>};
constexpr FilterProperty kScaleX{"scaleX", getPlain<&S::scaleX>, setNumber<&S::scaleX, kScaleRange>};
constexpr FilterProperty kScaleY{"scaleY", getPlain<&S::scaleY>, setNumber<&S::scaleY, kScaleRange>};
constexpr FilterProperty kMode{"mode", getChoice<&S::mode, kModeChoice>, setChoice<&S::mode, kModeChoice>};

// One class: its properties in the order a for..in lists them back to
// front, and the order its constructor takes them.
struct FilterClass {
    FilterKind kind;
    const char* name;
    std::vector<const FilterProperty*> properties;
    std::vector<const FilterProperty*> arguments;
};

const FilterClass kClasses[] = {
    {FilterKind::Bevel, "BevelFilter",
     {&kDistance, &kAngle, &kHighlightColor, &kHighlightAlpha, &kShadowColor, &kShadowAlpha, &kQuality, &kStrength,
      &kKnockout, &kBlurX, &kBlurY, &kType},
     {&kDistance, &kAngle, &kHighlightColor, &kHighlightAlpha, &kShadowColor, &kShadowAlpha, &kBlurX, &kBlurY,
      &kStrength, &kQuality, &kType, &kKnockout}},
    {FilterKind::Blur, "BlurFilter", {&kBlurX, &kBlurY, &kQuality}, {&kBlurX, &kBlurY, &kQuality}},
    {FilterKind::ColorMatrix, "ColorMatrixFilter", {&kMatrix}, {&kMatrix}},
    {FilterKind::Convolution, "ConvolutionFilter",
     {&kMatrixX, &kMatrixY, &kMatrix, &kDivisor, &kBias, &kPreserveAlpha, &kClamp, &kColor, &kAlpha},
     {&kMatrixX, &kMatrixY, &kMatrix, &kDivisor, &kBias, &kPreserveAlpha, &kClamp, &kColor, &kAlpha}},
    {FilterKind::DisplacementMap, "DisplacementMapFilter",
     {&kMapBitmap, &kMapPoint, &kComponentX, &kComponentY, &kScaleX, &kScaleY, &kMode, &kColor, &kAlpha},
     {&kMapBitmap, &kMapPoint, &kComponentX, &kComponentY, &kScaleX, &kScaleY, &kMode, &kColor, &kAlpha}},
    {FilterKind::DropShadow, "DropShadowFilter",
     {&kDistance, &kAngle, &kColor, &kAlpha, &kQuality, &kInner, &kKnockout, &kBlurX, &kBlurY, &kStrength,
      &kHideObject},
     {&kDistance, &kAngle, &kColor, &kAlpha, &kBlurX, &kBlurY, &kStrength, &kQuality, &kInner, &kKnockout,
      &kHideObject}},
    {FilterKind::Glow, "GlowFilter",
     {&kColor, &kAlpha, &kQuality, &kInner, &kKnockout, &kBlurX, &kBlurY, &kStrength},
     {&kColor, &kAlpha, &kBlurX, &kBlurY, &kStrength, &kQuality, &kInner, &kKnockout}},
    {FilterKind::GradientBevel, "GradientBevelFilter",
     {&kDistance, &kAngle, &kColors, &kAlphas, &kRatios, &kBlurX, &kBlurY, &kQuality, &kStrength, &kKnockout,
      &kType},
     {&kDistance, &kAngle, &kColors, &kAlphas, &kRatios, &kBlurX, &kBlurY, &kStrength, &kQuality, &kType,
      &kKnockout}},
    {FilterKind::GradientGlow, "GradientGlowFilter",
     {&kDistance, &kAngle, &kColors, &kAlphas, &kRatios, &kBlurX, &kBlurY, &kQuality, &kStrength, &kKnockout,
      &kType},
     {&kDistance, &kAngle, &kColors, &kAlphas, &kRatios, &kBlurX, &kBlurY, &kStrength, &kQuality, &kType,
      &kKnockout}},
};

const FilterClass& classOf(FilterKind kind)
{
    return kClasses[static_cast<std::size_t>(kind)];
}

template <FilterKind K>
Value construct(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o) return Value();
    // An object that is already a filter keeps what it is: the arguments
    // are still read (their valueOf runs) into a filter that is dropped.
    Value target = self;
    if (dynamic_cast<ScriptFilter*>(o->nativeState.get())) {
        o = vm.newObject();
        target = Value(o);
    }
    o->nativeState = std::make_unique<ScriptFilter>(K);
    std::size_t i = 0;
    for (const FilterProperty* p : classOf(K).arguments) {
        if (i < args.size() && !args[i].isUndefined()) p->set(vm, target, args.subspan(i, 1));
        ++i;
    }
    return Value();
}

constexpr NativeFn kConstructors[] = {
    construct<FilterKind::Bevel>,         construct<FilterKind::Blur>,
    construct<FilterKind::ColorMatrix>,   construct<FilterKind::Convolution>,
    construct<FilterKind::DisplacementMap>, construct<FilterKind::DropShadow>,
    construct<FilterKind::Glow>,          construct<FilterKind::GradientBevel>,
    construct<FilterKind::GradientGlow>,
};

Object* filtersPackage(Vm& vm)
{
    for (Property* p : vm.global()->allOwn()) {
        if (p->name != "flash" || p->accessor) continue;
        return vm.getMember(p->value, "filters").asObject();
    }
    return nullptr;
}

// A new script object of the filter's class holding a copy of it.
Value makeFilter(Vm& vm, const ScriptFilter& filter)
{
    Object* package = filtersPackage(vm);
    if (!package) return Value();
    Value made = vm.construct(vm.getMember(Value(package), classOf(filter.kind).name), {});
    Object* o = made.asObject();
    if (!o) return Value();
    o->nativeState = std::make_unique<ScriptFilter>(filter);
    return made;
}

Value clone(Vm& vm, const Value& self, std::span<const Value>)
{
    ScriptFilter* f = filterOf(self);
    return f ? makeFilter(vm, *f) : Value();
}

// ---------------------------------------------------------------- clips

ClipObject* clipOf(const Value& self)
{
    Object* o = self.asObject();
    return o && o->kind() == ObjectKind::Clip ? static_cast<ClipObject*>(o) : nullptr;
}

// The list a script last gave a clip, kept with what the clip was given
// to draw: kinds the display list cannot draw still read back while the
// clip's filters stay as the script left them.
struct ClipFilters : NativeData {
    std::vector<ScriptFilter> scripted;
    std::vector<swf::Filter> drawn;
    void trace(Marker& marker) override
    {
        for (ScriptFilter& f : scripted) f.trace(marker);
    }
};

// Reading gives copies: changing one changes the clip only once the list
// is stored again.
Value getClipFilters(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = clipOf(self);
    std::vector<swf::Filter> filters;
    if (!clip || !vm.host().filters(clip, filters)) return Value();
    ArrayObject* list = vm.newArray();
    auto* kept = dynamic_cast<ClipFilters*>(clip->nativeState.get());
    if (kept && kept->drawn == filters) {
        for (const ScriptFilter& f : kept->scripted) vm.arrayPush(list, makeFilter(vm, f));
    } else {
        for (const swf::Filter& f : filters) vm.arrayPush(list, makeFilter(vm, ScriptFilter::fromSwf(f)));
    }
    return Value(static_cast<Object*>(list));
}

Value setClipFilters(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(self);
    const Value list = arg(args, 0);
    if (!clip) return Value();
    auto kept = std::make_unique<ClipFilters>();
    if (list.isObject()) {
        constexpr std::size_t kMostFilters = 256;
        std::size_t count = lengthOf(vm, list, kMostFilters);
        for (std::size_t i = 0; i < count; ++i) {
            ScriptFilter* f = filterOf(entry(vm, list, i));
            if (!f) continue;
            kept->scripted.push_back(*f);
            if (auto drawn = f->toSwf()) kept->drawn.push_back(std::move(*drawn));
        }
    }
    vm.host().setFilters(clip, kept->drawn);
    if (!clip->nativeState || dynamic_cast<ClipFilters*>(clip->nativeState.get()))
        clip->nativeState = std::move(kept);
    return Value();
}

}  // namespace

void installFilters(Vm& vm, Object* flash)
{
    Object* package = vm.newObject();
    flash->put("filters", Value(package));
    Object* baseProto = vm.newObject();
    FunctionObject* base = vm.newClass(nothingNative, nullptr, baseProto);
    defineProperties(vm, baseProto, {{"clone", nothingNative}});
    package->put("BitmapFilter", Value(static_cast<Object*>(base)));
    for (const FilterClass& c : kClasses) {
        Object* proto = vm.newObject();
        proto->setProto(baseProto);
        FunctionObject* ctor = vm.newClass(kConstructors[static_cast<std::size_t>(c.kind)], nullptr, proto);
        for (const FilterProperty* p : c.properties) defineAccessor(vm, proto, p->name, p->get, p->set, 0);
        defineProperties(vm, proto, {{"clone", clone, Value(), 0}});
        package->put(c.name, Value(static_cast<Object*>(ctor)));
    }
    defineAccessor(vm, vm.protos.movieClip, "filters", getClipFilters, setClipFilters,
                   PropFlag::DontEnum | PropFlag::Version8);
}

}  // namespace player::avm1
