#include <algorithm>
#include <cmath>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/ArraySort.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/CaseTable.h"

namespace player::avm1 {

namespace {

namespace SortFlag {
constexpr int CaseInsensitive = 1;
constexpr int Descending = 2;
constexpr int UniqueSort = 4;
constexpr int ReturnIndexedArray = 8;
constexpr int Numeric = 16;
}  // namespace SortFlag

// Methods also work on array-like objects; they read `length` and the
// numbered properties through ordinary member access.
std::uint32_t lengthOf(Vm& vm, const Value& self)
{
    Object* o = self.asObject();
    if (o && o->kind() == ObjectKind::Array) return static_cast<ArrayObject*>(o)->walkLength();
    double n = vm.toNumber(vm.getMember(self, "length"));
    return n > 0 && std::isfinite(n) ? static_cast<std::uint32_t>(std::min(n, 4294967295.0)) : 0;
}

Value element(Vm& vm, const Value& self, std::uint32_t i)
{
    Object* o = self.asObject();
    if (!o) return Value();
    std::string name = std::to_string(i);
    if (Property* p = o->find(name)) {
        if (!p->accessor) return p->value;
    }
    return vm.getMember(self, name);
}

void setLength(Vm& vm, const Value& self, std::uint32_t n)
{
    Object* o = self.asObject();
    if (o && o->kind() == ObjectKind::Array)
        vm.arraySetLength(static_cast<ArrayObject*>(o), n);
    else
        vm.setMember(self, "length", Value(static_cast<double>(n)));
}

// The most elements a method walks one by one: a script can claim a length
// of billions with a single store.
constexpr std::uint32_t kMaxWalk = 1u << 24;

std::vector<Value> elements(Vm& vm, const Value& self)
{
    std::uint32_t n = std::min(lengthOf(vm, self), kMaxWalk);
    std::vector<Value> out;
    out.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(element(vm, self, i));
    return out;
}

// Stores value as a new element: the old one is deleted first (if it
// lets itself be), so the element loses its flags and counts as the most
// recently added for for..in, as the old player's methods left them.
void replaceElement(Vm& vm, const Value& self, std::uint32_t i, const Value& value)
{
    std::string name = std::to_string(i);
    if (Object* o = self.asObject()) vm.deleteMember(o, name);
    vm.setMember(self, name, value);
}

// Replaces the contents of self with items.
void assign(Vm& vm, const Value& self, const std::vector<Value>& items)
{
    Object* o = self.asObject();
    if (!o) return;
    setLength(vm, self, 0);
    for (std::uint32_t i = 0; i < items.size(); ++i) vm.setMember(self, std::to_string(i), items[i]);
    setLength(vm, self, static_cast<std::uint32_t>(items.size()));
}

double relativeIndex(Vm& vm, const Value& v, double length, double fallback)
{
    if (v.isUndefined()) return fallback;
    double n = vm.toInteger(v);
    if (n < 0) n = std::max(0.0, length + n);
    return std::min(n, length);
}

Value arrayConstruct(Vm& vm, const Value&, std::span<const Value> args)
{
    ArrayObject* a = vm.newArray();
    if (args.size() == 1 && args[0].isNumber()) {
        double n = args[0].asNumber();
        if (n >= 0 && n <= 4294967295.0 && n == std::floor(n)) {
            a->length = static_cast<std::uint32_t>(n);
            return Value(static_cast<Object*>(a));
        }
        // A length that is not a valid count becomes the one element.
    }
    for (const Value& v : args) vm.arrayPush(a, v);
    return Value(static_cast<Object*>(a));
}

Value join(Vm& vm, const Value& self, std::span<const Value> args)
{
    std::string sep = arg(args, 0).isUndefined() ? "," : vm.toString(args[0]);
    std::string out;
    std::uint32_t n = lengthOf(vm, self);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (i) out += sep;
        out += vm.toString(element(vm, self, i));
        if (out.size() > (64u << 20)) break;
    }
    return Value(out);
}

Value toString(Vm& vm, const Value& self, std::span<const Value>)
{
    return join(vm, self, {});
}

Value push(Vm& vm, const Value& self, std::span<const Value> args)
{
    std::uint32_t n = lengthOf(vm, self);
    for (const Value& v : args) vm.setMember(self, std::to_string(n++), v);
    setLength(vm, self, n);
    return Value(static_cast<double>(n));
}

Value pop(Vm& vm, const Value& self, std::span<const Value>)
{
    std::uint32_t n = lengthOf(vm, self);
    if (n == 0) return Value();
    // An array gives up the value stored at the end, not what an accessor
    // put there would answer.
    Object* o = self.asObject();
    Property* own = o && o->kind() == ObjectKind::Array ? o->findOwn(std::to_string(n - 1)) : nullptr;
    Value v = own && own->accessor ? own->value : element(vm, self, n - 1);
    if (o) o->remove(std::to_string(n - 1));
    setLength(vm, self, n - 1);
    return v;
}

Value shift(Vm& vm, const Value& self, std::span<const Value>)
{
    auto items = elements(vm, self);
    if (items.empty()) return Value();
    Value first = items.front();
    items.erase(items.begin());
    assign(vm, self, items);
    return first;
}

// Moves the elements up from the top one down, then stores the new ones in
// front; every store makes a fresh element (see replaceElement).
Value unshift(Vm& vm, const Value& self, std::span<const Value> args)
{
    std::uint32_t n = std::min(lengthOf(vm, self), kMaxWalk);
    auto k = static_cast<std::uint32_t>(std::min<std::size_t>(args.size(), kMaxWalk));
    for (std::uint32_t i = n; i-- > 0;) replaceElement(vm, self, i + k, element(vm, self, i));
    for (std::uint32_t i = 0; i < k; ++i) replaceElement(vm, self, i, args[i]);
    setLength(vm, self, n + k);
    return Value(static_cast<double>(n + k));
}

// Swaps the pairs from the outside in; the middle element is not touched
// and holes come back as undefined elements.
Value reverse(Vm& vm, const Value& self, std::span<const Value>)
{
    std::uint32_t n = std::min(lengthOf(vm, self), kMaxWalk);
    for (std::uint32_t lo = 0; lo < n / 2; ++lo) {
        std::uint32_t hi = n - 1 - lo;
        Value low = element(vm, self, lo);
        Value high = element(vm, self, hi);
        replaceElement(vm, self, lo, high);
        replaceElement(vm, self, hi, low);
    }
    return self;
}

Value slice(Vm& vm, const Value& self, std::span<const Value> args)
{
    double len = lengthOf(vm, self);
    double start = relativeIndex(vm, arg(args, 0), len, 0);
    double end = relativeIndex(vm, arg(args, 1), len, len);
    ArrayObject* out = vm.newArray();
    for (double i = start; i < end; ++i) vm.arrayPush(out, element(vm, self, static_cast<std::uint32_t>(i)));
    return Value(static_cast<Object*>(out));
}

Value splice(Vm& vm, const Value& self, std::span<const Value> args)
{
    // An undefined start or count, or a negative count, leaves the array alone.
    if (args.empty() || args[0].isUndefined()) return Value();
    if (args.size() > 1 && (args[1].isUndefined() || vm.toInteger(args[1]) < 0)) return Value();
    auto items = elements(vm, self);
    double len = static_cast<double>(items.size());
    auto start = static_cast<std::size_t>(relativeIndex(vm, args[0], len, 0));
    std::size_t count = items.size() - start;
    if (args.size() > 1) count = static_cast<std::size_t>(std::min(vm.toInteger(args[1]), static_cast<double>(count)));
    ArrayObject* removed = vm.newArray();
    for (std::size_t i = 0; i < count; ++i) vm.arrayPush(removed, items[start + i]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(start),
                items.begin() + static_cast<std::ptrdiff_t>(start + count));
    if (args.size() > 2)
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(start), args.begin() + 2, args.end());
    assign(vm, self, items);
    return Value(static_cast<Object*>(removed));
}

