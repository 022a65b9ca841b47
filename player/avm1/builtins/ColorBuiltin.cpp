#include <cmath>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// The clip named by the target the colour was made for, looked up on each
// use so a clip placed later is found; null when there is none.
ClipObject* targetClip(Vm& vm, const Value& self)
{
    Object* o = self.asObject();
    if (!o) return nullptr;
    Value target = vm.getMember(self, "target");
    Object* t = target.asObject();
    if (t && t->kind() == ObjectKind::Clip) {
        auto* clip = static_cast<ClipObject*>(t);
        return clip->removed ? nullptr : clip;
    }
    // Any other target is a path: an object gives its toString on each use.
    if (target.isNullish()) return nullptr;
    std::string path = vm.toString(target);
    if (path.empty()) return nullptr;
    ClipObject* base = vm.currentTarget() ? vm.currentTarget() : vm.host().level(0);
    return base ? vm.resolveTarget(base, path) : nullptr;
}

Value colorCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (Object* o = self.asObject(); o && vm.constructing()) o->put("target", arg(args, 0), PropFlag::Hidden);
    return Value();
}

// The player keeps colour values as signed 16-bit numbers: multipliers in
// 1/256 steps, offsets whole. Out-of-range values wrap as they do there.
double wrap16(double v)
{
    if (!std::isfinite(v)) return 0;
    double t = std::fmod(std::trunc(v), 65536.0);
    if (t < 0) t += 65536.0;
    return t >= 32768.0 ? t - 65536.0 : t;
}

Value getRGB(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = targetClip(vm, self);
    if (!clip) return Value();
    Host::ColorTransform t = vm.host().colorTransform(clip);
    auto part = [&](int i) { return static_cast<std::int32_t>(wrap16(t.add[i])); };
    // Negative offsets spill their sign bits over the channels above, as the player's own arithmetic does.
    std::int32_t rgb = static_cast<std::int32_t>(static_cast<std::uint32_t>(part(0)) << 16) |
                       static_cast<std::int32_t>(static_cast<std::uint32_t>(part(1)) << 8) | part(2);
    return Value(static_cast<double>(rgb));
}

Value setRGB(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = targetClip(vm, self);
    if (!clip || args.empty()) return Value();
    auto rgb = static_cast<std::uint32_t>(vm.toInt32(args[0]));
    Host::ColorTransform t = vm.host().colorTransform(clip);
    for (int i = 0; i < 3; ++i) {
        t.multiply[i] = 0;
        t.add[i] = static_cast<double>((rgb >> (16 - 8 * i)) & 0xff);
    }
    vm.host().setColorTransform(clip, t);
    return Value();
}

constexpr const char* kMultiplierNames[4] = {"ra", "ga", "ba", "aa"};
constexpr const char* kOffsetNames[4] = {"rb", "gb", "bb", "ab"};

Value getTransform(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = targetClip(vm, self);
    if (!clip) return Value();
    Host::ColorTransform t = vm.host().colorTransform(clip);
    Object* out = vm.newObject();
    for (int i = 0; i < 4; ++i) out->put(kMultiplierNames[i], Value(wrap16(t.multiply[i] * 256) * 100 / 256));
    for (int i = 0; i < 4; ++i) out->put(kOffsetNames[i], Value(wrap16(t.add[i])));
    return Value(out);
}

// Only the object's own members change (inherited ones are ignored); the
// others keep their values.
Value setTransform(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = targetClip(vm, self);
    Object* in = arg(args, 0).asObject();
    if (!clip || !in) return Value();
    Host::ColorTransform t = vm.host().colorTransform(clip);
    for (int i = 0; i < 4; ++i) {
        if (in->findOwn(kMultiplierNames[i]))
            t.multiply[i] = wrap16(vm.toNumber(vm.getMember(arg(args, 0), kMultiplierNames[i])) * 2.56) / 256;
        if (in->findOwn(kOffsetNames[i]))
            t.add[i] = wrap16(vm.toNumber(vm.getMember(arg(args, 0), kOffsetNames[i])));
    }
    vm.host().setColorTransform(clip, t);
    return Value();
}

}  // namespace

void installColor(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(colorCall, nullptr, proto);
    defineProperties(vm, proto,
        {
            {"getRGB", getRGB},
            {"setRGB", setRGB},
            {"getTransform", getTransform},
            {"setTransform", setTransform},
        });
    vm.global()->put("Color", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
