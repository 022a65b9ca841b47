#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// There is no printer behind a screensaver: a job never starts, and the
// page and paper sizes it would report read 0.

Value answerZero(Vm&, const Value&, std::span<const Value>)
{
    return Value(0);
}

Value answerFalse(Vm&, const Value&, std::span<const Value>)
{
    return Value(false);
}

// The size properties appear on the prototype with the first job made, as
// read-only accessors every job then shares.
Value printJobConstruct(Vm& vm, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    Object* proto = o ? o->proto() : nullptr;
    if (!proto || proto->findOwn("orientation")) return self;
    for (const char* name : {"paperHeight", "paperWidth", "pageHeight", "pageWidth", "orientation"})
        defineAccessor(vm, proto, name, answerZero, nothingNative, 0);
    return self;
}

}  // namespace

void installPrintJob(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(printJobConstruct, nullptr, proto);
    defineProperties(vm, proto, {{"start", answerFalse}, {"addPage", answerFalse}, {"send", nothingNative}});
    vm.global()->put("PrintJob", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
