#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Avm1TestSupport.h"

using namespace avm1test;

namespace {

std::string repeat(const std::string& line, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

// o.addProperty("p", get, set) (the function defined last is the getter) where the setter writes o.p = "f" and the
// getter reads o.p back; then o.p = "b" and trace(o.p).
const char* kSelfReachingAccessor = R"(
Push "o", 0
InitObject
SetVariable
DefineFunction - v {
  Push "set"
  Trace
  Push "o"
  GetVariable
  Push "p", "f"
  SetMember
}
DefineFunction - {
  Push "get"
  Trace
  Push "o"
  GetVariable
  Push "p"
  GetMember
  Return
}
Push "p", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "o"
GetVariable
Push "p", "b"
SetMember
Push "o"
GetVariable
Push "p"
GetMember
Trace
)";

// o.p = "a"; o.watch("p", w) where w traces the new value, writes o.p = "c"
// and returns "d"; then o.p = "b" and trace(o.p).
const char* kSelfWritingWatcher = R"(
Push "o", 0
InitObject
SetVariable
Push "o"
GetVariable
Push "p", "a"
SetMember
DefineFunction - name old new {
  Push "w ", "new"
  GetVariable
  Add2
  Trace
  Push "o"
  GetVariable
  Push "p", "c"
  SetMember
  Push "d"
  Return
}
Push "p", 2, "o"
GetVariable
Push "watch"
CallMethod
Pop
Push "o"
GetVariable
Push "p", "b"
SetMember
Push "o"
GetVariable
Push "p"
GetMember
Trace
)";

}  // namespace

TEST(Recursion, AnAccessorThatReachesItsOwnPropertyUsesTheStoredValue)
{
    // Version 6 runs an accessor once and lets the nested access use the
    // value stored behind it (the last one written through the property);
    // version 7 lets each accessor nest 65 deep first.
    EXPECT_EQ(runScript(6, kSelfReachingAccessor), "set\nget\nb\n");
    EXPECT_EQ(runScript(7, kSelfReachingAccessor), repeat("set\n", 65) + repeat("get\n", 65) + "b\n");
}

TEST(Recursion, InVersion6TheSetterDoesNotReachTheGetterOfItsProperty)
{
    // The setter reads its own property: the stored value (nothing yet),
    // not the getter's.
    const char* src = R"(
Push "o", 0
InitObject
SetVariable
DefineFunction - v {
  Push "set:", "o"
  GetVariable
  Push "p"
  GetMember
  Add2
  Trace
}
DefineFunction - {
  Push "get"
  Trace
  Push "e"
  Return
}
Push "p", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "o"
GetVariable
Push "p", "b"
SetMember
Push "o"
GetVariable
Push "p"
GetMember
Trace
)";
    EXPECT_EQ(runScript(6, src), "set:\nget\ne\n");
    EXPECT_EQ(runScript(7, src), "get\nset:e\nget\ne\n");
}

TEST(Recursion, AWatcherThatWritesItsOwnPropertyStoresThatWriteUnwatched)
{
    // The nested write skips the watcher; the outer watcher's return value
    // is what the property keeps.
    EXPECT_EQ(runScript(6, kSelfWritingWatcher), "w b\nd\n");
    EXPECT_EQ(runScript(7, kSelfWritingWatcher), "w b\n" + repeat("w c\n", 64) + "d\n");
}

TEST(Scope, FunctionsFoundOnAWithObjectOrAPathRunAsItsMethods)
{
    // o = {n: "obj"}; o.f = function () { trace(this.n); }; n = "timeline";
    // with (o) f(); then f called by the path "o.f".
    const char* src = R"(
Push "n", "timeline"
SetVariable
Push "o", "n", "obj", 1
InitObject
SetVariable
Push "o"
GetVariable
Push "f"
DefineFunction - {
  Push "this"
  GetVariable
  Push "n"
  GetMember
  Trace
}
SetMember
Push "o"
GetVariable
With {
  Push 0, "f"
  CallFunction
  Pop
}
Push 0, "o.f"
CallFunction
Pop
)";
    for (int version : {5, 7}) EXPECT_EQ(runScript(version, src), "obj\nobj\n") << version;
}

