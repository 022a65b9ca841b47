#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Avm1TestSupport.h"
#include "player/avm1/Heap.h"
#include "player/avm1/Vm.h"

using avm1test::FakeHost;
using avm1test::runScript;
using player::avm1::Object;
using player::avm1::Value;
using player::avm1::Vm;

namespace {

// F is a script class; o = new F().
const char* kMakeInstance = R"(
DefineFunction F {
}
Push "o", 0, "F"
NewObject
SetVariable
)";

struct VersionCase {
    int version;
    const char* script;
    const char* expected;
};

}  // namespace

// Instances carry their class as `constructor`, and from version 6 also
// as `__constructor__`; every class function names Function as its own
// constructor.
TEST(ClassLinks, InstancesAndClassesNameTheirConstructors)
{
    const std::string links = std::string(kMakeInstance) + R"(
Push "o"
GetVariable
Push "__constructor__"
GetMember
TypeOf
Trace
Push "o"
GetVariable
Push "constructor"
GetMember
Push "F"
GetVariable
StrictEquals
Trace
Push "F"
GetVariable
Push "constructor"
GetMember
Push "Function"
GetVariable
StrictEquals
Trace
)";
    const std::string owned = std::string(kMakeInstance) + R"(
Push "constructor", 1, "o"
GetVariable
Push "hasOwnProperty"
CallMethod
Trace
Push "constructor", 1, "F"
GetVariable
Push "hasOwnProperty"
CallMethod
Trace
Push "constructor", 1, "Object"
GetVariable
Push "hasOwnProperty"
CallMethod
Trace
)";
    const VersionCase cases[] = {
        {5, links.c_str(), "undefined\ntrue\ntrue\n"},
        {6, links.c_str(), "function\ntrue\ntrue\n"},
        {7, owned.c_str(), "true\ntrue\ntrue\n"},
    };
    for (const VersionCase& c : cases) EXPECT_EQ(runScript(c.version, c.script), c.expected) << c.version;
}

TEST(ClassLinks, FunctionCannotBeInstantiatedByVersion5Movies)
{
    const char* src = R"(
Push 0, "Function"
NewObject
TypeOf
Trace
)";
    EXPECT_EQ(runScript(5, src), "undefined\n");
    EXPECT_EQ(runScript(6, src), "object\n");
}

// ASnative(2, 0) answers whether the innermost script function was called
// by `new`, even when reached through a native such as Function.call.
TEST(ClassLinks, CalledByNewSeesTheInnermostScriptFunction)
{
    const char* src = R"(
Push "isNew", 0, 2, 2, "ASnative"
CallFunction
SetVariable
DefineFunction G {
  Push 0, "isNew"
  CallFunction
  Trace
  Push null, 1, "isNew"
  GetVariable
  Push "call"
  CallMethod
  Trace
}
Push 0, "G"
CallFunction
Pop
Push 0, "G"
NewObject
Pop
)";
    EXPECT_EQ(runScript(8, src), "false\nfalse\ntrue\ntrue\n");
}

// A date is made in the instance `new` prepared; an object that merely
// inherits Date's methods has no time to read.
TEST(ClassLinks, DateReadersNeedADate)
{
    const char* src = R"(
Push 0, 123456, 1, "Date"
NewObject
Push "getTime"
CallMethod
Trace
Push "p", 0
InitObject
SetVariable
Push "p"
GetVariable
Push "__proto__", "Date"
GetVariable
Push "prototype"
GetMember
SetMember
Push 0, "p"
GetVariable
Push "getYear"
CallMethod
TypeOf
Trace
)";
    EXPECT_EQ(runScript(7, src), "123456\nundefined\n");
}

// for..in gives the names a prototype lends before the object's own ones,
// the furthest prototype first, each object's newest name first; a name the
// object shadows is listed once, where the object has it.
TEST(ClassLinks, ForInListsInheritedNamesFirst)
{
    FakeHost host;
    Vm& vm = host.start(7);
    Object* grand = vm.newObject();
    grand->put("g", Value(1));
    Object* parent = vm.heap().make<Object>(grand);
    parent->put("p1", Value(1));
    parent->put("shared", Value(2));
    parent->put("p2", Value(3));
    Object* o = vm.heap().make<Object>(parent);
    o->put("shared", Value(4));
    o->put("own", Value(5));
    EXPECT_EQ(vm.enumerate(o), (std::vector<std::string>{"g", "p2", "p1", "own", "shared"}));
}

