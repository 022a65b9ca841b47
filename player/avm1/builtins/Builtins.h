#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "player/avm1/FunctionObject.h"
#include "player/avm1/Property.h"
#include "player/avm1/Value.h"

namespace player::avm1 {

class Vm;
class Object;

// One entry of a built-in's property table: a native method, or a constant
// when fn is null.
struct NativeProperty {
    const char* name;
    NativeFn fn = nullptr;
    Value constant = Value();
    std::uint32_t flags = PropFlag::DontEnum;
};

void defineProperties(Vm& vm, Object* target, std::initializer_list<NativeProperty> table);

inline Value arg(std::span<const Value> args, std::size_t i)
{
    return i < args.size() ? args[i] : Value();
}

// Each installs one built-in on vm.global() (and its prototype in vm.protos).
void installObject(Vm& vm);
void installFunction(Vm& vm);
void installArray(Vm& vm);
void installString(Vm& vm);
void installNumber(Vm& vm);
void installBoolean(Vm& vm);
void installMath(Vm& vm);
void installDate(Vm& vm);
void installGlobals(Vm& vm);
void installMovieClip(Vm& vm);
void installBroadcaster(Vm& vm);
void installSound(Vm& vm);

}  // namespace player::avm1
