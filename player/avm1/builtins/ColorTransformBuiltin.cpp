#include <array>
#include <cmath>

#include "player/avm1/NumberText.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/GeomSupport.h"

namespace player::avm1 {

namespace {

// Multipliers then offsets, red, green, blue, alpha; kept as numbers.
struct ColorTransformData : NativeData {
    std::array<double, 8> v{1, 1, 1, 1, 0, 0, 0, 0};
};

constexpr const char* kNames[8] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                   "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};

ColorTransformData* dataOf(const Value& self)
{
    return nativeOf<ColorTransformData>(self);
}

Value ctCtor(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!vm.constructing() || !o) return Value();
    // Only a full set of eight values replaces the neutral transform.
    auto data = std::make_unique<ColorTransformData>();
    if (args.size() >= 8)
        for (std::size_t i = 0; i < 8; ++i) data->v[i] = vm.toNumber(arg(args, i));
    o->nativeState = std::move(data);
    return Value();
}

// One accessor pair per component, told apart by its index.
template <int I>
Value getComponent(Vm&, const Value& self, std::span<const Value>)
{
    ColorTransformData* d = dataOf(self);
    return d ? Value(d->v[I]) : Value();
}

template <int I>
Value setComponent(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (ColorTransformData* d = dataOf(self)) d->v[I] = vm.toNumber(arg(args, 0));
    return Value();
}

template <int... I>
void defineComponents(Vm& vm, Object* proto, std::integer_sequence<int, I...>)
{
    (defineAccessor(vm, proto, kNames[I], getComponent<I>, setComponent<I>), ...);
}

// The colour the offsets give when the multipliers are zero.
Value getRgb(Vm&, const Value& self, std::span<const Value>)
{
    ColorTransformData* d = dataOf(self);
    if (!d) return Value();
    std::uint32_t r = text::toUint32(d->v[4]);
    std::uint32_t g = text::toUint32(d->v[5]);
    std::uint32_t b = text::toUint32(d->v[6]);
    return Value(static_cast<double>(static_cast<std::int32_t>((r << 16) | (g << 8) | b)));
}

Value setRgb(Vm& vm, const Value& self, std::span<const Value> args)
{
    ColorTransformData* d = dataOf(self);
    if (!d) return Value();
    std::uint32_t rgb = static_cast<std::uint32_t>(vm.toInt32(arg(args, 0)));
    for (int i = 0; i < 3; ++i) {
        d->v[i] = 0;
        d->v[4 + i] = static_cast<double>((rgb >> (16 - 8 * i)) & 0xff);
    }
    return Value();
}

// self then second: second's offsets pass through self's multipliers.
Value concat(Vm&, const Value& self, std::span<const Value> args)
{
    ColorTransformData* d = dataOf(self);
    ColorTransformData* s = dataOf(arg(args, 0));
    if (!d || !s) return Value();
    for (int i = 0; i < 4; ++i) {
        d->v[4 + i] += d->v[i] * s->v[4 + i];
        d->v[i] *= s->v[i];
    }
    return Value();
}

Value toString(Vm& vm, const Value& self, std::span<const Value>)
{
    return geom::describe(vm, self, kNames);
}

}  // namespace

void installColorTransform(Vm& vm, Object* package)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(ctCtor, nullptr, proto);
    defineComponents(vm, proto, std::make_integer_sequence<int, 8>{});
    defineAccessor(vm, proto, "rgb", getRgb, setRgb);
    defineProperties(vm, proto, {{"concat", concat}, {"toString", toString}});
    package->put("ColorTransform", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
