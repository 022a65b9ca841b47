// flash.geom.Transform and the transform property of movie clips: a view
// of one clip's matrix and colour that asks the display list on every read,
// so a transform kept by a script follows the clip as it moves.
#include <array>
#include <cmath>

#include "player/avm1/ClipObject.h"
#include "player/avm1/Heap.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/GeomSupport.h"

namespace player::avm1 {

namespace {

// Parent chains are short on any real stage; this only stops a walk that
// a broken host would never end.
constexpr int kMostAncestors = 4096;

struct TransformData : NativeData {
    Value clip;
    void trace(Marker& marker) override { marker.mark(clip); }
};

ClipObject* liveClip(const Value& v)
{
    Object* o = v.asObject();
    if (o == nullptr || o->kind() != ObjectKind::Clip)
        return nullptr;
    auto* clip = static_cast<ClipObject*>(o);
    return clip->removed ? nullptr : clip;
}

// The clip a transform speaks for; null once it left the stage.
ClipObject* clipOf(const Value& self)
{
    TransformData* data = nativeOf<TransformData>(self);
    return data ? liveClip(data->clip) : nullptr;
}

Value transformCtor(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!vm.constructing() || o == nullptr)
        return Value();
    // Without a clip to describe there is no transform at all.
    ClipObject* clip = liveClip(arg(args, 0));
    if (clip == nullptr) {
        vm.refuseConstruction();
        return Value();
    }
    auto data = std::make_unique<TransformData>();
    data->clip = Value(static_cast<Object*>(clip));
    o->nativeState = std::move(data);
    return Value();
}

// ---------------------------------------------------------------- matrices

using ClipMatrix = Host::ClipMatrix;

// outer applied after inner, translations in the same pixel units.
ClipMatrix compose(const ClipMatrix& outer, const ClipMatrix& inner)
{
    return {outer.a * inner.a + outer.c * inner.b,          outer.b * inner.a + outer.d * inner.b,
            outer.a * inner.c + outer.c * inner.d,          outer.b * inner.c + outer.d * inner.d,
            outer.a * inner.tx + outer.c * inner.ty + outer.tx, outer.b * inner.tx + outer.d * inner.ty + outer.ty};
}

Value matrixValue(Vm& vm, const ClipMatrix& m)
{
    const std::array<Value, 6> args = {Value(m.a), Value(m.b), Value(m.c), Value(m.d), Value(m.tx), Value(m.ty)};
    return geom::makeInstance(vm, "Matrix", args);
}

Value getMatrix(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = clipOf(self);
    ClipMatrix m;
    if (clip == nullptr || !vm.host().clipMatrix(clip, m))
        return Value();
    return matrixValue(vm, m);
}

// The members are read as a script would read them, so a plain object
// with a..ty serves as well as a Matrix.
Value setMatrix(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(self);
    const Value from = arg(args, 0);
    if (clip == nullptr || !from.isObject())
        return Value();
    ClipMatrix m;
    m.a = geom::num(vm, geom::get(vm, from, "a"));
    m.b = geom::num(vm, geom::get(vm, from, "b"));
    m.c = geom::num(vm, geom::get(vm, from, "c"));
    m.d = geom::num(vm, geom::get(vm, from, "d"));
    m.tx = geom::num(vm, geom::get(vm, from, "tx"));
    m.ty = geom::num(vm, geom::get(vm, from, "ty"));
    vm.host().setClipMatrix(clip, m);
    return Value();
}

Value getConcatenatedMatrix(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = clipOf(self);
    ClipMatrix total;
    if (clip == nullptr || !vm.host().clipMatrix(clip, total))
        return Value();
    ClipObject* at = vm.host().parent(clip);
    for (int n = 0; at != nullptr && n < kMostAncestors; ++n, at = vm.host().parent(at)) {
        ClipMatrix m;
        if (vm.host().clipMatrix(at, m))
            total = compose(m, total);
    }
    return matrixValue(vm, total);
}

// ---------------------------------------------------------------- colours

using ColorTransform = Host::ColorTransform;

constexpr const char* kColorNames[8] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                        "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};

Value colorValue(Vm& vm, const ColorTransform& t)
{
    std::array<Value, 8> args;
    for (int i = 0; i < 4; ++i) {
        args[i] = Value(t.multiply[i]);
        args[4 + i] = Value(t.add[i]);
    }
    return geom::makeInstance(vm, "ColorTransform", args);
}

Value getColorTransform(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = clipOf(self);
    return clip ? colorValue(vm, vm.host().colorTransform(clip)) : Value();
}

Value setColorTransform(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = clipOf(self);
    const Value from = arg(args, 0);
    if (clip == nullptr || !geom::isInstance(vm, from, "ColorTransform"))
        return Value();
    ColorTransform t;
    for (int i = 0; i < 4; ++i) {
        t.multiply[i] = geom::num(vm, geom::get(vm, from, kColorNames[i]));
        t.add[i] = geom::num(vm, geom::get(vm, from, kColorNames[4 + i]));
    }
    vm.host().setColorTransform(clip, t);
    return Value();
}

// A parent's colour applies to what its children already made of theirs.
Value getConcatenatedColorTransform(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = clipOf(self);
    if (clip == nullptr)
        return Value();
    ColorTransform total = vm.host().colorTransform(clip);
    ClipObject* at = vm.host().parent(clip);
    for (int n = 0; at != nullptr && n < kMostAncestors; ++n, at = vm.host().parent(at)) {
        const ColorTransform outer = vm.host().colorTransform(at);
        for (int i = 0; i < 4; ++i) {
            total.add[i] = outer.multiply[i] * total.add[i] + outer.add[i];
            total.multiply[i] *= outer.multiply[i];
        }
    }
    return colorValue(vm, total);
}

// ---------------------------------------------------------------- bounds

// Where the clip lands in the window, in whole pixels.
Value getPixelBounds(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = clipOf(self);
    double box[4];
    if (clip == nullptr || !vm.host().bounds(clip, nullptr, box))
        return Value();
    const double left = std::floor(box[0]), top = std::floor(box[2]);
    const std::array<Value, 4> args = {Value(left), Value(top), Value(std::ceil(box[1]) - left),
                                       Value(std::ceil(box[3]) - top)};
    return geom::makeInstance(vm, "Rectangle", args);
}

// ---------------------------------------------------------------- clips

Value getClipTransform(Vm& vm, const Value& self, std::span<const Value>)
{
    ClipObject* clip = liveClip(self);
    if (clip == nullptr)
        return Value();
    const std::array<Value, 1> args = {self};
    return geom::makeInstance(vm, "Transform", args);
}

// Storing another clip's transform copies its matrix and colour over.
Value setClipTransform(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = liveClip(self);
    ClipObject* source = clipOf(arg(args, 0));
    if (clip == nullptr || source == nullptr || source == clip)
        return Value();
    ClipMatrix m;
    if (vm.host().clipMatrix(source, m))
        vm.host().setClipMatrix(clip, m);
    vm.host().setColorTransform(clip, vm.host().colorTransform(source));
    return Value();
}

}  // namespace

void installTransform(Vm& vm, Object* package)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(transformCtor, nullptr, proto);
    // Enumeration lists the newest first: scripts see pixelBounds first.
    defineAccessor(vm, proto, "matrix", getMatrix, setMatrix, 0);
    defineAccessor(vm, proto, "concatenatedMatrix", getConcatenatedMatrix, nullptr, 0);
    defineAccessor(vm, proto, "colorTransform", getColorTransform, setColorTransform, 0);
    defineAccessor(vm, proto, "concatenatedColorTransform", getConcatenatedColorTransform, nullptr, 0);
    defineAccessor(vm, proto, "pixelBounds", getPixelBounds, nullptr, 0);
    package->put("Transform", Value(static_cast<Object*>(ctor)));
    // Older movies find a plain empty slot a script may fill itself.
    if (vm.version() < 8)
        vm.protos.movieClip->put("transform", Value(), PropFlag::DontEnum);
    else
        defineAccessor(vm, vm.protos.movieClip, "transform", getClipTransform, setClipTransform, PropFlag::DontEnum);
}

}  // namespace player::avm1
