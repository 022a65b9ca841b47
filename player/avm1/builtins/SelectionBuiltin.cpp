#include "player/avm1/Vm.h"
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
    if (!s) return Value(false);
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
    if (next == s->focus) return Value(true);
    Value old = s->focus ? Value(s->focus) : Value::null();
    s->focus = next;
    Value told[] = {Value("onSetFocus"), old, next ? Value(next) : Value::null()};
    vm.callMethod(self, "broadcastMessage", told);
    return Value(true);
}

// Text selection is not kept: no field has a caret.
Value noIndex(Vm&, const Value&, std::span<const Value>)
{
    return Value(-1);
}

Value setSelection(Vm&, const Value&, std::span<const Value>)
{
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
            {"getBeginIndex", noIndex},
            {"getEndIndex", noIndex},
            {"getCaretIndex", noIndex},
            {"setSelection", setSelection},
        });
    vm.global()->put("Selection", Value(selection), PropFlag::DontEnum);
}

}  // namespace player::avm1
