#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "player/avm1/Object.h"
#include "player/avm1/Scope.h"

namespace player::avm1 {

class Vm;
class ClipObject;

using NativeFn = Value (*)(Vm& vm, const Value& self, std::span<const Value> args);

// DefineFunction2 flag bits.
namespace FnFlag {
constexpr std::uint16_t PreloadThis = 0x1;
constexpr std::uint16_t SuppressThis = 0x2;
constexpr std::uint16_t PreloadArguments = 0x4;
constexpr std::uint16_t SuppressArguments = 0x8;
constexpr std::uint16_t PreloadSuper = 0x10;
constexpr std::uint16_t SuppressSuper = 0x20;
constexpr std::uint16_t PreloadRoot = 0x40;
constexpr std::uint16_t PreloadParent = 0x80;
constexpr std::uint16_t PreloadGlobal = 0x100;
}  // namespace FnFlag

using CodeBuffer = std::shared_ptr<const std::vector<std::uint8_t>>;
using ConstantList = std::shared_ptr<const std::vector<std::string>>;

// What DefineFunction / DefineFunction2 recorded, plus the closure state.
struct ScriptFunction {
    struct Param {
        std::uint8_t reg = 0;  // 0: the parameter is a local variable
        std::string name;
    };
    std::string name;
    CodeBuffer code;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<Param> params;
    bool function2 = false;
    std::uint8_t registerCount = 0;
    std::uint16_t flags = 0;
    ConstantList constants;
    ScopeChain scope;
    ClipObject* target = nullptr;  // the clip whose timeline defined it
};

class FunctionObject : public Object {
public:
    FunctionObject(Heap& heap, Object* proto, NativeFn nativeFn, NativeFn constructorFn = nullptr)
        : Object(heap, proto, ObjectKind::Function), native_(nativeFn), constructor_(constructorFn)
    {
    }
    FunctionObject(Heap& heap, Object* proto, std::unique_ptr<ScriptFunction> script)
        : Object(heap, proto, ObjectKind::Function), script_(std::move(script))
    {
    }

    NativeFn native() const { return native_; }
    // Called instead of native() under `new` when set.
    NativeFn constructor() const { return constructor_; }
    const ScriptFunction* script() const { return script_.get(); }

    void trace(Marker& marker) override;

    // Runs of this function as a getter or setter that have not returned
    // yet: an accessor that keeps reaching itself is cut off.
    int accessorDepth = 0;

private:
    NativeFn native_ = nullptr;
    NativeFn constructor_ = nullptr;
    std::unique_ptr<ScriptFunction> script_;
};

}  // namespace player::avm1
