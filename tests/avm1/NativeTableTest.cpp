#include <gtest/gtest.h>

#include "Avm1TestSupport.h"

using avm1test::runScript;

// ASSetNative names numbered methods on an object: empty slots use up a
// number, a leading version number hides the name from older movies but
// not from for..in, and an existing name keeps its place and attributes.
TEST(NativeTable, SetNativeNamesNumberedMethodsSlotBySlot)
{
    const char* src = R"(
Push "o", 0
InitObject
SetVariable
Push "o"
GetVariable
Push "d", "kept"
SetMember
Push 0, "a,,7c,6d,8b", 200, "o"
GetVariable
Push 4, "ASSetNative"
CallFunction
Pop
Push -3, 1, "o"
GetVariable
Push "a"
CallMethod
Trace
Push "o"
GetVariable
Push "c"
GetMember
TypeOf
Trace
Push 0, 1, "o"
GetVariable
Push "d"
CallMethod
Trace
Push "o"
Enumerate
loop:
StoreRegister 0
Push null
Equals2
If done
Push r0
Trace
Jump loop
done:
)";
    // 200,0 is Math.abs, 200,2 max (hidden from 6), 200,3 sin; slot 1 is empty.
    EXPECT_EQ(runScript(6, src), "3\nundefined\n0\nb\nc\na\nd\n");
}

// Accessor slots take a getter and the setter after it, two numbers each;
// the start may be negative as long as the numbers reached are not.
TEST(NativeTable, SetNativeAccessorTakesTwoNumbersPerSlot)
{
    const char* src = R"(
Push "o", 0
InitObject
SetVariable
Push -1, ",x", 200, "o"
GetVariable
Push 4, "ASSetNativeAccessor"
CallFunction
Pop
Push "o"
GetVariable
Push "x"
GetMember
Trace
)";
    // x reads through 200,1 (Math.min of nothing).
    EXPECT_EQ(runScript(8, src), "Infinity\n");
}

TEST(NativeTable, EachRequestGivesAFunctionOfItsOwn)
{
    const char* src = R"(
Push 0, 200, 2, "ASnative"
CallFunction
Push 0, 200, 2, "ASnative"
CallFunction
StrictEquals
Trace
Push 0, 200, 2, "ASnative"
CallFunction
Push "prototype"
GetMember
TypeOf
Trace
Push "f", 2, 106, 2, "ASconstructor"
CallFunction
SetVariable
Push "valueOf,toString", 106, "f"
GetVariable
Push "prototype"
GetMember
Push 3, "ASSetNative"
CallFunction
Pop
Push 6, 1, "f"
NewObject
Push "toString"
GetMember
TypeOf
Trace
Push 0, 6, 1, "f"
NewObject
Push "toString"
CallMethod
Trace
Push 5, 1, 2, "ASconstructor"
CallFunction
TypeOf
Trace
)";
    EXPECT_EQ(runScript(6, src), "false\nundefined\nfunction\n6\nundefined\n");
}

// Bad arguments change nothing and a huge list is walked without copies.
TEST(NativeTable, SetNativeIgnoresMissingTargetsAndUnknownNumbers)
{
    // An action can push at most 64K of text.
    std::string names(60000, ',');
    names += "z";
    std::string src = R"(
Push "o", 0
InitObject
SetVariable
Push "a", 200
Push 2, "ASSetNative"
CallFunction
Pop
Push "a", 2200, "o"
GetVariable
Push 3, "ASSetNative"
CallFunction
Pop
Push ")" + names + R"(", 200, "o"
GetVariable
Push 3, "ASSetNative"
CallFunction
Pop
Push "o"
GetVariable
Push "a"
GetMember
TypeOf
Trace
Push "o"
GetVariable
Push "z"
GetMember
TypeOf
Trace
)";
    EXPECT_EQ(runScript(7, src), "undefined\nundefined\n");
}
