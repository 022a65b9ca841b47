#include "player/avm1/ClipObject.h"
#include "player/avm1/Host.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// Classes of the player this one has no device or service for (camera,
// network streams, printing...). Movies meet them as constructors with a
// prototype; their instances are plain objects and their methods do nothing.
struct StubClass {
    const char* name;
    std::initializer_list<const char*> methods;
    std::uint32_t flags = PropFlag::DontEnum;
};

Value constructNothing(Vm&, const Value& self, std::span<const Value>)
{
    return self;
}

Value answerFalse(Vm&, const Value&, std::span<const Value>)
{
    return Value(false);
}

// A button on the stage tells its depth as a clip does.
Value buttonDepth(Vm& vm, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    if (!o || o->kind() != ObjectKind::Clip) return Value();
    return Value(vm.host().depthOf(static_cast<ClipObject*>(o)));
}

}  // namespace

// StyleSheetBuiltin.cpp
void installStyleSheet(Vm& vm);

void installPlayerStubs(Vm& vm)
{
    const StubClass classes[] = {
        {"Button", {}},
        {"Video", {"attachVideo", "clear"}},
    };
    Object* global = vm.global();
    for (const StubClass& c : classes) {
        // A name another built-in already defined keeps that definition.
        if (global->findOwn(c.name)) continue;
        Object* proto = vm.newObject();
        FunctionObject* ctor = vm.newClass(constructNothing, nullptr, proto);
        for (const char* m : c.methods)
            proto->put(m, Value(static_cast<Object*>(vm.newNative(nothingNative))), PropFlag::DontEnum);
        global->put(c.name, Value(static_cast<Object*>(ctor)), c.flags);
    }
    // Buttons answer to the same pointer settings as clips, listed by for..in.
    if (Object* button = vm.getMember(Value(global), "Button").asObject()) {
        Value proto = vm.getMember(Value(button), "prototype");
        if (Object* p = proto.asObject()) {
            p->put("useHandCursor", Value(true), 0);
            p->put("enabled", Value(true), 0);
            p->put("getDepth", Value(static_cast<Object*>(vm.newNative(buttonDepth))), PropFlag::DontEnum);
        }
    }
    // Style sheets (version 7 on) hang off TextField.
    installStyleSheet(vm);
    if (!global->findOwn("Accessibility")) {
        Object* accessibility = vm.newObject();
        constexpr std::uint32_t v6 = PropFlag::DontEnum | PropFlag::Version6;
        defineProperties(vm, accessibility, {{"isActive", answerFalse, Value(), v6},
                                             {"updateProperties", nothingNative, Value(), v6},
                                             {"sendEvent", nothingNative, Value(), v6}});
        global->put("Accessibility", Value(accessibility), PropFlag::DontEnum);
    }
}

}  // namespace player::avm1