Value concat(Vm& vm, const Value& self, std::span<const Value> args)
{
    ArrayObject* out = vm.newArray();
    for (const Value& v : elements(vm, self)) vm.arrayPush(out, v);
    for (const Value& a : args) {
        Object* o = a.asObject();
        if (o && o->kind() == ObjectKind::Array) {
            for (const Value& v : elements(vm, a)) vm.arrayPush(out, v);
        } else {
            vm.arrayPush(out, a);
        }
    }
    return Value(static_cast<Object*>(out));
}

std::string lowered(Vm& vm, const std::string& s)
{
    return casing::lowerText(s, vm.version() >= 6);
}

// Three-way comparison of two values under the sort flags, without a
// compare function.
int compareDefault(Vm& vm, const Value& a, const Value& b, int flags)
{
    if (flags & SortFlag::Numeric) {
        if (a.isNumber() && b.isNumber()) {
            double x = a.asNumber(), y = b.asNumber();
            return x < y ? -1 : x > y ? 1 : 0;
        }
    }
    std::string x = vm.toString(a.isUndefined() ? Value("undefined") : a);
    std::string y = vm.toString(b.isUndefined() ? Value("undefined") : b);
    if (flags & SortFlag::CaseInsensitive) {
        x = lowered(vm, x);
        y = lowered(vm, y);
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

// Sorts self by cmp; shared by sort and sortOn.
template <class Compare>
Value sortWith(Vm& vm, const Value& self, int flags, Compare cmp)
{
    auto items = elements(vm, self);
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    bool duplicate = false;
    oldPlayerQuickSort(order, [&](std::size_t l, std::size_t r) {
        int c = cmp(items[l], items[r]);
        if (c == 0) duplicate = true;
        return (flags & SortFlag::Descending) ? -c : c;
    });
    if ((flags & SortFlag::UniqueSort) && duplicate) return Value(0.0);
    if (flags & SortFlag::ReturnIndexedArray) {
        ArrayObject* out = vm.newArray();
        for (std::size_t i : order) vm.arrayPush(out, Value(static_cast<double>(i)));
        return Value(static_cast<Object*>(out));
    }
    std::vector<Value> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order) sorted.push_back(items[i]);
    assign(vm, self, sorted);
    return self;
}

// sort(compare), sort(flags) or sort(compare, flags). With two arguments the
// first is always taken for the compare function; flags may sit in either
// place, the second winning when it is a number.
Value sort(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value compare;
    int flags = 0;
    Value first = arg(args, 0);
    if (Object* f = first.asObject(); f && f->kind() == ObjectKind::Function)
        compare = first;
    else if (first.isNumber())
        flags = vm.toInt32(first);
    else if (first.isObject())
        return self;  // an object that cannot compare: nothing moves
    else if (!args.empty())
        return Value();  // neither a compare function nor flags
    if (args.size() > 1 && args[1].isNumber()) flags = vm.toInt32(args[1]);
    if (compare.isObject()) {
        return sortWith(vm, self, flags, [&](const Value& a, const Value& b) {
            Value pair[] = {a, b};
            double r = vm.toNumber(vm.call(compare, Value(), pair));
            return r < 0 ? -1 : r > 0 ? 1 : 0;
        });
    }
    return sortWith(vm, self, flags, [&](const Value& a, const Value& b) { return compareDefault(vm, a, b, flags); });
}

// The field sortOn compares: an object's own stored value (inherited fields
// and accessors are not consulted), a primitive element itself.
Value sortField(const Value& element, const std::string& name)
{
    Object* o = element.asObject();
    if (!o) return element;
    Property* p = o->findOwn(name);
    return p && !p->accessor ? p->value : Value();
}

Value sortOn(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (args.empty()) return Value();
    std::vector<std::string> fields;
    std::vector<int> fieldFlags;
    Value names = arg(args, 0);
    if (Object* o = names.asObject(); o && o->kind() == ObjectKind::Array) {
        for (const Value& v : elements(vm, names)) fields.push_back(vm.toString(v));
    } else {
        fields.push_back(vm.toString(names));
    }
    Value flagValue = arg(args, 1);
    int flags = 0;
    if (Object* o = flagValue.asObject(); o && o->kind() == ObjectKind::Array) {
        for (const Value& v : elements(vm, flagValue)) fieldFlags.push_back(vm.toInt32(v));
        if (fieldFlags.size() != fields.size()) fieldFlags.clear();
        // The first field's unique and indexed bits decide for the whole sort.
        if (!fieldFlags.empty()) flags = fieldFlags[0];
    } else if (!flagValue.isUndefined()) {
        flags = vm.toInt32(flagValue);
    }
    return sortWith(vm, self, flags & ~SortFlag::Descending, [&](const Value& a, const Value& b) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            int f = fieldFlags.empty() ? flags : fieldFlags[i];
            int c = compareDefault(vm, sortField(a, fields[i]), sortField(b, fields[i]), f);
            if (f & SortFlag::Descending) c = -c;
            if (c != 0) return c;
        }
        return 0;
    });
}

}  // namespace

