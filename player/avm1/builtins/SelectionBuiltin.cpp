#include <cmath>

#include "player/avm1/ClipObject.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/SelectionFocus.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

struct FocusState : NativeData {
    Object* focus = nullptr;
    void trace(Marker& marker) override { marker.mark(focus); }
};

Value getFocus(Vm& vm, const Value& self, std::span<const Value>)
{
    FocusState* s = nativeOf<FocusState>(self);
    if (!s || !s->focus || s->focus->kind() != ObjectKind::Clip) return Value::null();
    auto* clip = static_cast<ClipObject*>(s->focus);
    if (clip->removed) return Value::null();
    return Value(vm.targetPath(clip));
}

// setFocus(clip or path) moves the focus and tells the listeners; null or
// undefined clears it. Anything else is refused with false.
Value setFocus(Vm& vm, const Value& self, std::span<const Value> args)
{
    FocusState* s = nativeOf<FocusState>(self);
    // It takes the one thing to focus, no more and no fewer.
    if (!s || args.size() != 1) return Value(false);
    Value want = arg(args, 0);
    Object* next = nullptr;
    if (want.isString()) {
        ClipObject* base = vm.currentTarget() ? vm.currentTarget() : vm.host().level(0);
        next = base ? vm.resolveTarget(base, want.asString()) : nullptr;
        if (!next) return Value(false);
    } else if (Object* o = want.asObject()) {
        if (o->kind() != ObjectKind::Clip) return Value(false);
        next = o;
    } else if (!want.isNullish()) {
        return Value(false);
    }
    if (next && next->kind() == ObjectKind::Clip && !vm.host().focusable(static_cast<ClipObject*>(next)))
        return Value(false);
    if (next == s->focus) return Value(true);
    Value old = s->focus ? Value(s->focus) : Value::null();
    Value now = next ? Value(next) : Value::null();
    s->focus = next;
    // A text field that gains the focus with a selection already made (by
    // an earlier edit) has all its text selected. One never edited has all
    // selected too up to version 8; later ones leave it without any.
    if (double had[3];
        next && (vm.version() <= 8 || vm.host().textSelection(static_cast<ClipObject*>(next), had)))
        vm.host().setTextSelection(static_cast<ClipObject*>(next), 0, NAN);
    // The clip losing the focus hears of it first, then the one gaining
    // it, then the listeners.
    if (old.isObject()) {
        Value lost[] = {now};
        if (vm.getMember(old, "onKillFocus").isObject()) vm.callMethod(old, "onKillFocus", lost);
    }
    if (now.isObject()) {
        Value gained[] = {old};
        if (vm.getMember(now, "onSetFocus").isObject()) vm.callMethod(now, "onSetFocus", gained);
    }
    Value told[] = {Value("onSetFocus"), old, now};
    vm.callMethod(self, "broadcastMessage", told);
    return Value(true);
}

ClipObject* focusedClip(const Value& self)
{
    FocusState* s = nativeOf<FocusState>(self);
    if (!s || !s->focus || s->focus->kind() != ObjectKind::Clip) return nullptr;
    auto* clip = static_cast<ClipObject*>(s->focus);
    return clip->removed ? nullptr : clip;
}

}  // namespace

ClipObject* selectionFocus(Vm& vm)
{
    const Property* p = vm.global()->findOwnAnyVersion("Selection");
    return p != nullptr && !p->accessor ? focusedClip(p->value) : nullptr;
}

namespace {

// Indexes of the focused text field's selection; -1 without one.
template <int Which>
Value selectionIndex(Vm& vm, const Value& self, std::span<const Value>)
{
    double out[3];
    ClipObject* clip = focusedClip(self);
    if (!clip || !vm.host().textSelection(clip, out)) return Value(-1);
    return Value(out[Which]);
}

Value setSelection(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* clip = focusedClip(self);
    // Up to version 8 it needs both ends; later a missing end means the last.
    if (!clip || args.empty() || (vm.version() <= 8 && args.size() != 2)) return Value();
    vm.host().setTextSelection(clip, vm.toNumber(args[0]), args.size() > 1 ? vm.toNumber(args[1]) : NAN);
    return Value();
}

}  // namespace

void installSelection(Vm& vm)
{
    Object* selection = vm.newObject();
    selection->nativeState = std::make_unique<FocusState>();
    initializeBroadcaster(vm, selection);
    defineProperties(vm, selection,
        {
            {"getFocus", getFocus},
            {"setFocus", setFocus},
            {"getBeginIndex", selectionIndex<0>},
            {"getEndIndex", selectionIndex<1>},
            {"getCaretIndex", selectionIndex<2>},
            {"setSelection", setSelection},
        });
    vm.global()->put("Selection", Value(selection), PropFlag::DontEnum);
}

}  // namespace player::avm1