// A script reading a member its object lacks gets what __resolve answers;
// a member that exists (even undefined) and the engine's own valueOf
// lookups never reach it.
TEST(ClassLinks, MissingMembersGoToResolve)
{
    const char* src = R"(
Push "o", 0, "Object"
NewObject
SetVariable
Push "o"
GetVariable
Push "__resolve"
DefineFunction - name {
  Push "got ", "name"
  GetVariable
  Add2
  Return
}
SetMember
Push "o"
GetVariable
Push "there", undefined
SetMember
Push "o"
GetVariable
Push "missing"
GetMember
Trace
Push "o"
GetVariable
Push "there"
GetMember
Trace
Push "o"
GetVariable
Push "__proto__", null
SetMember
Push "o"
GetVariable
Push 1
Add2
Trace
)";
    EXPECT_EQ(runScript(7, src), "got missing\nundefined\nNaN\n");
}

// C.prototype = new B, B.prototype = new A; only A and B define whoami, and
// B's calls super.whoami(). Version 6 finds super from the object's own
// prototype and steps one level up per super call, so B's method runs
// twice; later versions start above the prototype that held the method.
TEST(ClassLinks, SuperFollowsTheVersionsRule)
{
    const char* src = R"(
Push "A"
DefineFunction - {
}
SetVariable
Push "A"
GetVariable
Push "prototype"
GetMember
Push "whoami"
DefineFunction - {
  Push "A"
  Return
}
SetMember
Push "B"
DefineFunction - {
}
SetVariable
Push "B"
GetVariable
Push "prototype", 0, "A"
NewObject
SetMember
Push "B"
GetVariable
Push "prototype"
GetMember
Push "whoami"
DefineFunction - {
  Push 0, "super"
  GetVariable
  Push "whoami"
  CallMethod
  Push ".B"
  Add2
  Return
}
SetMember
Push "C"
DefineFunction - {
}
SetVariable
Push "C"
GetVariable
Push "prototype", 0, "B"
NewObject
SetMember
Push 0, "C"
NewObject
Push "whoami"
CallMethod
Trace
)";
    const VersionCase cases[] = {{6, src, "A.B.B\n"}, {7, src, "A.B\n"}, {8, src, "A.B\n"}};
    for (const VersionCase& c : cases) EXPECT_EQ(runScript(c.version, c.script), c.expected) << c.version;
}

// super() reaching a native class builds the object in place: a plain
// object whose prototype names Date as its base becomes a date.
TEST(ClassLinks, SuperMakesAPlainObjectADate)
{
    const char* src = R"(
Push "p", 0, "Object"
NewObject
SetVariable
Push "p"
GetVariable
Push "__constructor__", "Date"
GetVariable
SetMember
Push "p"
GetVariable
Push "init"
DefineFunction - {
  Push 1000, 1, "super"
  GetVariable
  Push undefined
  CallMethod
  Pop
}
SetMember
Push "o", 0, "Object"
NewObject
SetVariable
Push "o"
GetVariable
Push "__proto__", "p"
GetVariable
SetMember
Push 0, "o"
GetVariable
Push "init"
CallMethod
Pop
Push "o"
GetVariable
Push 1, "Date"
GetVariable
Push "prototype"
GetMember
Push "getTime"
GetMember
Push "call"
CallMethod
Trace
)";
    EXPECT_EQ(runScript(7, src), "1000\n");
}

// Object(primitive) wraps the value with its global class as it is now: a
// String.prototype replaced by a number leaves the wrapper no valueOf.
TEST(ClassLinks, ObjectWrapsWithTheCurrentClass)
{
    const char* src = R"(
Push "String"
GetVariable
Push "prototype", 8
SetMember
Push "s", "hello", 1, "Object"
NewObject
SetVariable
Push "s"
GetVariable
Push "__proto__"
GetMember
Trace
Push "s"
GetVariable
Push undefined
Equals2
Trace
)";
    EXPECT_EQ(runScript(6, src), "8\ntrue\n");
}
