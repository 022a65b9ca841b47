// ContextMenu and ContextMenuItem. A screensaver shows no context menu, but
// movies build menus at start-up and read them back, so the objects keep
// the shape and the copying rules the player gives them.
#include "player/avm1/ArrayObject.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// The player's own entries, in the order for..in lists them.
constexpr const char* kBuiltInItems[] = {"save", "zoom", "quality", "play", "loop", "rewind", "forward_back", "print"};
// A copied custom item list is read up to this length at most: the length
// is the movie's to set, so it must not drive an unbounded loop.
constexpr double kMaxCopiedItems = 65536;

Object* newBuiltInItems(Vm& vm, bool shown)
{
    Object* items = vm.newObject();
    // Objects list their newest property first.
    for (auto it = std::rbegin(kBuiltInItems); it != std::rend(kBuiltInItems); ++it)
        items->put(*it, Value(shown), 0);
    return items;
}

Value menuConstruct(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || !vm.constructing()) return Value();
    o->put("onSelect", arg(args, 0), 0);
    o->put("builtInItems", Value(newBuiltInItems(vm, true)), 0);
    o->put("customItems", Value(static_cast<Object*>(vm.newArray())), 0);
    return Value();
}

// Hiding puts a fresh set of switches in place, all off, on whatever
// object the method is called on.
Value hideBuiltInItems(Vm& vm, const Value& self, std::span<const Value>)
{
    if (!self.isObject()) return Value();
    vm.setMember(self, "builtInItems", Value(newBuiltInItems(vm, false)));
    return Value();
}

// A copy has the same handler and shares the built-in switches object;
// each custom item is the item's own copy of itself, undefined for an
// entry that cannot copy itself.
Value menuCopy(Vm& vm, const Value& self, std::span<const Value>)
{
    if (!self.isObject()) return Value();
    Value ctor = vm.getMember(Value(vm.global()), "ContextMenu");
    Value handler[] = {vm.getMember(self, "onSelect")};
    Value copy = vm.construct(ctor, handler);
    if (!copy.isObject()) return Value();
    vm.setMember(copy, "builtInItems", vm.getMember(self, "builtInItems"));

    Value custom = vm.getMember(self, "customItems");
    ArrayObject* items = vm.newArray();
    double length = vm.toInteger(vm.getMember(custom, "length"));
    if (length > kMaxCopiedItems) length = kMaxCopiedItems;
    for (double i = 0; i < length; ++i) {
        Value item = vm.getMember(custom, std::to_string(static_cast<long>(i)));
        vm.arrayPush(items, item.isObject() ? vm.callMethod(item, "copy", {}) : Value());
    }
    vm.setMember(copy, "customItems", Value(static_cast<Object*>(items)));
    return copy;
}

Value itemConstruct(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || !vm.constructing()) return Value();
    // Flags not given take their defaults; given ones become booleans.
    auto flag = [&](std::size_t i, bool otherwise) {
        return i < args.size() ? Value(vm.toBoolean(args[i])) : Value(otherwise);
    };
    o->put("caption", arg(args, 0), 0);
    o->put("onSelect", arg(args, 1), 0);
    o->put("separatorBefore", flag(2, false), 0);
    o->put("enabled", flag(3, true), 0);
    o->put("visible", flag(4, true), 0);
    return Value();
}

Value itemCopy(Vm& vm, const Value& self, std::span<const Value>)
{
    if (!self.isObject()) return Value();
    Value fields[] = {vm.getMember(self, "caption"), vm.getMember(self, "onSelect"),
                      vm.getMember(self, "separatorBefore"), vm.getMember(self, "enabled"),
                      vm.getMember(self, "visible")};
    return vm.construct(vm.getMember(Value(vm.global()), "ContextMenuItem"), fields);
}

}  // namespace

void installContextMenu(Vm& vm)
{
    Object* menuProto = vm.newObject();
    FunctionObject* menu = vm.newClass(menuConstruct, nullptr, menuProto);
    defineProperties(vm, menuProto, {{"copy", menuCopy}, {"hideBuiltInItems", hideBuiltInItems}});
    vm.global()->put("ContextMenu", Value(static_cast<Object*>(menu)), PropFlag::DontEnum);

    Object* itemProto = vm.newObject();
    FunctionObject* item = vm.newClass(itemConstruct, nullptr, itemProto);
    defineProperties(vm, itemProto, {{"copy", itemCopy}});
    vm.global()->put("ContextMenuItem", Value(static_cast<Object*>(item)), PropFlag::DontEnum);
}

}  // namespace player::avm1