void installArray(Vm& vm)
{
    Object* proto = vm.heap().make<Object>(vm.protos.object);
    vm.protos.array = proto;
    FunctionObject* ctor = vm.newClass(arrayConstruct, nullptr, proto);
    defineProperties(vm, proto,
        {
            {"push", push},
            {"pop", pop},
            {"shift", shift},
            {"unshift", unshift},
            {"reverse", reverse},
            {"slice", slice},
            {"splice", splice},
            {"concat", concat},
            {"join", join},
            {"toString", toString},
            {"sort", sort},
            {"sortOn", sortOn},
        });
    constexpr std::uint32_t constant = PropFlag::DontEnum | PropFlag::DontDelete | PropFlag::ReadOnly;
    defineProperties(vm, ctor,
        {
            {"CASEINSENSITIVE", nullptr, Value(SortFlag::CaseInsensitive), constant},
            {"DESCENDING", nullptr, Value(SortFlag::Descending), constant},
            {"UNIQUESORT", nullptr, Value(SortFlag::UniqueSort), constant},
            {"RETURNINDEXEDARRAY", nullptr, Value(SortFlag::ReturnIndexedArray), constant},
            {"NUMERIC", nullptr, Value(SortFlag::Numeric), constant},
        });
    vm.global()->put("Array", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
