#include <gtest/gtest.h>

#include <string>

#include "Avm1TestSupport.h"
#include "player/avm1/Vm.h"

using avm1test::assemble;
using avm1test::FakeHost;
using avm1test::runScript;

namespace {

// Run on a child movie: leaves its _global, a fresh object and array on _root.
const char* kExport = R"(
Push "_root"
GetVariable
Push "g", "_global"
GetVariable
SetMember
Push "_root"
GetVariable
Push "o", 0, "Object"
NewObject
SetMember
Push "_root"
GetVariable
Push "a", 0, "Array"
NewObject
SetMember
)";

// Run on the main movie: compares the child's built-ins with its own.
const char* kCompare = R"(
Push "g"
GetVariable
Push "_global"
GetVariable
StrictEquals
Trace
Push "o"
GetVariable
Push "Object"
GetVariable
InstanceOf
Trace
Push "a"
GetVariable
Push "Array"
GetVariable
InstanceOf
Trace
)";

}  // namespace

// Movies up to version 6 share one set of built-ins and later movies
// another: a loaded movie sees the main movie's classes only when both
// fall on the same side.
TEST(BuiltinSets, LoadedMoviesShareBuiltinsWithTheirOwnKindOnly)
{
    struct Case {
        int main;
        int child;
        const char* expected;
    };
    const Case cases[] = {
        {8, 6, "false\nfalse\nfalse\n"},
        {8, 7, "true\ntrue\ntrue\n"},
        {6, 8, "false\nfalse\nfalse\n"},
        {6, 6, "true\ntrue\ntrue\n"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.start(c.main);
        host.root().swfVersion = c.main;
        FakeHost::Clip& child = host.addChild(host.root(), "c");
        child.swfVersion = c.child;
        host.vm().runActions(assemble(kExport), child.object);
        host.vm().runActions(assemble(kCompare), host.root().object);
        EXPECT_EQ(host.output(), c.expected) << c.main << " loads " << c.child;
    }
}

// The player's events reach listeners registered with either set's Key.
TEST(BuiltinSets, BroadcastsReachListenersOfBothSets)
{
    FakeHost host;
    host.start(8);
    host.root().swfVersion = 8;
    FakeHost::Clip& child = host.addChild(host.root(), "c");
    child.swfVersion = 6;
    const char* listen = R"(
Push "l", 0, "Object"
NewObject
DefineLocal
Push "l"
GetVariable
Push "onKeyDown"
DefineFunction - {
  Push "%s"
  Trace
}
SetMember
Push "l"
GetVariable
Push 1, "Key"
GetVariable
Push "addListener"
CallMethod
Pop
)";
    char buf[1024];
    std::snprintf(buf, sizeof buf, listen, "v6 heard");
    host.vm().runActions(assemble(buf), child.object);
    std::snprintf(buf, sizeof buf, listen, "v8 heard");
    host.vm().runActions(assemble(buf), host.root().object);
    host.vm().broadcast("Key", "onKeyDown");
    EXPECT_EQ(host.output(), "v8 heard\nv6 heard\n");
}

// Version 5 functions have no prototype of their own: call, apply and the
// Object methods are out of their reach, and their __proto__ is undefined.
TEST(BuiltinSets, Version5FunctionsInheritNothing)
{
    const char* src = R"(
Push "f"
DefineFunction - {
}
SetVariable
Push "f"
GetVariable
Push "call"
GetMember
TypeOf
Trace
Push "f"
GetVariable
Push "__proto__"
GetMember
TypeOf
Trace
Push "f"
GetVariable
Push "prototype"
GetMember
TypeOf
Trace
)";
    EXPECT_EQ(runScript(5, src), "undefined\nundefined\nobject\n");
    EXPECT_EQ(runScript(6, src), "function\nobject\nobject\n");
}

// __proto__ is a hidden, undeletable property until ASSetPropFlags lifts
// that; watchers see it set, and names that ignore case find it.
TEST(BuiltinSets, ProtoTakesFlagsWatchersAndAnyCase)
{
    const char* src = R"(
Push "o", 0, "Object"
NewObject
DefineLocal
Push "o"
GetVariable
Push "__proto__"
Delete
Trace
Push 7, 0, "__proto__", "o"
GetVariable
Push 4, "ASSetPropFlags"
CallFunction
Pop
Push "o"
GetVariable
Push "__PROTO__"
GetMember
TypeOf
Trace
Push "o"
GetVariable
Push "__proto__"
Delete
Trace
Push "o"
GetVariable
Push "__proto__"
GetMember
TypeOf
Trace
Push "w", 0, "Object"
NewObject
DefineLocal
DefineFunction - {
  Push "watched"
  Trace
  Push null
  Return
}
Push "__proto__", 2, "w"
GetVariable
Push "watch"
CallMethod
Pop
Push "w"
GetVariable
Push "__proto__", 5
SetMember
Push "w"
GetVariable
Push "__proto__"
GetMember
Trace
)";
    EXPECT_EQ(runScript(6, src), "false\nobject\ntrue\nundefined\nwatched\nnull\n");
}
