// flash.net.FileReference and FileReferenceList. A saver runs with nobody
// at the screen to answer a file dialog, so no dialog opens: browse and
// download refuse at once and nothing is ever selected, sent or saved.
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

Value answerFalse(Vm&, const Value&, std::span<const Value>)
{
    return Value(false);
}

// Each reference and list tells its own listeners about its file.
Value construct(Vm& vm, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    if (o && vm.constructing()) initializeBroadcaster(vm, o);
    return Value();
}

}  // namespace

void installFileReference(Vm& vm, Object* netPackage)
{
    Object* refProto = vm.newObject();
    FunctionObject* ref = vm.newClass(construct, nullptr, refProto);
    defineProperties(vm, refProto,
        {
            {"browse", answerFalse},
            {"download", answerFalse},
            {"upload", answerFalse},
            {"cancel", nothingNative},
        });
    // The file's details stay unknown until one is chosen, which never happens.
    for (const char* name : {"creationDate", "creator", "modificationDate", "name", "postData", "size", "type"})
        defineAccessor(vm, refProto, name, nothingNative, nullptr);
    netPackage->put("FileReference", Value(static_cast<Object*>(ref)));

    Object* listProto = vm.newObject();
    FunctionObject* list = vm.newClass(construct, nullptr, listProto);
    defineProperties(vm, listProto, {{"browse", answerFalse}});
    netPackage->put("FileReferenceList", Value(static_cast<Object*>(list)));
}

}  // namespace player::avm1
