#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>

#include "player/avm1/Heap.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/CaseTable.h"

namespace player::avm1 {

namespace {

enum class Slot : std::uint8_t { Method, Getter, Setter };

// The player numbers its native methods by (group, index); ASnative(g, i)
// hands a script a function running that method, whatever the script does to the
// names it was published under. Each entry names where the method lives
// once the built-ins are installed; for a property read and written
// through natives, the slot says which of the two the number stands for.
struct NativeId {
    std::uint16_t group;
    std::uint16_t index;
    const char* path;
    Slot slot = Slot::Method;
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
    {103, 256, "Date"},
    {103, 257, "Date.UTC"},
    {106, 0, "Number.prototype.valueOf"},
    {106, 1, "Number.prototype.toString"},
    {106, 2, "Number"},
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
    {251, 3, "String.prototype.toUpperCase"},
    {251, 4, "String.prototype.toLowerCase"},
    {666, 1, "Stage.scaleMode", Slot::Getter},
    {666, 2, "Stage.scaleMode", Slot::Setter},
    {666, 3, "Stage.align", Slot::Getter},
    {666, 4, "Stage.align", Slot::Setter},
    {666, 5, "Stage.width", Slot::Getter},
    {666, 7, "Stage.height", Slot::Getter},
    {901, 0, "MovieClip.prototype.createEmptyMovieClip"},
    {1109, 17, "flash.filters.ConvolutionFilter.prototype.alpha", Slot::Getter},
    {1109, 18, "flash.filters.ConvolutionFilter.prototype.alpha", Slot::Setter},
};

std::uint32_t keyOf(std::uint32_t group, std::uint32_t index)
{
    return (group << 16) | index;
}

// Group 102 holds the version 5 text case methods, which fold ASCII
// letters only whatever the movie's version.
Value upperAscii(Vm& vm, const Value& self, std::span<const Value>)
{
    return Value(casing::upperText(vm.toString(self), false));
}

Value lowerAscii(Vm& vm, const Value& self, std::span<const Value>)
{
    return Value(casing::lowerText(vm.toString(self), false));
}

// 2,0 tells a script function whether `new` called it, through any
// native calls in between.
Value calledByNew(Vm& vm, const Value&, std::span<const Value>)
{
    return Value(vm.scriptConstructed());
}

struct NativeCode {
    std::uint16_t group;
    std::uint16_t index;
    NativeFn fn;
};

constexpr NativeCode kCodeOnly[] = {
    {2, 0, calledByNew},
    {102, 0, upperAscii},
    {102, 1, lowerAscii},
};

// The methods as they were at start-up, kept on the global object so a
// script cannot reach or replace them except through ASnative.
struct NativeRegistry : NativeData {
    std::unordered_map<std::uint32_t, FunctionObject*> methods;
    void trace(Marker& marker) override
    {
        for (auto& [key, fn] : methods) marker.mark(fn);
    }
};

// Every request gets a function of its own running the registered native
// code: two ASnative calls for the same number give different objects, and
// none of them carries the original's properties (no prototype).
FunctionObject* nativeAt(Vm& vm, double group, double index)
{
    auto* registry = dynamic_cast<NativeRegistry*>(vm.global()->nativeState.get());
    if (!registry || !(group >= 0 && group < 65536 && index >= 0 && index < 65536)) return nullptr;
    auto it = registry->methods.find(keyOf(static_cast<std::uint32_t>(group), static_cast<std::uint32_t>(index)));
    if (it == registry->methods.end()) return nullptr;
    return vm.newNative(it->second->native(), it->second->constructor());
}

Value asNative(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.size() < 2) return Value();
    double group = vm.toInteger(args[0]);
    Object* fn = nativeAt(vm, group, vm.toInteger(args[1]));
    return fn ? Value(fn) : Value();
}

// ASconstructor(group, index): the native as a class, with a fresh
// prototype for `new` to give its instances.
Value asConstructor(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.size() < 2) return Value();
    double group = vm.toInteger(args[0]);
    FunctionObject* fn = nativeAt(vm, group, vm.toInteger(args[1]));
    if (!fn) return Value();
    Object* proto = vm.newObject();
    fn->put("prototype", Value(proto), PropFlag::DontEnum);
    proto->put("constructor", Value(static_cast<Object*>(fn)), PropFlag::DontEnum);
    return Value(static_cast<Object*>(fn));
}

// A leading version number in a name given to ASSetNative hides the member
// from older movies; the number is not part of the name. A leading 1 is
// taken off too but hides nothing, and 2 to 5 stay in the name.
struct VersionPrefix {
    const char* digits;
    std::uint32_t flags;
};

