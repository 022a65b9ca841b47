#include <gtest/gtest.h>

#include <string>

#include "Avm1TestSupport.h"

using avm1test::runScript;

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
