#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

struct MouseState : NativeData {
    bool visible = true;
};

// Both answer 1 when the pointer was visible before the call, 0 when hidden.
Value setVisible(Vm& vm, const Value& self, bool visible)
{
    MouseState* state = nativeOf<MouseState>(self);
    if (!state) return Value();
    bool was = state->visible;
    state->visible = visible;
    vm.host().setMouseVisible(visible);
    return Value(was ? 1 : 0);
}

Value show(Vm& vm, const Value& self, std::span<const Value>)
{
    return setVisible(vm, self, true);
}

Value hide(Vm& vm, const Value& self, std::span<const Value>)
{
    return setVisible(vm, self, false);
}

}  // namespace

void installMouse(Vm& vm)
{
    Object* mouse = vm.newObject();
    mouse->nativeState = std::make_unique<MouseState>();
    initializeBroadcaster(vm, mouse);
    defineProperties(vm, mouse, {{"show", show}, {"hide", hide}});
    vm.global()->put("Mouse", Value(mouse), PropFlag::DontEnum);
}

}  // namespace player::avm1