constexpr VersionPrefix kVersionPrefixes[] = {
    {"10", PropFlag::Version10}, {"1", 0}, {"6", PropFlag::Version6}, {"7", PropFlag::Version7},
    {"8", PropFlag::Version8},   {"9", PropFlag::Version9},
};

struct NamedSlot {
    std::string name;
    std::uint32_t flags = 0;
};

// Visits the comma-separated slots of "a,6b,,c" one at a time (a movie's
// list may be as long as any text); empty slots count, as each slot takes
// the next native number.
template <class Visit>
void forEachSlot(const std::string& list, Visit visit)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        NamedSlot slot{list.substr(start, comma - start)};
        for (const VersionPrefix& v : kVersionPrefixes) {
            if (slot.name.starts_with(v.digits)) {
                slot.name.erase(0, std::char_traits<char>::length(v.digits));
                slot.flags = v.flags;
                break;
            }
        }
        visit(slot);
        start = comma + 1;
    }
}

// The arguments ASSetNative and ASSetNativeAccessor share: target, native
// group, name list and the number of the first name (default 0).
struct NativeBinding {
    Object* target = nullptr;
    double group = 0;
    double first = 0;
    std::string names;
};

std::optional<NativeBinding> nativeBinding(Vm& vm, std::span<const Value> args)
{
    NativeBinding b;
    b.target = arg(args, 0).asObject();
    if (!b.target || args.size() < 3) return std::nullopt;
    b.group = vm.toInteger(args[1]);
    b.names = vm.toString(args[2]);
    b.first = vm.toInteger(arg(args, 3));
    return b;
}

Value asSetNative(Vm& vm, const Value&, std::span<const Value> args)
{
    std::optional<NativeBinding> b = nativeBinding(vm, args);
    if (!b) return Value();
    double index = b->first;
    forEachSlot(b->names, [&](const NamedSlot& slot) {
        double at = index++;
        if (slot.name.empty()) return;
        if (Object* fn = nativeAt(vm, b->group, at)) b->target->put(slot.name, Value(fn), slot.flags);
    });
    return Value();
}

// Each name takes a getter and the setter numbered after it, so every
// slot (empty ones too) uses up two numbers; the attributes are replaced.
Value asSetNativeAccessor(Vm& vm, const Value&, std::span<const Value> args)
{
    std::optional<NativeBinding> b = nativeBinding(vm, args);
    if (!b) return Value();
    double index = b->first;
    forEachSlot(b->names, [&](const NamedSlot& slot) {
        double at = index;
        index += 2;
        if (slot.name.empty()) return;
        // A number without a native still makes the property, read as undefined.
        Property& p = b->target->putAccessor(slot.name, nativeAt(vm, b->group, at), nativeAt(vm, b->group, at + 1),
                                             slot.flags);
        p.flags = slot.flags;
    });
    return Value();
}

// Walks own properties by exact name, including those the movie's version
// hides: ASnative reaches methods a version-5 movie cannot name. The last
// step may be an accessor, whose getter or setter the slot picks.
FunctionObject* methodAt(Object* root, const NativeId& id)
{
    Object* o = root;
    Property* last = nullptr;
    std::istringstream path(id.path);
    for (std::string part; o && std::getline(path, part, '.');) {
        last = nullptr;
        for (Property* p : o->allOwn())
            if (p->name == part) last = p;
        o = last && !last->accessor ? last->value.asObject() : nullptr;
    }
    Object* fn = nullptr;
    if (last && id.slot == Slot::Method && !last->accessor) fn = last->value.asObject();
    if (last && id.slot == Slot::Getter && last->accessor) fn = last->getter;
    if (last && id.slot == Slot::Setter && last->accessor) fn = last->setter;
    if (!fn || fn->kind() != ObjectKind::Function) return nullptr;
    auto* f = static_cast<FunctionObject*>(fn);
    return f->native() ? f : nullptr;
}

}  // namespace

void installNativeTable(Vm& vm)
{
    auto registry = std::make_unique<NativeRegistry>();
    for (const NativeId& n : kNatives) {
        if (FunctionObject* fn = methodAt(vm.global(), n)) registry->methods[keyOf(n.group, n.index)] = fn;
    }
    for (const NativeCode& n : kCodeOnly) registry->methods[keyOf(n.group, n.index)] = vm.newNative(n.fn);
    vm.global()->nativeState = std::move(registry);
    defineProperties(vm, vm.global(),
        {
            {"ASnative", asNative},
            {"ASconstructor", asConstructor},
            {"ASSetNative", asSetNative},
            {"ASSetNativeAccessor", asSetNativeAccessor},
        });
}

}  // namespace player::avm1
