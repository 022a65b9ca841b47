#include "player/avm1/builtins/Builtins.h"

#include "player/avm1/Vm.h"

namespace player::avm1 {

Value nothingNative(Vm&, const Value&, std::span<const Value>)
{
    return Value();
}

void defineProperties(Vm& vm, Object* target, std::initializer_list<NativeProperty> table)
{
    for (const NativeProperty& p : table) {
        if (p.fn)
            target->put(p.name, Value(static_cast<Object*>(vm.newNative(p.fn))), p.flags);
        else
            target->put(p.name, p.constant, p.flags);
    }
}

void defineAccessor(Vm& vm, Object* target, const char* name, NativeFn get, NativeFn set, std::uint32_t flags)
{
    target->putAccessor(name, vm.newNative(get), set ? vm.newNative(set) : nullptr, flags);
}

void initializeBroadcaster(Vm& vm, Object* target)
{
    Value args[] = {Value(target)};
    vm.callMethod(vm.getMember(Value(vm.global()), "AsBroadcaster"), "initialize", args);
    // The player's own broadcasters (Key, Mouse, Stage...) only show their
    // listener methods to movies of version 6 on.
    for (const char* n : {"addListener", "removeListener", "broadcastMessage", "_listeners"})
        if (Property* p = target->findOwn(n)) p->flags |= PropFlag::Version6;
}

void Vm::installBuiltins()
{
    // The two root prototypes refer to each other, so they come first.
    protos.object = heap_.make<Object>(nullptr);
    protos.function = heap_.make<Object>(protos.object);
    // The global object is bare: no prototype, so no valueOf or toString.
    global_ = heap_.make<Object>(nullptr);
    installObject(*this);
    installFunction(*this);
    installArray(*this);
    installString(*this);
    installNumber(*this);
    installBoolean(*this);
    installMath(*this);
    installDate(*this);
    installGlobals(*this);
    installMovieClip(*this);
    installBroadcaster(*this);
    installKey(*this);
    installMouse(*this);
    installStage(*this);
    installColor(*this);
    installSystem(*this);
    installSelection(*this);
    installSharedObject(*this);
    installXml(*this);
    installLoadVars(*this);
    installMovieClipLoader(*this);
    installTextFormat(*this);
    installSound(*this);
    installError(*this);
    installNetConnection(*this);
    installNetStream(*this);
    installXmlSocket(*this);
    installPackages(*this);
    installTextSnapshot(*this);
    installPrintJob(*this);
    installContextMenu(*this);
    installLocalConnection(*this);
    installCamera(*this);
    installMicrophone(*this);
    installPlayerStubs(*this);
    installNativeTable(*this);
}

}  // namespace player::avm1