TEST(Scope, AVarWithAPathIsAPathExceptInADefineFunction2Function)
{
    // On the timeline, `var /:a;` and `var _root.b = 1` reach _level0; in a
    // DefineFunction2 function both names stay the function's own locals.
    const char* src = R"(
Push "/:a"
DefineLocal2
Push "_root.b", 1
DefineLocal
DefineFunction2 f 2 0 {
  Push "/:c"
  DefineLocal2
  Push "_root.d", 2
  DefineLocal
  Push "_root.d"
  GetVariable
  Trace
}
Push 0, "f"
CallFunction
Pop
Push "a", 1, "_root"
GetVariable
Push "hasOwnProperty"
CallMethod
Trace
Push "_root.b"
GetVariable
Trace
Push "c", 1, "_root"
GetVariable
Push "hasOwnProperty"
CallMethod
Trace
Push "_root.d"
GetVariable
Trace
)";
    EXPECT_EQ(runScript(7, src), "undefined\ntrue\n1\nfalse\nundefined\n");
}

TEST(Scope, AWithObjectTakesWritesToItsOwnVariablesOnly)
{
    // o has "own" and inherits "inh": with (o) { own = 2; inh = 3; } changes
    // o.own, while inh goes to the timeline.
    const char* src = R"(
Push "o", "own", 1, 1
InitObject
SetVariable
Push "o"
GetVariable
Push "__proto__", "inh", 1, 1
InitObject
SetMember
Push "o"
GetVariable
With {
  Push "own", 2
  SetVariable
  Push "inh", 3
  SetVariable
}
Push "o"
GetVariable
Push "own"
GetMember
Trace
Push "o"
GetVariable
Push "inh"
GetMember
Trace
Push "inh"
GetVariable
Trace
)";
    for (int version : {6, 7}) EXPECT_EQ(runScript(version, src), "2\n1\n3\n") << version;
}

TEST(Versions, AnOldMoviesPlainCallRunsANewerFunctionOnTheCallersClip)
{
    // _level0 is a version 5 movie, clip c holds a version 6 one that
    // defines f. Called plainly from _level0, f acts on _level0 by version 5
    // rules; called as a method of an object, it keeps its own clip and rules.
    FakeHost host;
    host.start(5);
    host.root().swfVersion = 5;
    FakeHost::Clip& child = host.addChild(host.root(), "c");
    child.swfVersion = 6;
    host.vm().runActions(assemble(R"(
Push "_root"
GetVariable
Push "f"
DefineFunction - {
  Push "", 11
  GetProperty
  Push " ", undefined
  Add2
  Add2
  Trace
}
SetMember
)"),
                         child.object);
    host.vm().runActions(assemble(R"(
Push 0, "f"
CallFunction
Pop
Push "o", 0
InitObject
DefineLocal
Push "o"
GetVariable
Push "m", "f"
GetVariable
SetMember
Push 0, "o"
GetVariable
Push "m"
CallMethod
Pop
)"),
                         host.root().object);
    EXPECT_EQ(host.output(), "/ \n/c \n");
}

TEST(Versions, AFunctionKeepsTheRulesOfTheMovieThatDefinedIt)
{
    // _level0 is a version 7 movie, clip c holds a version 5 one. Each
    // defines a function that adds undefined to a text; wherever it runs,
    // version 5 makes undefined "" and version 7 "undefined".
    FakeHost host;
    host.start(7);
    host.root().swfVersion = 7;
    FakeHost::Clip& child = host.addChild(host.root(), "c");
    child.swfVersion = 5;
    const char* define = R"(
Push "_root"
GetVariable
Push "%s"
DefineFunction - {
  Push "%s:", undefined
  Add2
  Trace
}
SetMember
)";
    auto defineAs = [&](const char* name) {
        char buf[512];
        std::snprintf(buf, sizeof buf, define, name, name);
        return assemble(buf);
    };
    host.vm().runActions(defineAs("v5"), child.object);
    host.vm().runActions(defineAs("v7"), host.root().object);
    const char* calls = R"(
Push 0, "_root"
GetVariable
Push "v5"
CallMethod
Pop
Push 0, "_root"
GetVariable
Push "v7"
CallMethod
Pop
Push "own:", undefined
Add2
Trace
)";
    host.vm().runActions(assemble(calls), host.root().object);
    host.vm().runActions(assemble(calls), child.object);
    EXPECT_EQ(host.output(), "v5:\nv7:undefined\nown:undefined\nv5:\nv7:undefined\nown:\n");
}
