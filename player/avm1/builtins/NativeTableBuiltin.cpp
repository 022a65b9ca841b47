#include <cstdint>
#include <sstream>
#include <unordered_map>

#include "player/avm1/Heap.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// The player numbers its native methods by (group, index); ASnative(g, i)
// hands a script the method itself, whatever the script later does to the
// names it was published under. Each entry names where the method lives
// once the built-ins are installed.
struct NativeId {
    std::uint16_t group;
    std::uint16_t index;
    const char* path;
};

constexpr NativeId kNatives[] = {
    {100, 0, "escape"},
    {100, 1, "unescape"},
    {100, 2, "parseInt"},
    {100, 3, "parseFloat"},
    {101, 5, "Object.prototype.hasOwnProperty"},
    {103, 0, "Date.prototype.getFullYear"},
    {103, 1, "Date.prototype.getYear"},
    {103, 2, "Date.prototype.getMonth"},
    {103, 3, "Date.prototype.getDate"},
    {103, 4, "Date.prototype.getDay"},
    {103, 5, "Date.prototype.getHours"},
    {103, 6, "Date.prototype.getMinutes"},
    {103, 7, "Date.prototype.getSeconds"},
    {103, 8, "Date.prototype.getMilliseconds"},
    {103, 16, "Date.prototype.getTime"},
    {103, 18, "Date.prototype.getTimezoneOffset"},
    {103, 19, "Date.prototype.toString"},
    {103, 128, "Date.prototype.getUTCFullYear"},
    {103, 129, "Date.prototype.getUTCYear"},
    {103, 130, "Date.prototype.getUTCMonth"},
    {103, 131, "Date.prototype.getUTCDate"},
    {103, 132, "Date.prototype.getUTCDay"},
    {103, 133, "Date.prototype.getUTCHours"},
    {103, 134, "Date.prototype.getUTCMinutes"},
    {103, 135, "Date.prototype.getUTCSeconds"},
    {103, 136, "Date.prototype.getUTCMilliseconds"},
    {103, 257, "Date.UTC"},
    {200, 0, "Math.abs"},
    {200, 1, "Math.min"},
    {200, 2, "Math.max"},
    {200, 3, "Math.sin"},
    {200, 4, "Math.cos"},
    {200, 5, "Math.atan2"},
    {200, 6, "Math.tan"},
    {200, 7, "Math.exp"},
    {200, 8, "Math.log"},
    {200, 9, "Math.sqrt"},
    {200, 10, "Math.round"},
    {200, 11, "Math.random"},
    {200, 12, "Math.floor"},
    {200, 13, "Math.ceil"},
    {200, 14, "Math.atan"},
    {200, 15, "Math.asin"},
    {200, 16, "Math.acos"},
    {200, 17, "Math.pow"},
    {200, 18, "isNaN"},
    {200, 19, "isFinite"},
    {901, 0, "MovieClip.prototype.createEmptyMovieClip"},
};

std::uint32_t keyOf(std::uint32_t group, std::uint32_t index)
{
    return (group << 16) | index;
}

// The methods as they were at start-up, kept on the global object so a
// script cannot reach or replace them except through ASnative.
struct NativeRegistry : NativeData {
    std::unordered_map<std::uint32_t, Object*> methods;
    void trace(Marker& marker) override
    {
        for (auto& [key, fn] : methods) marker.mark(fn);
    }
};

Value asNative(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.size() < 2) return Value();
    auto* registry = dynamic_cast<NativeRegistry*>(vm.global()->nativeState.get());
    double group = vm.toInteger(args[0]), index = vm.toInteger(args[1]);
    if (!registry || !(group >= 0 && group < 65536 && index >= 0 && index < 65536)) return Value();
    auto it = registry->methods.find(keyOf(static_cast<std::uint32_t>(group), static_cast<std::uint32_t>(index)));
    return it == registry->methods.end() ? Value() : Value(it->second);
}

// Walks own properties by exact name, including those the movie's version
// hides: ASnative reaches methods a version-5 movie cannot name.
Object* methodAt(Object* root, const char* dottedPath)
{
    Object* o = root;
    std::istringstream path(dottedPath);
    for (std::string part; o && std::getline(path, part, '.');) {
        Object* next = nullptr;
        for (Property* p : o->allOwn())
            if (p->name == part && !p->accessor) next = p->value.asObject();
        o = next;
    }
    return o;
}

}  // namespace

void installNativeTable(Vm& vm)
{
    auto registry = std::make_unique<NativeRegistry>();
    for (const NativeId& n : kNatives) {
        if (Object* fn = methodAt(vm.global(), n.path)) registry->methods[keyOf(n.group, n.index)] = fn;
    }
    vm.global()->nativeState = std::move(registry);
    defineProperties(vm, vm.global(), {{"ASnative", asNative}});
}

}  // namespace player::avm1
