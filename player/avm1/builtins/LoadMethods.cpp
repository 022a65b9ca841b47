// The loading side XML and LoadVars objects share: load, sendAndLoad, send,
// the byte counts, and the delivery of what arrived.
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// The counts are the player's own: a script cannot delete them, and they
// show the size only once the data is handed over.
constexpr std::uint32_t kCountFlags = PropFlag::DontEnum | PropFlag::DontDelete;

// A text file may start with a UTF-8 byte order mark: it counts in the
// bytes loaded but is not part of the text.
std::string withoutByteOrderMark(std::string text)
{
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

// Runs a frame after load(), on the loading object: (url).
Value deliverLoad(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o) return Value();
    std::string text;
    if (!vm.host().loadText(vm.toString(arg(args, 0)), text) || text.empty()) {
        Value none[] = {Value()};
        vm.callMethod(self, "onData", none);
        return Value();
    }
    auto size = static_cast<double>(text.size());
    o->put("_bytesLoaded", Value(size), kCountFlags);
    o->put("_bytesTotal", Value(size), kCountFlags);
    Value data[] = {Value(withoutByteOrderMark(std::move(text)))};
    vm.callMethod(self, "onData", data);
    return Value();
}

}  // namespace

// The counts read 0 and undefined until the text arrives; an empty file
// arrives as a failed load does.
bool startLoad(Vm& vm, const Value& target, const Value& url)
{
    Object* o = target.asObject();
    if (!o || url.isUndefined()) return false;
    vm.setMember(target, "loaded", Value(false));
    o->put("_bytesLoaded", Value(0), kCountFlags);
    o->put("_bytesTotal", Value(), kCountFlags);
    vm.defer(Value(static_cast<Object*>(vm.newNative(deliverLoad))), "call", {target, Value(vm.toString(url))});
    return true;
}

Value finishLoad(Vm& vm, const Value& self, const Value& text, const char* parseMethod)
{
    if (text.isUndefined()) {
        Value no[] = {Value(false)};
        vm.callMethod(self, "onLoad", no);
        return Value();
    }
    Value source[] = {text};
    vm.callMethod(self, parseMethod, source);
    vm.setMember(self, "loaded", Value(true));
    Value yes[] = {Value(true)};
    vm.callMethod(self, "onLoad", yes);
    return Value();
}

Value loadNative(Vm& vm, const Value& self, std::span<const Value> args)
{
    return Value(startLoad(vm, self, arg(args, 0)));
}

Value sendAndLoadNative(Vm& vm, const Value&, std::span<const Value> args)
{
    return Value(startLoad(vm, arg(args, 1), arg(args, 0)));
}

// Nothing leaves the player; the movie carries on as if it had been sent.
Value sendNative(Vm&, const Value&, std::span<const Value> args)
{
    return Value(!args.empty());
}

Value bytesLoadedNative(Vm& vm, const Value& self, std::span<const Value>)
{
    return vm.getMember(self, "_bytesLoaded");
}

Value bytesTotalNative(Vm& vm, const Value& self, std::span<const Value>)
{
    return vm.getMember(self, "_bytesTotal");
}

}  // namespace player::avm1
