#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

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
// A property read and written through native functions (set may be null:
// read-only), as addProperty would make it.
void defineAccessor(Vm& vm, Object* target, const char* name, NativeFn get, NativeFn set,
                    std::uint32_t flags = PropFlag::DontEnum);
// Gives target addListener/removeListener/broadcastMessage and _listeners.
void initializeBroadcaster(Vm& vm, Object* target);
// Starts loading url into target (an XML or LoadVars object): the text or
// the failure reaches target.onData at the next timer round.
bool startLoad(Vm& vm, const Value& target, const Value& url);
// The default onData of a loading object: text parsed with its parseMethod,
// `loaded` set and onLoad(true); undefined text (a failed load): onLoad(false).
Value finishLoad(Vm& vm, const Value& self, const Value& text, const char* parseMethod);
// Methods XML and LoadVars share.
Value loadNative(Vm& vm, const Value& self, std::span<const Value> args);
Value sendAndLoadNative(Vm& vm, const Value& self, std::span<const Value> args);
Value sendNative(Vm& vm, const Value& self, std::span<const Value> args);
Value bytesLoadedNative(Vm& vm, const Value& self, std::span<const Value> args);
Value bytesTotalNative(Vm& vm, const Value& self, std::span<const Value> args);
// True for a NetConnection whose connect() succeeded.
bool isOpenConnection(const Value& v);
// A method that does nothing and answers undefined.
Value nothingNative(Vm& vm, const Value& self, std::span<const Value> args);
// The native state T a constructor attached to self, or null.
template <class T>
T* nativeOf(const Value& self)
{
    Object* o = self.asObject();
    return o ? dynamic_cast<T*>(o->nativeState.get()) : nullptr;
}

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
// The pen methods (lineStyle, beginFill, lineTo...) on the MovieClip prototype.
void installDrawingMethods(Vm& vm, Object* movieClipProto);
void installBroadcaster(Vm& vm);
void installKey(Vm& vm);
void installMouse(Vm& vm);
void installStage(Vm& vm);
void installColor(Vm& vm);
void installSystem(Vm& vm);
void installSelection(Vm& vm);
void installSharedObject(Vm& vm);
void installXml(Vm& vm);
void installLoadVars(Vm& vm);
void installMovieClipLoader(Vm& vm);
void installTextFormat(Vm& vm);
void installSound(Vm& vm);
void installError(Vm& vm);
void installNetConnection(Vm& vm);
void installNetStream(Vm& vm);
void installXmlSocket(Vm& vm);
// The flash.* package classes.
void installPackages(Vm& vm);
// flash.external.ExternalInterface into its package, and the readers of its
// XML value form onto the class.
void installExternalInterface(Vm& vm, Object* package);
void installExternalInterfaceDecoders(Vm& vm, Object* ctor);
// PrintJob, for a machine without a printer.
void installPrintJob(Vm& vm);
// Constructors of player services this one does not offer, for their shape.
void installPlayerStubs(Vm& vm);
// ContextMenu and ContextMenuItem.
void installContextMenu(Vm& vm);
// LocalConnection between the movies of this player.
void installLocalConnection(Vm& vm);
// Camera and Microphone: devices that stay muted.
void installCamera(Vm& vm);
void installMicrophone(Vm& vm);
// flash.net.FileReference and FileReferenceList into their package.
void installFileReference(Vm& vm, Object* netPackage);
// TextSnapshot, and MovieClip.getTextSnapshot that makes one.
void installTextSnapshot(Vm& vm);
// ASnative: the built-in methods by their numbers; installed after the rest.
void installNativeTable(Vm& vm);

}  // namespace player::avm1
