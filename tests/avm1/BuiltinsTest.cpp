/*
 * Exercises the player's built-in classes and global functions on a version 8 VM inside a
 * FakeHost. Fixture tests call methods directly through the VM, while script tests assemble action
 * text with assemble or runScript and compare the trace output line by line. Some tests move the
 * host's clock and date by hand and then ask the VM to run its timers, so intervals fire only when
 * a test says so. The sort routine, the array index parser and the single-byte text converter are
 * also tested on their own, with no VM.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "Avm1TestSupport.h"
#include "player/avm1/builtins/ArraySort.h"
#include "player/avm1/Utf8.h"
#include "player/avm1/builtins/Builtins.h"

using namespace avm1test;
using namespace player::avm1;

namespace {

// Each test gets a fresh host started at version 8. vm points into that host and stays valid for
// the whole test.
class Builtins : public ::testing::Test {
protected:
    void SetUp() override { vm = &host.start(8); }

    Value global(const char* name) { return vm->getMember(Value(vm->global()), name); }
    Value method(const Value& self, const char* name, std::initializer_list<Value> args = {})
    {
        // The initializer list is copied into a vector because callMethod takes its arguments as a
        // vector.
        std::vector<Value> list(args);
        return vm->callMethod(self, name, list);
    }
    Value array(std::initializer_list<Value> items)
    {
        std::vector<Value> list(items);
        // newArray answers an array type, and the cast turns it into the Object* that Value is
        // built from.
        return Value(static_cast<Object*>(vm->newArray(list)));
    }
    std::string str(const Value& v) { return vm->toString(v); }

    FakeHost host;
    Vm* vm = nullptr;
};

}  // namespace

TEST_F(Builtins, ArraySortFlagsAndSortOn)
{
    Value a = array({Value("b"), Value("C"), Value("a"), Value(10), Value(9)});
    // The default sort compares strings by character code: "10" before "9" because '1' < '9', and
    // uppercase "C" before lowercase "a".
    method(a, "sort");
    EXPECT_EQ(str(a), "10,9,C,a,b");
    // Ignoring case, the descending order puts letters first, then "9" above "10" because they
    // still compare as strings.
    method(a, "sort", {Value(1 | 2)});  // case-insensitive, descending
    EXPECT_EQ(str(a), "C,b,a,9,10");

    Value n = array({Value(10), Value(9), Value(100)});
    method(n, "sort", {Value(16)});
    EXPECT_EQ(str(n), "9,10,100");
    // Numeric, descending and indexed flags together give positions, not values: 100 sits at index
    // 2, 10 at 1 and 9 at 0.
    Value indexed = method(n, "sort", {Value(16 | 2 | 8)});
    EXPECT_EQ(str(indexed), "2,1,0");
    EXPECT_EQ(str(n), "9,10,100");  // RETURNINDEXEDARRAY leaves the array alone
    Value dup = array({Value(1), Value(1)});
    // Flag 4, unique, is refused when two elements compare equal, and the answer converts to the
    // string "0".
    EXPECT_EQ(str(method(dup, "sort", {Value(4)})), "0");

    auto record = [&](const char* name, double age) {
        Object* o = vm->newObject();
        o->put("name", Value(name));
        o->put("age", Value(age));
        return Value(o);
    };
    Value people = array({record("bob", 30), record("al", 25), record("cy", 30)});
    // Age is sorted numeric and descending and name ascending. The two 30s tie on age and fall
    // back to name, giving bob before cy, with al at 25 last.
    method(people, "sortOn", {array({Value("age"), Value("name")}), array({Value(16 | 2), Value(0)})});
    std::string order;
    for (int i = 0; i < 3; ++i) order += str(vm->getMember(vm->getMember(people, std::to_string(i)), "name")) + " ";
    EXPECT_EQ(order, "bob cy al ");
}

TEST_F(Builtins, ArrayEditingMethods)
{
    Value a = array({Value(1), Value(2), Value(3), Value(4), Value(5)});
    // splice removes 2 and 3, answers them as an array, and puts "x" in their place.
    EXPECT_EQ(str(method(a, "splice", {Value(1), Value(2), Value("x")})), "2,3");
    EXPECT_EQ(str(a), "1,x,4,5");
    EXPECT_EQ(str(method(a, "slice", {Value(-2)})), "4,5");
    // push answers the new length. 1,x,4,5 plus 6 makes 5 elements.
    EXPECT_EQ(vm->toNumber(method(a, "push", {Value(6)})), 5);
    EXPECT_EQ(str(method(a, "shift")), "1");
    method(a, "unshift", {Value(0)});
    method(a, "reverse");
    // shift removes the 1, unshift puts 0 in front, and reverse gives 6,5,4,x,0.
    EXPECT_EQ(str(method(a, "join", {Value("-")})), "6-5-4-x-0");
    EXPECT_EQ(str(method(a, "concat", {array({Value(7)}), Value(8)})), "6,5,4,x,0,7,8");
    Value sparse = vm->construct(global("Array"), std::vector<Value>{Value(3)});
    EXPECT_EQ(str(sparse), "undefined,undefined,undefined");  // holes print as undefined from version 7
}

TEST_F(Builtins, StringMethods)
{
    Value s("Hello, World");
    // "Hello, World" has 12 units, so -5 starts at index 7 and 3 units give "Wor".
    EXPECT_EQ(str(method(s, "substr", {Value(-5), Value(3)})), "Wor");
    // substring swaps its arguments when the first is larger, so (5,0) reads 0 to 5.
    EXPECT_EQ(str(method(s, "substring", {Value(5), Value(0)})), "Hello");
    EXPECT_EQ(str(method(s, "slice", {Value(-5), Value(-1)})), "Worl");
    // The search starts at index 5, skips the "o" at 4 and finds the one in "World" at 8.
    EXPECT_EQ(vm->toNumber(method(s, "indexOf", {Value("o"), Value(5)})), 8);
    EXPECT_EQ(vm->toNumber(method(s, "lastIndexOf", {Value("o")})), 8);
    EXPECT_EQ(str(method(s, "split", {Value(", ")})), "Hello,World");
    // An empty separator splits into single characters, and the limit of 3 stops after three
    // pieces.
    EXPECT_EQ(str(method(s, "split", {Value(""), Value(3)})), "H,e,l");
    EXPECT_EQ(str(method(s, "toUpperCase")), "HELLO, WORLD");
    EXPECT_EQ(vm->toNumber(method(s, "charCodeAt", {Value(1)})), 101);
    EXPECT_EQ(str(method(global("String"), "fromCharCode", {Value(104), Value(105)})), "hi");
    // The two-byte UTF-8 é counts as one character, so "héllo" has length 5.
    EXPECT_EQ(vm->toNumber(vm->getMember(Value("h\xc3\xa9llo"), "length")), 5);
    Value wrapped = vm->construct(global("String"), std::vector<Value>{Value("abc")});
    EXPECT_EQ(vm->typeOf(wrapped), "object");
    EXPECT_EQ(str(method(wrapped, "charAt", {Value(2)})), "c");
}

TEST_F(Builtins, NumberMathAndGlobals)
{
    // The radix argument picks the base, so 255 in base 16 is "ff". A negative number keeps its
    // sign in front of the digits.
    EXPECT_EQ(str(method(Value(255), "toString", {Value(16)})), "ff");
    EXPECT_EQ(str(method(Value(-255), "toString", {Value(2)})), "-11111111");
    EXPECT_EQ(str(vm->getMember(global("Number"), "MAX_VALUE")), "1.79769313486231e+308");
    Value math = global("Math");
    // -2.5 rounds toward positive infinity and gives -2.
    EXPECT_EQ(vm->toNumber(method(math, "round", {Value(-2.5)})), -2);
    EXPECT_EQ(vm->toNumber(method(math, "max", {Value(3), Value(7)})), 7);
    // With only one argument, max answers NaN.
    EXPECT_TRUE(std::isnan(vm->toNumber(method(math, "max", {Value(3)}))));
    EXPECT_EQ(vm->toNumber(method(math, "pow", {Value(2), Value(10)})), 1024);
    // Space and slash are escaped, and é is escaped as its two UTF-8 bytes.
    EXPECT_EQ(str(vm->call(global("escape"), Value(), std::vector<Value>{Value("a b/\xc3\xa9")})), "a%20b%2F%C3%A9");
    EXPECT_EQ(str(vm->call(global("unescape"), Value(), std::vector<Value>{Value("a%20b%2f")})), "a b/");
    // parseInt reads the 0x prefix as hexadecimal: 1A is 26.
    EXPECT_EQ(vm->toNumber(vm->call(global("parseInt"), Value(), std::vector<Value>{Value("0x1A")})), 26);
    EXPECT_TRUE(vm->toBoolean(vm->call(global("isNaN"), Value(), std::vector<Value>{Value("x")})));
    EXPECT_FALSE(vm->toBoolean(vm->call(global("isFinite"), Value(), std::vector<Value>{Value(1.0 / 0.0)})));
}

TEST_F(Builtins, FunctionCallAndApplySetThis)
{
    // show joins this.id, a and b with Add2. Since id is a string, the numbers are appended as
    // text.
    auto code = assemble(R"(
DefineFunction show a b {
  Push "this"
  GetVariable
  Push "id"
  GetMember
  Push "a"
  GetVariable
  Add2
  Push "b"
  GetVariable
  Add2
  Return
}
)");
    vm->runActions(code, host.root().object);
    // DefineFunction with a name stores the function on the clip the actions ran on.
    Value show = vm->getMember(Value(static_cast<Object*>(host.root().object)), "show");
    Object* self = vm->newObject();
    self->put("id", Value("O"));
    // call takes this first and then the arguments one by one; apply takes them as one array.
    EXPECT_EQ(str(method(show, "call", {Value(self), Value(1), Value(2)})), "O12");
    EXPECT_EQ(str(method(show, "apply", {Value(self), array({Value("x"), Value("y")})})), "Oxy");
}

TEST_F(Builtins, DateUsesTheHostClockAndOffset)
{
    host.date = 981173106000.0;  // 2001-02-03T04:05:06Z
    // The offset is in minutes: 345 is 5 hours 45 minutes east of UTC.
    host.utcOffset = 345;        // +05:45
    Value d = vm->construct(global("Date"), {});
    // UTC 04:05:06 plus 5:45 is local 09:50:06.
    EXPECT_EQ(str(d), "Sat Feb 3 09:50:06 GMT+0545 2001");
    EXPECT_EQ(vm->toNumber(method(d, "getHours")), 9);
    EXPECT_EQ(vm->toNumber(method(d, "getUTCHours")), 4);
    // getTimezoneOffset answers the offset with its sign reversed.
    EXPECT_EQ(vm->toNumber(method(d, "getTimezoneOffset")), -345);
    method(d, "setMonth", {Value(13)});  // rolls into the next year
    // Month 13 counts from January 2001, so it lands on month 1 of 2002.
    EXPECT_EQ(vm->toNumber(method(d, "getFullYear")), 2002);
    EXPECT_EQ(vm->toNumber(method(d, "getMonth")), 1);
    Value utc = method(global("Date"), "UTC", {Value(2000), Value(0), Value(1)});
    EXPECT_EQ(vm->toNumber(utc), 946684800000.0);
    // Years 0 to 99 are read as 1900 plus the year, so 99 becomes 1999. The 31st of December 1999
    // is day 5 of the week.
    Value built = vm->construct(global("Date"), std::vector<Value>{Value(99), Value(11), Value(31)});
    EXPECT_EQ(vm->toNumber(method(built, "getFullYear")), 1999);
    EXPECT_EQ(vm->toNumber(method(built, "getDay")), 5);
}

TEST_F(Builtins, IntervalsRunOnTheVirtualClock)
{
    auto code = assemble(R"(
Push "n", 0
SetVariable
DefineFunction tick {
  Push "n", "n"
  GetVariable
  Increment
  SetVariable
  Push "n"
  GetVariable
  Trace
}
Push "id", 100, "tick"
GetVariable
Push 2, "setInterval"
CallFunction
SetVariable
)");
    vm->runActions(code, host.root().object);
    // The interval was set at time 0 with a 100 period, so at 50 it is not yet due.
    host.timer = 50;
    vm->runTimers();
    EXPECT_EQ(host.output(), "");
    host.timer = 100;
    vm->runTimers();
    host.timer = 200;
    vm->runTimers();
    EXPECT_EQ(host.output(), "1\n2\n");
    // clearInterval takes the id saved in the script's own variable. Once cleared, even a far
    // later check runs nothing.
    vm->runActions(assemble("Push \"id\"\nGetVariable\nPush 1, \"clearInterval\"\nCallFunction"), host.root().object);
    host.timer = 1000;
    vm->runTimers();
    EXPECT_EQ(host.output(), "1\n2\n");
}

TEST_F(Builtins, AnIntervalCatchesUpWithinOneCheck)
{
    // Due at 30, 60 and 90: a check at 95 runs it three times, each call
    // followed by the host's turn.
    auto code = assemble(R"(
DefineFunction tick {
  Push "tick"
  Trace
}
Push 30, "tick"
GetVariable
Push 2, "setInterval"
CallFunction
Pop
)");
    vm->runActions(code, host.root().object);
    host.timer = 95;
    int turns = 0;
    // The callback counts the host's turns, one after each run of the interval.
    vm->runTimers([&] { ++turns; });
    EXPECT_EQ(host.output(), "tick\ntick\ntick\n");
    EXPECT_EQ(turns, 3);
    host.timer = 110;
    vm->runTimers();
    EXPECT_EQ(host.output(), "tick\ntick\ntick\n");  // next due at 125
}

TEST_F(Builtins, BroadcasterTellsEveryListener)
{
    Object* source = vm->newObject();
    method(global("AsBroadcaster"), "initialize", {Value(source)});
    auto code = assemble(R"(
Push "listener", 0, "Object"
NewObject
SetVariable
Push "listener"
GetVariable
Push "onPing"
DefineFunction - arg {
  Push "ping "
  Push "arg"
  GetVariable
  Add2
  Trace
}
SetMember
)");
    vm->runActions(code, host.root().object);
    Value listener = vm->getMember(Value(static_cast<Object*>(host.root().object)), "listener");
    method(Value(source), "addListener", {listener});
    // Adding the same listener a second time leaves a single entry, so the broadcast below prints
    // once.
    method(Value(source), "addListener", {listener});  // added once only
    method(Value(source), "broadcastMessage", {Value("onPing"), Value(1)});
    method(Value(source), "removeListener", {listener});
    // After removeListener, the second broadcast reaches nobody, and "ping 2" never appears.
    method(Value(source), "broadcastMessage", {Value("onPing"), Value(2)});
    EXPECT_EQ(host.output(), "ping 1\n");
}

TEST_F(Builtins, SpliceWithUndefinedOrNegativeCountChangesNothing)
{
    Value a = array({Value(1), Value(2), Value(3)});
    // Undefined start, undefined count and a negative count each answer undefined and leave the
    // array alone.
    EXPECT_TRUE(method(a, "splice", {Value()}).isUndefined());
    EXPECT_TRUE(method(a, "splice", {Value(1), Value()}).isUndefined());
    EXPECT_TRUE(method(a, "splice", {Value(1), Value(-1)}).isUndefined());
    EXPECT_EQ(str(a), "1,2,3");
    // A count of 0 still inserts and answers an empty array.
    EXPECT_EQ(str(method(a, "splice", {Value(1), Value(0), Value("x")})), "");
    EXPECT_EQ(str(a), "1,x,2,3");
}

TEST_F(Builtins, HasOwnPropertyOfTheProtoLinkAndEmptyNames)
{
    Object* o = vm->newObject();
    o->put("", Value(1));
    // __proto__ counts as an own property of every object.
    EXPECT_TRUE(vm->toBoolean(method(Value(o), "hasOwnProperty", {Value("__proto__")})));
    // A property stored under the empty name is still reported as not owned.
    EXPECT_FALSE(vm->toBoolean(method(Value(o), "hasOwnProperty", {Value("")})));
}

// Behaviour the recorded movies showed, as small scripts and their output.
TEST(BuiltinScripts, MatchTheRecordedPlayer)
{
    // An object whose valueOf traces its name and answers a number.
    auto operand = [](const char* var, const char* name, int value) {
        // Builds a script that stores an empty object in var and gives it a valueOf that traces
        // name and answers value. Converting the object therefore leaves a mark in the output.
        return std::string("Push \"") + var + "\", 0\nInitObject\nSetVariable\nPush \"" + var +
               "\"\nGetVariable\nPush \"valueOf\"\nDefineFunction - {\nPush \"" + name + "\"\nTrace\nPush " +
               std::to_string(value) + "\nReturn\n}\nSetMember\n";
    };
    // o1, o2 and o3 trace A, B and C and convert to 2, 3 and 4.
    const std::string operands = operand("o1", "A", 2) + operand("o2", "B", 3) + operand("o3", "C", 4);
    struct Case {
        const char* what;
        std::string source;
        const char* expected;
    } cases[] = {
        {"{__proto__: a} links the chain",
         "Push \"a\", 0\nInitObject\nSetVariable\nPush \"b\", \"__proto__\", \"a\"\nGetVariable\nPush 1\nInitObject\n"
         "SetVariable\nPush \"b\"\nGetVariable\nPush 1, \"a\"\nGetVariable\nPush \"isPrototypeOf\"\nCallMethod\nTrace\n",
         "true\n"},
        {"with() on a string sees its length", "Push \"STRING\"\nWith {\nPush \"length\"\nGetVariable\nTrace\n}\n", "6\n"},
        {"Math converts the first two arguments in order",
         operands + "Push \"o3\"\nGetVariable\nPush \"o2\"\nGetVariable\nPush \"o1\"\nGetVariable\nPush 3, \"Math\"\n"
                    "GetVariable\nPush \"abs\"\nCallMethod\nTrace\n",
         "A\nB\n2\n"},
        {"pow evaluates left to right",
         operands + "Push \"o2\"\nGetVariable\nPush \"o1\"\nGetVariable\nPush 2, \"Math\"\nGetVariable\nPush \"pow\"\n"
                    "CallMethod\nTrace\n",
         "A\nB\n8\n"},
        {"pow with a missing exponent, even of 1", "Push 1, 1, \"Math\"\nGetVariable\nPush \"pow\"\nCallMethod\nTrace\n", "NaN\n"},
        {"pow drops extended bits toward zero",
         "Push 0.5, 2, 2, \"Math\"\nGetVariable\nPush \"pow\"\nCallMethod\nTrace\nPush -0.5, 2, 2, \"Math\"\nGetVariable\n"
         "Push \"pow\"\nCallMethod\nTrace\nPush 10, 2, 2, \"Math\"\nGetVariable\nPush \"pow\"\nCallMethod\nTrace\n",
         "1.41421356237309\n0.707106781186547\n1024\n"},
        {"Function() is a bare object", "Push 0, \"Function\"\nCallFunction\nTrace\n", "[type Object]\n"},
        {"Function(x) is x", "Push 5, 1, \"Function\"\nCallFunction\nTrace\n", "5\n"},
        {"new AsBroadcaster() is an object",
         "Push 0, \"AsBroadcaster\"\nNewObject\nTrace\n", "[object Object]\n"},
    };
    // Each case runs on a fresh version 8 host, so cases cannot see each other's variables.
    for (const Case& c : cases) EXPECT_EQ(runScript(8, c.source), c.expected) << c.what;
}

TEST_F(Builtins, BroadcasterListenersCompareLooselyAndEmptyMessagesCallThemselves)
{
    Object* b = vm->newObject();
    std::vector<Value> target{Value(b)};
    vm->callMethod(vm->getMember(Value(vm->global()), "AsBroadcaster"), "initialize", target);
    Value caster(b);
    method(caster, "addListener", {Value()});
    // null and undefined compare loosely equal, so null takes the slot of undefined. false is kept
    // as a separate entry.
    method(caster, "addListener", {Value::null()});  // null == undefined: replaces it
    method(caster, "addListener", {Value(false)});
    EXPECT_EQ(str(vm->getMember(caster, "_listeners")), "null,false");
    // Removal compares loosely in the same way, so undefined removes the stored null and answers
    // true.
    EXPECT_TRUE(vm->toBoolean(method(caster, "removeListener", {Value()})));
    EXPECT_EQ(str(vm->getMember(caster, "_listeners")), "false");

    auto code = assemble("DefineFunction heard {\nPush \"called\"\nTrace\n}\n");
    vm->runActions(code, host.root().object);
    Value heard = vm->getMember(Value(static_cast<Object*>(host.root().object)), "heard");
    method(caster, "removeListener", {Value(false)});
    method(caster, "addListener", {heard});
    // With an empty message name, broadcasting to a function listener runs the function itself, as
    // the single "called" shows.
    method(caster, "broadcastMessage", {Value("")});
    EXPECT_EQ(host.output(), "called\n");
}

TEST_F(Builtins, OnlyAStringFromToStringCountsAsTheObjectsText)
{
    // Stores a function whose body ends with the given push and a Return as an object's toString,
    // then converts that object to text.
    auto withToString = [&](const char* body) {
        auto code = assemble(std::string("DefineFunction ts {\n") + body + "\nReturn\n}\n");
        vm->runActions(code, host.root().object);
        Object* o = vm->newObject();
        o->put("toString", vm->getMember(Value(static_cast<Object*>(host.root().object)), "ts"));
        return str(Value(o));
    };
    EXPECT_EQ(withToString("Push \"text\""), "text");
    // An answer that is not a string, whether a number or null, falls back to "[type Object]".
    EXPECT_EQ(withToString("Push 4"), "[type Object]");
    EXPECT_EQ(withToString("Push null"), "[type Object]");
}

TEST(BuiltinClasses, ErrorKeepsItsMessage)
{
    const char* src = R"(
Push "e", 0, "Error"
NewObject
SetVariable
Push "e"
GetVariable
Trace
Push "e", "oops", 1, "Error"
NewObject
SetVariable
Push "e"
GetVariable
Trace
Push "e"
GetVariable
Push "name"
GetMember
Trace
Push "e"
GetVariable
Push "Error"
GetVariable
InstanceOf
Trace
)";
    // Error with no message prints "Error", and its name is "Error" as well.
    EXPECT_EQ(runScript(7, src), "Error\noops\nError\ntrue\n");

    // Called without new it makes nothing; toString answers the message as stored.
    const char* plain = R"(
Push "oops", 1, "Error"
CallFunction
TypeOf
Trace
Push "m", 0
InitObject
SetVariable
Push "m"
GetVariable
Push 1, "Error"
NewObject
Push 0
StackSwap
Push "toString"
CallMethod
Push "m"
GetVariable
StrictEquals
Trace
)";
    // Without new, Error answers undefined. In the second script, the 0 pushed and swapped under
    // the new Error becomes the argument count of the toString call, which answers the very object
    // m was given as message.
    EXPECT_EQ(runScript(7, plain), "undefined\ntrue\n");
}

TEST(BuiltinClasses, ColorResolvesAnObjectTargetThroughToStringOnEachUse)
{
    const char* src = R"(
Push "o", 0
InitObject
SetVariable
Push "o"
GetVariable
Push "toString"
DefineFunction - {
Push "named"
Trace
Push "_level0"
Return
}
SetMember
Push "c", "o"
GetVariable
Push 1, "Color"
NewObject
SetVariable
Push 1056816, 1, "c"
GetVariable
Push "setRGB"
CallMethod
Pop
Push 0, "c"
GetVariable
Push "getRGB"
CallMethod
Trace
)";
    // The target object is turned into a path on each use: once for setRGB and again for getRGB,
    // hence two "named" lines.
    EXPECT_EQ(runScript(6, src), "named\nnamed\n1056816\n");
}

TEST(BuiltinClasses, PlayerBroadcastersListenFromVersion6)
{
    const char* src = R"(
Push "Key"
GetVariable
Push "addListener"
GetMember
TypeOf
Trace
Push "Stage"
GetVariable
Push "removeListener"
GetMember
TypeOf
Trace
Push "Accessibility"
GetVariable
Push "isActive"
GetMember
TypeOf
Trace
)";
    // Key, Stage and Accessibility exist at version 5, but their listener and isActive members do
    // not.
    EXPECT_EQ(runScript(5, src), "undefined\nundefined\nundefined\n");
    EXPECT_EQ(runScript(6, src), "function\nfunction\nfunction\n");
}

TEST(BuiltinClasses, StageDisplayStateTakesEitherNameInAnyCase)
{
    auto set = [](const char* state) {
        return std::string("Push \"Stage\"\nGetVariable\nPush \"displayState\", \"") + state +
               "\"\nSetMember\nPush \"Stage\"\nGetVariable\nPush \"displayState\"\nGetMember\nTrace\n";
    };
    // Version 5 is enough. The name matches in any case, a name that is neither state is ignored
    // and keeps fullScreen, and the stored spelling is the class's own.
    EXPECT_EQ(runScript(5, set("FULLSCREEN") + set("bogus") + set("Normal")), "fullScreen\nfullScreen\nnormal\n");
}

TEST(BuiltinClasses, ServiceClassesExistFromTheirVersion)
{
    const char* src = "Push \"NetConnection\"\nGetVariable\nTypeOf\nTrace\nPush \"Camera\"\nGetVariable\nPush \"prototype\"\nGetMember\nTypeOf\nTrace";
    // NetConnection is missing at version 5, but Camera's prototype is an object at both versions.
    EXPECT_EQ(runScript(5, src), "undefined\nobject\n");
    EXPECT_EQ(runScript(6, src), "function\nobject\n");
}

TEST(BuiltinClasses, StringsCountSixteenBitUnits)
{
    // "a" + U+1F60B (two units) + "b".
    const std::string s = "Push \"s\", \"a\xF0\x9F\x98\x8B" "b\"\nSetVariable\n";
    // Prepends the assignment of s and appends a Trace of whatever the call leaves on the stack.
    auto method = [&](const std::string& call) { return s + call + "Trace\n"; };
    struct Case {
        std::string src;
        const char* expected;
    } cases[] = {
        {method("Push 1, 1, \"s\"\nGetVariable\nPush \"charCodeAt\"\nCallMethod\n"), "55357\n"},
        {method("Push 2, 1, \"s\"\nGetVariable\nPush \"charCodeAt\"\nCallMethod\n"), "56843\n"},
        // Half a character prints as the replacement character.
        {method("Push 1, 1, \"s\"\nGetVariable\nPush \"charAt\"\nCallMethod\n"), "\xEF\xBF\xBD\n"},
        {method("Push 2, 1, 2, \"s\"\nGetVariable\nPush \"substr\"\nCallMethod\nTrace\nPush \"s\"\nGetVariable\nPush 2, 1\nStringExtract\nCharToAscii\n"),
         "\xF0\x9F\x98\x8B\n65533\n"},
        // Positions are 32-bit integers.
        {method("Push 4294967297, 1, \"s\"\nGetVariable\nPush \"charAt\"\nCallMethod\n"), "\xEF\xBF\xBD\n"},
        {method("Push 100, \"\", 2, \"s\"\nGetVariable\nPush \"indexOf\"\nCallMethod\n"), "-1\n"},
        {method("Push 0, \"s\"\nGetVariable\nPush \"indexOf\"\nCallMethod\n"), "undefined\n"},
        {method("Push 0\nAsciiToChar\nStringLength\n"), "0\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(runScript(8, c.src), c.expected) << c.src;
}

TEST(BuiltinClasses, NetStreamsOverAnOpenConnectionGiveTheirClassStatusProperties)
{
    const char* hasFps = "Push \"currentFps\", 1, \"NetStream\"\nGetVariable\nPush \"prototype\"\nGetMember\n"
                         "Push \"hasOwnProperty\"\nCallMethod\nTrace\n";
    const std::string src = std::string(R"(
Push "nc", 0, "NetConnection"
NewObject
SetVariable
Push "nc"
GetVariable
Push 1, "NetStream"
NewObject
Pop
)") + hasFps + R"(
Push null, 1, "nc"
GetVariable
Push "connect"
CallMethod
Trace
Push "nc"
GetVariable
Push 1, "NetStream"
NewObject
Pop
)" + hasFps;
    // currentFps appears on NetStream.prototype only when a stream is made over a connection that
    // connect has opened. connect(null) answers true.
    EXPECT_EQ(runScript(6, src), "false\ntrue\ntrue\n");
}

TEST(BuiltinClasses, XmlSocketsNeverConnectAndParseWhatTheyReceive)
{
    const char* src = R"(
Push "s", 0, "XMLSocket"
NewObject
SetVariable
Push 80, "host", 2, "s"
GetVariable
Push "connect"
CallMethod
Trace
Push "s"
GetVariable
Push "onXML"
DefineFunction - doc {
Push "doc"
GetVariable
Push "firstChild"
GetMember
Push "nodeName"
GetMember
Trace
}
SetMember
Push "<greeting/>", 1, "s"
GetVariable
Push "onData"
CallMethod
Pop
)";
    // connect answers false. Calling onData by hand parses the text and hands the document to
    // onXML.
    EXPECT_EQ(runScript(6, src), "false\ngreeting\n");
}

TEST(BuiltinClasses, AsNativeHandsOutMethodsByNumberEvenWhereTheVersionHidesThem)
{
    const char* src = R"(
Push "o", "k", 1, 1
InitObject
SetVariable
Push "o"
GetVariable
Push "has", 5, 101, 2, "ASnative"
CallFunction
SetMember
Push "k", 1, "o"
GetVariable
Push "has"
CallMethod
Trace
Push 0.5, 2, 2, 17, 200, 2, "ASnative"
CallFunction
Push undefined
CallMethod
Trace
Push 7, 999, 2, "ASnative"
CallFunction
TypeOf
Trace
)";
    // The number pairs reach methods whatever the version, and a pair with no method gives
    // undefined.
    EXPECT_EQ(runScript(5, src), "true\n1.41421356237309\nundefined\n");
}

TEST(BuiltinClasses, BroadcastersWorkThroughTheScriptsOwnListAndMethods)
{
    const char* src = R"(
Push "o", 0
InitObject
SetVariable
Push "o"
GetVariable
Push 1, "AsBroadcaster"
GetVariable
Push "initialize"
CallMethod
Pop
Push "o"
GetVariable
Push "removeListener"
DefineFunction - {
Push "remove first"
Trace
}
SetMember
Push "o"
GetVariable
Push "_listeners"
GetMember
Push "push"
DefineFunction - {
Push "pushed"
Trace
}
SetMember
Push 5, 1, "o"
GetVariable
Push "addListener"
CallMethod
Trace
Push "ping", 1, "o"
GetVariable
Push "broadcastMessage"
CallMethod
TypeOf
Trace
)";
    // addListener calls the object's own removeListener first and then push on the script's own
    // _listeners, and answers true. broadcastMessage answers nothing.
    EXPECT_EQ(runScript(6, src), "remove first\npushed\ntrue\nundefined\n");
}

TEST(BuiltinClasses, TheFlashPackageShowsFromVersion8OrOnceUnhidden)
{
    const char* typeOfTransform = "Push \"flash\"\nGetVariable\nPush \"geom\"\nGetMember\nPush \"Transform\"\nGetMember\nTypeOf\nTrace\n";
    const std::string unhide = "Push 5248, 0, \"flash\", \"_global\"\nGetVariable\nPush 4, \"ASSetPropFlags\"\nCallFunction\nPop\n";
    EXPECT_EQ(runScript(7, typeOfTransform), "undefined\n");
    EXPECT_EQ(runScript(8, typeOfTransform), "function\n");
    // Clearing the hidden flag on _global.flash with ASSetPropFlags makes the package visible at
    // version 6 too.
    EXPECT_EQ(runScript(6, unhide + typeOfTransform), "function\n");
}

TEST(BuiltinClasses, SystemRefusesAllowingNoDomainAndOffersProducts)
{
    const char* src = R"(
Push 0, "System"
GetVariable
Push "security"
GetMember
Push "allowDomain"
CallMethod
Trace
Push "x.org", 1, "System"
GetVariable
Push "security"
GetMember
Push "allowDomain"
CallMethod
Trace
Push "System"
GetVariable
Push "Product"
GetMember
Push "prototype"
GetMember
Push "launch"
GetMember
TypeOf
Trace
Push "System"
GetVariable
Push "capabilities"
GetMember
Push "hasTLS"
GetMember
TypeOf
Trace
)";
    // allowDomain with no argument answers false and with a domain true. Product and capabilities
    // are present at version 6.
    EXPECT_EQ(runScript(6, src), "false\ntrue\nfunction\nboolean\n");
}

TEST_F(Builtins, StringValueOfBorrowedByOtherObjects)
{
    Value stringProto = vm->getMember(global("String"), "prototype");
    Value valueOf = vm->getMember(stringProto, "valueOf");
    Value boolean = vm->construct(global("Boolean"), std::vector<Value>{Value(false)});
    Value fn = global("parseInt");
    // String.prototype.valueOf on a non-string answers that value's text conversion: "false" for
    // the Boolean and the clip's path for _level0.
    EXPECT_EQ(str(vm->call(valueOf, boolean, {})), "false");
    EXPECT_EQ(str(vm->call(valueOf, fn, {})), "[type Function]");
    EXPECT_EQ(str(vm->call(valueOf, Value(static_cast<Object*>(host.root().object)), {})), "_level0");

    // parseInt reads a String object's own text, not what its toString says.
    Value text = vm->construct(global("String"), std::vector<Value>{Value("10")});
    // String.prototype.toString is replaced with an object that is not a function.
    vm->setMember(stringProto, "toString", vm->getMember(global("Object"), "prototype"));
    // parseInt still reads "10", so it takes the String object's stored text without calling
    // toString.
    EXPECT_EQ(str(vm->call(fn, Value(), std::vector<Value>{text})), "10");
}

TEST_F(Builtins, SplittingAnEmptyTextGivesOneEmptyPiece)
{
    // The limit has no effect on empty text: 0, -1 and 1 all give one empty piece.
    for (double limit : {0.0, -1.0, 1.0})
        EXPECT_EQ(str(vm->getMember(method(Value(""), "split", {Value("x"), Value(limit)}), "length")), "1") << limit;
    // Non-empty text with a limit of 0 gives no pieces at all.
    EXPECT_EQ(str(vm->getMember(method(Value("aa"), "split", {Value(""), Value(0)}), "length")), "0");
}

TEST(ArraySort, ComparesInTheOldPlayersOrder)
{
    // The pivot goes first; a swap is followed by a second look at both
    // swapped elements; a range of two takes one comparison.
    std::vector<int> items{3, 1, 4, 5, 2};
    std::string calls;
    // The compare function answers -1, 0 or 1 and records each pair in the order it was asked.
    oldPlayerQuickSort(items, [&](int a, int b) {
        calls += std::to_string(a) + std::to_string(b) + " ";
        return (a > b) - (a < b);
    });
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(calls, "31 34 32 32 35 34 35 32 21 54 ");
}

TEST(ArraySort, SortsAndAlwaysEnds)
{
    for (int n : {0, 1, 2, 3, 7, 64, 1000}) {
        std::vector<int> items;
        // (i * 7919) % 31 scatters the values, and from n = 32 on some of them repeat.
        for (int i = 0; i < n; ++i) items.push_back((i * 7919) % 31);
        auto expected = items;
        std::sort(expected.begin(), expected.end());
        oldPlayerQuickSort(items, [](int a, int b) { return (a > b) - (a < b); });
        EXPECT_EQ(items, expected) << n;

        // A compare function that answers "less" and "greater" by turns would
        // keep the scans swapping the same two elements for ever.
        std::vector<int> contradicted = expected;
        int turn = 0;
        // The contradictory compare only has to let the sort finish. Sorting the result again
        // checks that no element was lost or copied.
        oldPlayerQuickSort(contradicted, [&](int, int) { return (turn++ % 2) ? 1 : -1; });
        std::sort(contradicted.begin(), contradicted.end());
        EXPECT_EQ(contradicted, expected) << n;  // still the same elements
    }
}

TEST_F(Builtins, ArrayLengthIsSigned)
{
    Value a = array({});
    auto length = [&] { return vm->toNumber(vm->getMember(a, "length")); };
    vm->setMember(a, "3", Value("x"));
    vm->setMember(a, "-5", Value("x"));
    // 2147483648 wraps to -2147483648 as a 32-bit index. A negative index never raises the length,
    // so it stays 4 from index 3.
    vm->setMember(a, "2147483648", Value("x"));  // -2147483648: below the length
    EXPECT_EQ(length(), 4);
    // Index 2147483647 would make the length 2147483648, which wraps to -2147483648, and index 3
    // is dropped along the way.
    vm->setMember(a, "2147483647", Value("x"));  // the length wraps and drops 3
    EXPECT_EQ(length(), -2147483648.0);
    EXPECT_TRUE(vm->getMember(a, "3").isUndefined());
    EXPECT_EQ(str(vm->getMember(a, "2147483647")), "x");
    // 4294967295 wraps to -1, and the length after it reads 0.
    vm->setMember(a, "4294967295", Value("x"));  // -1
    EXPECT_EQ(length(), 0);
    EXPECT_EQ(str(method(a, "join")), "");  // a negative length walks nothing
    struct Case {
        const char* name;
        std::optional<std::int32_t> index;
    } cases[] = {
        {"0", 0}, {"17", 17}, {"-5", -5}, {"4294967296", 0}, {"302231454903659441160191", 2147483647},
        {"", std::nullopt}, {"-", std::nullopt}, {"1e3", std::nullopt}, {"x1", std::nullopt}, {"04", std::nullopt},
    };
    // Only plain decimal digits with an optional minus sign and no leading zero count, with
    // wrap-around past 32 bits.
    for (const auto& c : cases) EXPECT_EQ(arrayLengthIndex(c.name), c.index) << c.name;
}

TEST_F(Builtins, ReverseAndUnshiftStoreFreshElements)
{
    auto keys = [&](const Value& v) {
        std::string out;
        for (const std::string& k : vm->enumerate(v.asObject())) out += k + ",";
        return out;
    };
    // Every element written is new: it loses its flags and enumerates as
    // the newest; the middle one stays; holes become undefined elements.
    Value a = array({Value(1), Value(2), Value(3), Value(4), Value(5)});
    // The flag is set only on element 0, to show that a rewritten element loses it.
    a.asObject()->findOwn("0")->flags |= PropFlag::DontEnum;
    method(a, "reverse");
    EXPECT_EQ(str(a), "5,4,3,2,1");
    // The four rewritten elements enumerate before element 2, which reverse leaves untouched.
    EXPECT_EQ(keys(a), "3,1,4,0,2,");

    Value b = array({Value(1), Value(2), Value(3)});
    b.asObject()->findOwn("0")->flags |= PropFlag::DontDelete | PropFlag::ReadOnly;
    // unshift answers the new length, 6.
    EXPECT_EQ(vm->toNumber(method(b, "unshift", {Value(42), Value(43), Value(44)})), 6);
    EXPECT_EQ(str(b), "1,43,44,1,2,3");  // the protected element keeps its place and value
    EXPECT_EQ(keys(b), "2,1,3,4,5,0,");

    Value c = vm->construct(global("Array"), std::vector<Value>{Value(3)});
    vm->setMember(c, "2", Value(7));
    // Only two elements are written: 7 moves to 0 and index 2 receives the hole as undefined.
    // Index 1 stays a hole and does not enumerate.
    method(c, "reverse");
    EXPECT_EQ(keys(c), "2,0,");
}

TEST(OldMovieText, ReadsTheWesternCodePage)
{
    // 0xC5 in the Western code page is Å, written in UTF-8 as C3 85.
    EXPECT_EQ(utf8::fromAnsi("test\xC5test"), "test\xC3\x85test");                 // Å
    EXPECT_EQ(utf8::fromAnsi("\x80\x81\x9F\xFF"), "\xE2\x82\xAC\xC2\x81\xC5\xB8\xC3\xBF");  // € (unused) Ÿ ÿ
    EXPECT_EQ(utf8::fromAnsi("plain"), "plain");
}
