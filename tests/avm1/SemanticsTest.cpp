#include <gtest/gtest.h>

#include "Avm1TestSupport.h"

using namespace avm1test;

namespace {

struct Case {
    int version;
    const char* source;
    const char* expected;
};

void runCases(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) EXPECT_EQ(runScript(c.version, c.source), c.expected) << "v" << c.version << ":\n" << c.source;
}

}  // namespace

TEST(Semantics, ArithmeticAndConversionsPerVersion)
{
    runCases({
        {8, "Push \"a\", 1\nAdd2\nTrace", "a1\n"},
        {8, "Push 1, 2\nAdd2\nTrace", "3\n"},
        {4, "Push \"2\", \"3\"\nAdd\nTrace", "5\n"},
        {6, "Push undefined, \"x\"\nAdd2\nTrace", "x\n"},
        {7, "Push undefined, \"x\"\nAdd2\nTrace", "undefinedx\n"},
        {6, "Push undefined\nIncrement\nTrace", "1\n"},
        {7, "Push undefined\nIncrement\nTrace", "NaN\n"},
        {4, "Push 1, 0\nDivide\nTrace", "#ERROR#\n"},
        {5, "Push 1, 0\nDivide\nTrace", "Infinity\n"},
        {8, "Push \"0x10\"\nToNumber\nTrace", "16\n"},
        {6, "Push \"0x-10\"\nToNumber\nTrace", "-16\n"},
        {8, "Push 4294967295\nToInteger\nTrace", "-1\n"},
        {8, "Push -1, 28\nBitURShift\nTrace", "15\n"},
        {8, "Push 4294967295, 0\nBitURShift\nTrace", "-1\n"},
        {9, "Push 4294967295, 0\nBitURShift\nTrace", "4294967295\n"},
        {4, "Push true\nTrace", "1\n"},
        {4, "Push 2, 2\nEquals\nTypeOf\nTrace", "boolean\n"},
        // Version 4 has no this or _root: they are plain variables.
        {4, "Push \"this\"\nGetVariable\nTrace\nPush \"_root\", \"r\"\nSetVariable\nPush \"_root\"\nGetVariable\nTrace", "undefined\nr\n"},
        {5, "Push \"this\"\nGetVariable\nTrace", "_level0\n"},
        // A property index is truncated: -0.8 is _x (0), not out of range.
        {4, "Push \"/\", -0.8\nGetProperty\nTypeOf\nTrace", "number\n"},
        {8, "Push 1, 33\nBitLShift\nTrace", "2\n"},
        {8, "Push 7, 3\nModulo\nTrace", "1\n"},
        {8, "Push 1e21\nTrace", "1e+21\n"},
        {4, "Push \"hello\", 2, 3\nStringExtract\nTrace", "ell\n"},
        // Index and count wrap to 32 bits: 4294967298 is 2, -4294967293 is 3.
        {6, "Push \"hello\", 4294967298, -4294967293\nStringExtract\nTrace", "ell\n"},
        {6, "Push \"hello\", 4294967298, -4294967293\nMBStringExtract\nTrace", "ell\n"},
        {8, "Push \"h\xc3\xa9\"\nStringLength\nTrace", "2\n"},
        {5, "Push \"h\xc3\xa9\"\nStringLength\nTrace", "3\n"},
        {8, "Push 65\nAsciiToChar\nTrace", "A\n"},
        {6, "Push \"\"\nCharToAscii\nTrace", "0\n"},
        {5, "Push \"A\"\nCharToAscii\nTrace", "65\n"},
        // A count beyond the stack builds nothing and leaves the values.
        {8, "Push \"a\", \"b\", 3\nInitArray\nTrace\nTrace\nTrace", "undefined\nb\na\n"},
        {8, "Push \"a\", \"b\", 2\nInitArray\nTrace", "b,a\n"},
        {8, "Push \"a\", \"b\", 2\nInitObject\nTrace\nTrace", "undefined\nb\n"},
    });
}

TEST(Semantics, ComparisonsPerVersion)
{
    runCases({
        {8, "Push null, undefined\nEquals2\nTrace", "true\n"},
        {8, "Push \"1\", 1\nEquals2\nTrace", "true\n"},
        {8, "Push true, 1\nEquals2\nTrace", "true\n"},
        {8, "Push \"1\", 1\nStrictEquals\nTrace", "false\n"},
        {8, "Push \"10\", \"9\"\nLess2\nTrace", "true\n"},
        {8, "Push 10, \"9\"\nLess2\nTrace", "false\n"},
        {8, "Push \"a\", 1\nLess2\nTrace", "undefined\n"},
        {8, "Push 2, 1\nGreater\nTrace", "true\n"},
        {4, "Push 2, 2\nEquals\nTrace", "1\n"},
        {5, "Push 2, 2\nEquals\nTrace", "true\n"},
        {6, "Push \"abc\"\nNot\nNot\nTrace", "false\n"},
        {7, "Push \"abc\"\nNot\nNot\nTrace", "true\n"},
        {6, "Push \"5\"\nNot\nTrace", "false\n"},
        // A pair of halves written apart sorts as the character above the basic plane.
        {7, "Push \"\xef\xbd\xa1\", \"\xed\xa0\x80\xed\xb0\x82\"\nLess2\nTrace", "true\n"},
        {7, "Push \"ab\", \"abc\"\nLess2\nTrace", "true\n"},
    });
}

TEST(Semantics, IdentifiersFoldCaseBeforeVersion7)
{
    const char* src = "Push \"Foo\", 1\nSetVariable\nPush \"foo\"\nGetVariable\nTrace";
    EXPECT_EQ(runScript(6, src), "1\n");
    EXPECT_EQ(runScript(7, src), "undefined\n");
    // Beyond ASCII the player's own table decides: the titlecase and
    // capital digraphs meet their small form, while U+023A had no small
    // partner in it yet.
    const char* wide = "Push \"\xC7\xB1\xC3\x84\", 1\nSetVariable\nPush \"\xC7\xB2\xC3\xA4\"\nGetVariable\nTrace\n"
                       "Push \"\xC8\xBA\", 2\nSetVariable\nPush \"\xE2\xB1\xA5\"\nGetVariable\nTrace";
    EXPECT_EQ(runScript(6, wide), "1\nundefined\n");
}

TEST(Semantics, TypeOfNamesEveryKind)
{
    runCases({{8,
        R"(Push undefined
TypeOf
Trace
Push null
TypeOf
Trace
Push "s"
TypeOf
Trace
Push 0, "Object"
NewObject
TypeOf
Trace
Push "Object"
GetVariable
TypeOf
Trace
Push "this"
GetVariable
TypeOf
Trace)",
        "undefined\nnull\nstring\nobject\nfunction\nmovieclip\n"}});
}

TEST(Semantics, ClosuresKeepTheirActivation)
{
    const char* src = R"(
DefineFunction makeCounter {
  Push "n", 0
  DefineLocal
  DefineFunction - {
    Push "n", "n"
    GetVariable
    Increment
    SetVariable
    Push "n"
    GetVariable
    Return
  }
  Return
}
Push "c", 0, "makeCounter"
CallFunction
SetVariable
Push 0, "c"
CallFunction
Trace
Push 0, "c"
CallFunction
Trace
Push "n"
GetVariable
Trace
)";
    EXPECT_EQ(runScript(7, src), "1\n2\nundefined\n");
}

TEST(Semantics, DefineFunction2RegistersAndPreloads)
{
    // f(a, b) with `this` preloaded into r1 and the parameters in r2, r3.
    const char* src = R"(
DefineFunction2 f 4 0x1 r2:a r3:b {
  Push r1, "tag"
  GetMember
  Push r2, r3
  Add2
  Add2
  Return
}
Push "o", "tag", "T", 1
InitObject
SetVariable
Push "o"
GetVariable
Push "f", "f"
GetVariable
SetMember
Push "y", "x", 2, "o"
GetVariable
Push "f"
CallMethod
Trace
Push "a"
GetVariable
Trace
)";
    EXPECT_EQ(runScript(7, src), "Txy\nundefined\n");
}

TEST(Semantics, SuppressingSuperWinsOverPreloadingIt)
{
    // Both flags: neither the register nor the variable holds super.
    const char* src = R"(
Push "o", 0
InitObject
SetVariable
Push "o"
GetVariable
Push "pre"
DefineFunction2 - 2 0x10 {
  Push r1
  Return
}
SetMember
Push "o"
GetVariable
Push "both"
DefineFunction2 - 2 0x30 {
  Push r1
  Return
}
SetMember
Push 0, "o"
GetVariable
Push "pre"
CallMethod
TypeOf
Trace
Push 0, "o"
GetVariable
Push "both"
CallMethod
TypeOf
Trace
)";
    EXPECT_EQ(runScript(7, src), "object\nundefined\n");
}

TEST(Semantics, SuppressedThisStillTakesItsRegisterAndHidesTheName)
{
    // Flags 0xf: `this` preloaded and suppressed leaves r1 empty, arguments
    // (preloaded and suppressed) still land in r2. With `this` in a register
    // the name `this` is looked up like a variable and finds the clip.
    const char* src = R"(
Push "o", "toString", "O", 1
InitObject
SetVariable
Push "o"
GetVariable
Push "f"
DefineFunction2 - 3 0xf {
  Push r1
  Trace
  Push r2
  Trace
  Push "this"
  GetVariable
  Trace
}
SetMember
Push "x", 1, "o"
GetVariable
Push "f"
CallMethod
Pop
)";
    EXPECT_EQ(runScript(7, src), "undefined\nx\n_level0\n");
}

TEST(Semantics, WaitForFrameSkipsOnlyBeyondTheLastLoadableFrame)
{
    // Whole numbers name frames (1-based, wrapping as 32 bits); other
    // values are labels that never hold the script up.
    struct Case {
        const char* frame;
        bool loaded;
    };
    const Case cases[] = {{"16001", true},   {"16002", false}, {"16002.5", true}, {"-43", true},
                          {"2147483648", false}, {"2147483649", true}, {"\"abc\"", true}, {"undefined", true}};
    for (const auto& c : cases) {
        std::string src = std::string("Push ") + c.frame + "\nWaitForFrame2 2\nPush \"in\"\nTrace\nPush \"after\"\nTrace\n";
        EXPECT_EQ(runScript(7, src), c.loaded ? "in\nafter\n" : "after\n") << c.frame;
    }
    const std::string raw = "Raw 8A 03 00 81 3E 02\nPush \"skipped\"\nTrace\n"   // WaitForFrame 16001 skip 2
                            "Raw 8A 03 00 80 3E 02\nPush \"loaded\"\nTrace\n";   // WaitForFrame 16000 skip 2
    EXPECT_EQ(runScript(7, raw), "loaded\n");
}

TEST(Semantics, TryCatchFinallyRunInOrder)
{
    const char* src = R"(
DefineFunction thrower {
  Push "boom"
  Throw
}
Try e {
  Push "in try"
  Trace
  Push 0, "thrower"
  CallFunction
  Push "not reached"
  Trace
} Catch {
  Push "caught ", "e"
  GetVariable
  Add2
  Trace
} Finally {
  Push "finally"
  Trace
}
DefineFunction early {
  Try r0 {
    Push "returned"
    Return
  } Finally {
    Push "finally on return"
    Trace
  }
}
Push 0, "early"
CallFunction
Trace
Push "uncaught"
Throw
Push "not reached"
Trace
)";
    FakeHost host;
    // An exception nobody catches is logged with the trace output.
    EXPECT_EQ(runScript(7, src, &host),
              "in try\ncaught boom\nfinally\nfinally on return\nreturned\nWarning: Uncaught exception, uncaught\n");
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("uncaught"), std::string::npos);
}

TEST(Semantics, WithPutsAnObjectOnTheScopeChain)
{
    const char* src = R"(
Push "o", 0, "Object"
NewObject
SetVariable
Push "o"
GetVariable
Push "x", "inner"
SetMember
Push "x", "outer"
SetVariable
Push "o"
GetVariable
With {
  Push "x"
  GetVariable
  Trace
  Push "x", "changed"
  SetVariable
}
Push "x"
GetVariable
Trace
Push "o"
GetVariable
Push "x"
GetMember
Trace
)";
    EXPECT_EQ(runScript(7, src), "inner\nouter\nchanged\n");
}

TEST(Semantics, DefineLocalInsideWithKeepsAnOwnMember)
{
    // m has its own b: var b inside with(m) writes m.b; c is new and goes to the clip.
    const char* src = R"(
Push "m", "b", 20, 1
InitObject
DefineLocal
Push "m"
GetVariable
With {
  Push "b", 10
  DefineLocal
  Push "c", 30
  DefineLocal
}
Push "m"
GetVariable
Push "b"
GetMember
Trace
Push "b"
GetVariable
Trace
Push "c"
GetVariable
Trace
)";
    EXPECT_EQ(runScript(7, src), "10\nundefined\n30\n");
}

TEST(Semantics, CallNamesItsFrameByNumberTextOrObject)
{
    FakeHost host;
    host.start(6);
    host.root().totalFrames = 5;
    host.root().labels["lbl"] = 4;
    std::vector<int> called;
    host.onCallFrame = [&](auto&, int frame) { called.push_back(frame); };
    auto code = assemble(R"(
Push 4294967299
Call
Push "lbl"
Call
Push "o", "toString"
DefineFunction - {
  Push "lbl"
  Return
}
Push 1
InitObject
DefineLocal
Push "o"
GetVariable
Call
)");
    host.vm().runActions(code, host.root().object);
    EXPECT_EQ(called, (std::vector<int>{3, 4, 4}));
}

TEST(Semantics, ValuesLeftOnTheStackFeedTheNextBlock)
{
    // The first block leaves a name and a value; the next block run, on
    // whichever clip, sets it. After that the stack is empty again.
    FakeHost host;
    host.start(6);
    auto& other = host.addChild(host.root(), "other");
    auto leave = assemble("Push \"v\", \"val\"");
    auto set = assemble("SetVariable\nPush \"v\"\nGetVariable\nTrace");
    host.vm().runActions(leave, host.root().object);
    host.vm().runActions(set, other.object);
    host.vm().runActions(set, host.root().object);
    EXPECT_EQ(host.output(), "val\nundefined\n");
}

TEST(Semantics, DeleteRulesPerVersion)
{
    // Delete with only a name deletes the variable before version 7; a
    // function's own variable survives Delete2.
    const char* onlyName = "Push \"o\", 5\nSetVariable\nPush \"o\"\nDelete\nTrace\nPush \"o\"\nGetVariable\nTrace";
    EXPECT_EQ(runScript(6, onlyName), "true\nundefined\n");
    EXPECT_EQ(runScript(7, onlyName), "false\n5\n");
    const char* local = R"(
DefineFunction f {
  Push "e", "hello"
  DefineLocal
  Push "e"
  Delete2
  Trace
  Push "e"
  GetVariable
  Trace
}
Push 0, "f"
CallFunction
Pop
)";
    EXPECT_EQ(runScript(6, local), "false\nhello\n");
}

TEST(Semantics, PathsThroughPrimitivesWarn)
{
    // The player logs its complaint when a path step or a delete's holder is
    // a text, number or boolean; undefined stays silent.
    const char* src = R"(
Push "o", "t", "text", 1
InitObject
DefineLocal
Push "o.t.y"
Delete2
Trace
Push "o.u.y"
Delete2
Trace
Push "o:t", 0
GetProperty
Trace
)";
    const std::string warning = "Parameters of primitive types are no longer coerced into the required type - Object.\n";
    EXPECT_EQ(runScript(6, src), warning + "false\nfalse\n" + warning + "undefined\n");
}

TEST(Semantics, ExtendsSuperAndInstanceOf)
{
    const char* src = R"(
Push "A"
DefineFunction - {
  Push "this"
  GetVariable
  Push "kind", "A"
  SetMember
}
SetVariable
Push "A"
GetVariable
Push "prototype"
GetMember
Push "hello"
DefineFunction - {
  Push "hello from ", "this"
  GetVariable
  Push "kind"
  GetMember
  Add2
  Return
}
SetMember
Push "B"
DefineFunction - {
  Push 0, "super"
  GetVariable
  Push undefined
  CallMethod
  Pop
  Push "this"
  GetVariable
  Push "kind", "this"
  GetVariable
  Push "kind"
  GetMember
  Push "B"
  Add2
  SetMember
}
SetVariable
Push "B"
GetVariable
Push "A"
GetVariable
Extends
Push "B"
GetVariable
Push "prototype"
GetMember
Push "hello"
DefineFunction - {
  Push 0, "super"
  GetVariable
  Push "hello"
  CallMethod
  Push "!"
  Add2
  Return
}
SetMember
Push "b", 0, "B"
NewObject
SetVariable
Push 0, "b"
GetVariable
Push "hello"
CallMethod
Trace
Push "b"
GetVariable
Push "A"
GetVariable
InstanceOf
Trace
Push "A"
GetVariable
Push "b"
GetVariable
CastOp
Trace
Push "B"
GetVariable
Push 0, "Object"
NewObject
CastOp
Trace
Push "C"
DefineFunction - {
  Push 0, "super"
  CallFunction
  Pop
}
SetVariable
Push "C"
GetVariable
Push "A"
GetVariable
Extends
Push 0, "C"
NewObject
Push "kind"
GetMember
Trace
)";
    // super() called by name runs the base constructor too.
    EXPECT_EQ(runScript(8, src), "hello from AB!\ntrue\n[object Object]\nnull\nA\n");
}

TEST(Semantics, ForInVisitsNewestPropertiesFirst)
{
    const char* src = R"(
Push "o", 0, "Object"
NewObject
SetVariable
Push "o"
GetVariable
Push "a", 1
SetMember
Push "o"
GetVariable
Push "b", 2
SetMember
Push "o"
GetVariable
Push "c", 3
SetMember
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
    EXPECT_EQ(runScript(7, src), "c\nb\na\n");
}

TEST(Semantics, ConstantPoolAndPaths)
{
    FakeHost host;
    host.start(6);
    auto& child = host.addChild(host.root(), "clip");
    host.addChild(child, "inner");
    auto code = assemble(R"(
ConstantPool "clip", "v"
Push "/clip/inner:v", 5
SetVariable
Push "_root.clip.inner.v"
GetVariable
Trace
Push c0
GetVariable
Push "inner"
GetMember
TargetPath
Trace
Push "clip/inner", 13
GetProperty
Trace
Push "_level0.clip", 0, 42
SetProperty
Push "clip", 0
GetProperty
Trace
)");
    host.vm().runActions(code, host.root().object);
    EXPECT_EQ(host.output(), "5\n_level0.clip.inner\ninner\n42\n");
}

TEST(Semantics, TimelineActionsReachTheHost)
{
    FakeHost host;
    host.start(6);
    host.root().totalFrames = 10;
    host.root().labels["end"] = 9;
    auto& child = host.addChild(host.root(), "mc");
    child.totalFrames = 5;
    auto code = assemble(R"(
GotoFrame 3
Stop
SetTarget "mc"
GotoFrame 1
Play
SetTarget ""
Push "end"
GotoFrame2 1
GetURL "FSCommand:quit" "now"
Push "fscommand:trapallkeys", "true"
GetURL2 0
)");
    host.vm().runActions(code, host.root().object);
    EXPECT_EQ(host.root().currentFrame, 9);
    EXPECT_TRUE(host.root().playing);
    EXPECT_EQ(child.currentFrame, 2);
    EXPECT_TRUE(child.playing);
    ASSERT_EQ(host.fscommands.size(), 2u);
    EXPECT_EQ(host.fscommands[0], (std::pair<std::string, std::string>{"quit", "now"}));
    EXPECT_EQ(host.fscommands[1], (std::pair<std::string, std::string>{"trapallkeys", "true"}));
}

TEST(Semantics, AComputedGotoTakesWholeNumbersAsFramesAndAnythingElseAsALabel)
{
    struct Case {
        const char* push;
        int frame;  // where the root is afterwards; it starts on 3
    };
    const Case cases[] = {
        {"6", 6},
        {"\"6\"", 6},
        {"\"end\"", 9},
        {"4.5", 8},          // a fraction is only ever a label's text
        {"4.25", 3},         // ... and no frame is labelled so
        {"undefined", 7},    // the label "undefined"
        {"4294967301", 5},   // whole numbers wrap to 32 bits
        {"0", 3},
        {"-4294967295", 1},  // wraps to frame 1
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.start(7);  // undefined reads "undefined" as text from version 7
        host.root().totalFrames = 10;
        host.root().labels = {{"end", 9}, {"4.5", 8}, {"undefined", 7}};
        host.root().currentFrame = 3;
        auto code = assemble(std::string("Push ") + c.push + "\nGotoFrame2 0\n");
        host.vm().runActions(code, host.root().object);
        EXPECT_EQ(host.root().currentFrame, c.frame) << c.push;
    }
}

TEST(Semantics, OlderOperatorsConvertTheirOperandsInOrder)
{
    // a.valueOf traces "A", b.valueOf traces "B"; arithmetic asks a first, equality b.
    const char* objects = R"(
Push "a"
DefineFunction - {
  Push "A"
  Trace
  Push 1
  Return
}
StoreRegister 1
Pop
Push "valueOf", r1, 1
InitObject
SetVariable
Push "b"
DefineFunction - {
  Push "B"
  Trace
  Push 2
  Return
}
StoreRegister 1
Pop
Push "valueOf", r1, 1
InitObject
SetVariable
)";
    struct Order {
        const char* op;
        const char* calls;
    } orders[] = {{"Add", "A\nB\n"}, {"Subtract", "A\nB\n"}, {"Multiply", "A\nB\n"}, {"Divide", "A\nB\n"},
                  {"Less", "A\nB\n"}, {"Equals", "B\nA\n"}};
    for (const Order& o : orders) {
        std::string src = std::string(objects) + "Push \"a\"\nGetVariable\nPush \"b\"\nGetVariable\n" + o.op + "\nPop\n";
        EXPECT_EQ(runScript(5, src), o.calls) << o.op;
    }
}

TEST(Semantics, Version4HasNoGlobalNames)
{
    // NaN is no name in version 4, so it reads as undefined, which is 0 there.
    runCases({
        {4, "Push \"NaN\"\nGetVariable\nPush 0\nEquals\nTrace", "1\n"},
        {5, "Push \"NaN\"\nGetVariable\nPush 0\nEquals\nTrace", "false\n"},
        {4, "Push 0\nInitObject\nPush 2\nAdd\nTrace", "2\n"},
    });
}

TEST(Semantics, ObjectsInComparisons)
{
    runCases({
        // The global object has no prototype and so converts to undefined.
        {6, "Push \"_global\"\nGetVariable\nPush undefined\nEquals2\nTrace", "true\n"},
        {6, "Push \"_global\"\nGetVariable\nPush \"__proto__\"\nGetMember\nTypeOf\nTrace", "undefined\n"},
        {6, "Push true, \"_global\"\nGetVariable\nGreater\nTrace", "true\n"},
        // A plain object stays an object after valueOf: never less, never greater.
        {7, "Push 0\nInitObject\nPush 0\nLess2\nTrace", "false\n"},
        {7, "Push 0, 0\nInitObject\nLess2\nTrace", "false\n"},
        {7, "Push 0\nInitObject\nPush undefined\nEquals2\nTrace", "false\n"},
        // Version 5 compares two distinct objects by their values.
        {5, "Push 1, 1, \"Number\"\nNewObject\nPush 1, 1, \"Number\"\nNewObject\nEquals2\nTrace", "true\n"},
        {6, "Push 1, 1, \"Number\"\nNewObject\nPush 1, 1, \"Number\"\nNewObject\nEquals2\nTrace", "false\n"},
    });
}

TEST(Semantics, IsNaNAndIsFiniteWithoutArgument)
{
    runCases({
        {6, "Push 0, \"isNaN\"\nCallFunction\nTrace", "true\n"},
        {6, "Push 0, \"isFinite\"\nCallFunction\nTrace", "false\n"},
        {6, "Push undefined, 1, \"isFinite\"\nCallFunction\nTrace", "true\n"},
    });
}

TEST(Semantics, ObjectsBecomeTextAndPrimitives)
{
    // o.valueOf answers an object; o.toString is set per case.
    const char* base = R"(
Push "o", 0
InitObject
SetVariable
Push "o"
GetVariable
Push "valueOf"
DefineFunction - {
  Push "valueOf called"
  Trace
  Push 0
  InitObject
  Return
}
SetMember
)";
    const char* stringTo = "Push \"o\"\nGetVariable\nPush \"toString\"\nDefineFunction - {\n  Push \"T\"\n  Return\n}\nSetMember\n";
    const char* noTo = "Push \"o\"\nGetVariable\nPush \"toString\", undefined\nSetMember\n";
    const char* addText = "Push \"\", \"o\"\nGetVariable\nAdd2\nTrace\n";
    const char* addNumber = "Push 1, \"o\"\nGetVariable\nAdd2\nTrace\n";
    const char* asText = "Push \"o\"\nGetVariable\nTrace\n";
    runCases({
        // Text conversion asks toString only.
        {7, (std::string(base) + stringTo + asText).c_str(), "T\n"},
        {7, (std::string(base) + noTo + asText).c_str(), "[type Object]\n"},
        // Add2 asks valueOf; an object answer becomes text only beside text.
        {7, (std::string(base) + stringTo + addText).c_str(), "valueOf called\nT\n"},
        {7, (std::string(base) + noTo + addText).c_str(), "valueOf called\n[type Object]\n"},
        {7, (std::string(base) + stringTo + addNumber).c_str(), "valueOf called\nNaN\n"},
        // Without a valueOf at all the object is undefined to Add2.
        {7, "Push \"o\", 0\nInitObject\nSetVariable\nPush \"o\"\nGetVariable\nPush \"valueOf\", undefined\nSetMember\nPush \"\", \"o\"\nGetVariable\nAdd2\nTrace", "undefined\n"},
    });
}

TEST(Semantics, ThrowDropsWhatTheTryBlockPushed)
{
    // Pushed inside the try: gone at the catch. Popped inside the try: stays popped.
    const char* pushed = R"(
Push "kept"
Try e {
  Push "dropped", "err"
  Throw
} Catch {
}
Trace
)";
    const char* popped = R"(
Push 1, 2, 3
Try e {
  Pop
  Push "err"
  Throw
} Catch {
}
Trace
)";
    EXPECT_EQ(runScript(7, pushed), "kept\n");
    EXPECT_EQ(runScript(7, popped), "2\n");
}

TEST(Semantics, DefineLocalFollowsAPath)
{
    const char* src = R"(
DefineFunction f {
  Push "/:abc", "ABC"
  DefineLocal
}
Push 0, "f"
CallFunction
Pop
Push "abc"
GetVariable
Trace
)";
    EXPECT_EQ(runScript(7, src), "ABC\n");
}

TEST(Semantics, NewGivesTheInstanceItsConstructor)
{
    const char* src = R"(
DefineFunction C {
}
Push "o", 0, "C"
NewObject
SetVariable
Push "o"
GetVariable
Push "constructor"
GetMember
Push "C"
GetVariable
StrictEquals
Trace
Push "constructor", 1, "o"
GetVariable
Push "hasOwnProperty"
CallMethod
Trace
)";
    // hasOwnProperty itself arrived with version 6.
    EXPECT_EQ(runScript(5, src), "true\nundefined\n");
    for (int version : {6, 8}) EXPECT_EQ(runScript(version, src), "true\ntrue\n") << version;
}

TEST(Semantics, PreloadsSkipAMissingParent)
{
    // _parent and _global preloaded (flags 0x180): on _level0 there is no
    // parent, so _global takes r1; in a child clip the parent comes first.
    const char* src = R"(
DefineFunction2 f 3 0x1aa {
  Push r1
  TypeOf
  Trace
  Push r2
  TypeOf
  Trace
}
Push 0, "f"
CallFunction
Pop
)";
    FakeHost host;
    host.start(6);
    auto& child = host.addChild(host.root(), "c");
    auto code = assemble(src);
    host.vm().runActions(code, host.root().object);
    host.vm().runActions(code, child.object);
    EXPECT_EQ(host.output(), "object\nundefined\nmovieclip\nobject\n");
}

TEST(Semantics, AThrowingToStringLetsTheActionFinishFirst)
{
    const char* src = R"(
Push "o", 0
InitObject
SetVariable
Push "o"
GetVariable
Push "toString"
DefineFunction - {
  Push "boom"
  Throw
}
SetMember
Try e {
  Push "o"
  GetVariable
  Trace
  Push "after"
  Trace
} Catch {
  Push "caught ", "e"
  GetVariable
  Add2
  Trace
}
)";
    EXPECT_EQ(runScript(7, src), "[type Object]\ncaught boom\n");
}

TEST(Semantics, VersionFlagHidesFromVersion6Alone)
{
    const char* src = R"(
Push "o", "p", "here", 1
InitObject
SetVariable
Push 0, 256, "p", "o"
GetVariable
Push 4, "ASSetPropFlags"
CallFunction
Pop
Push "o"
GetVariable
Push "p"
GetMember
Trace
)";
    EXPECT_EQ(runScript(6, src), "undefined\n");
    for (int version : {5, 7, 8}) EXPECT_EQ(runScript(version, src), "here\n") << version;
}

TEST(Semantics, AssigningAHiddenNameMakesItVisible)
{
    // o.p hidden from version 6, then o.p = "mine": the script reads back
    // what it wrote, and for..in still lists the name once.
    const char* src = R"(
Push "o", "p", "here", 1
InitObject
SetVariable
Push 0, 256, "p", "o"
GetVariable
Push 4, "ASSetPropFlags"
CallFunction
Pop
Push "o"
GetVariable
Push "p", "mine"
SetMember
Push "o"
GetVariable
Push "p"
GetMember
Trace
Push "o"
GetVariable
Enumerate2
StoreRegister 0
Push null
Equals2
If end
Push r0
Trace
end:
)";
    EXPECT_EQ(runScript(6, src), "mine\np\n");
}

TEST(Semantics, ClipMethodsOfVersion6AreHiddenFromVersion5)
{
    const char* src = R"(
Push "MovieClip"
GetVariable
Push "prototype"
GetMember
Push "getDepth"
GetMember
TypeOf
Trace
Push "MovieClip"
GetVariable
Push "prototype"
GetMember
Push "getBounds"
GetMember
TypeOf
Trace
)";
    EXPECT_EQ(runScript(5, src), "undefined\nfunction\n");
    EXPECT_EQ(runScript(6, src), "function\nfunction\n");
}

TEST(Semantics, PointConversionTakesOnlyOwnNumbers)
{
    // _root.localToGlobal(o) for points it must leave alone: their members
    // keep their types (no NaN written, no text turned to a number).
    struct Case {
        const char* init;
        const char* expected;
    };
    const Case cases[] = {
        {"Push \"o\", 0\nInitObject", "undefined undefined\n"},
        {"Push \"o\", \"x\", 10, \"y\", \"10\", 2\nInitObject", "number string\n"},
        {"Push \"o\", \"x\", 10, \"y\", null, 2\nInitObject", "number null\n"},
        {"Push \"o\", \"x\", 10, \"y\", 20, 2\nInitObject", "number number\n"},
    };
    for (const Case& c : cases) {
        std::string src = std::string(c.init) + R"(
DefineLocal
Push "o"
GetVariable
Push 1, "_root"
GetVariable
Push "localToGlobal"
CallMethod
Pop
Push "o"
GetVariable
Push "x"
GetMember
TypeOf
Push " ", "o"
GetVariable
Push "y"
GetMember
TypeOf
Add2
Add2
Trace
)";
        EXPECT_EQ(runScript(8, src.c_str()), c.expected) << c.init;
    }
}

TEST(Semantics, WatchOnAnInheritedAccessorSeesTheValueItReplaced)
{
    // p = {x: 3}; p.addProperty("x", get, set); o.__proto__ = p;
    // o.watch("x", w); o.x = 4: the watcher's old value is the 3 that the
    // accessor replaced, and the setter still runs (the getter does not).
    const char* src = R"(
Push "p", "x", 3, 1
InitObject
SetVariable
DefineFunction - v {
  Push "set ", "v"
  GetVariable
  Add2
  Trace
}
DefineFunction - {
  Push "get"
  Trace
}
Push "x", 3, "p"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "o", "__proto__", "p"
GetVariable
Push 1
InitObject
SetVariable
DefineFunction - name old new {
  Push "old ", "old"
  GetVariable
  Add2
  Trace
  Push "new"
  GetVariable
  Return
}
Push "x", 2, "o"
GetVariable
Push "watch"
CallMethod
Pop
Push "o"
GetVariable
Push "x", 4
SetMember
)";
    EXPECT_EQ(runScript(7, src), "old 3\nset 4\n");
}

TEST(Semantics, Version5FunctionsActOnTheCallersClip)
{
    // f is defined on clip c and called as a method of _level0: before
    // version 6 it acts on _level0 (its _target, and where a new variable
    // goes); from version 6 on c, where it was defined.
    auto define = assemble(R"(
Push "_root"
GetVariable
Push "f"
DefineFunction - {
  Push "", 11
  GetProperty
  Trace
  Push "nv", 1
  SetVariable
}
SetMember
)");
    auto call = assemble(R"(
Push 0, "_root"
GetVariable
Push "f"
CallMethod
Pop
Push "nv"
GetVariable
Trace
Push "c"
GetVariable
Push "nv"
GetMember
Trace
)");
    for (auto [version, expected] : {std::pair{5, "/\n1\nundefined\n"}, std::pair{6, "/c\nundefined\n1\n"}}) {
        FakeHost h;
        h.start(version);
        auto& c = h.addChild(h.root(), "c");
        h.vm().runActions(define, c.object);
        h.vm().runActions(call, h.root().object);
        EXPECT_EQ(h.output(), expected) << version;
    }
}

TEST(Semantics, TargetsGoByPath)
{
    // Two clips named "a": a reference to the second one targets the first,
    // as a path would; "a//b" names nothing while a slash at the end is harmless,
    // and "/:" parts names as a slash does.
    FakeHost host;
    host.start(6);
    auto& first = host.addChild(host.root(), "a");
    auto& second = host.addChild(host.root(), "a");
    host.addChild(first, "b");
    first.object->put("x", player::avm1::Value(std::string("first")));
    second.object->put("x", player::avm1::Value(std::string("second")));
    host.root().object->put("second", player::avm1::Value(static_cast<player::avm1::Object*>(second.object)));
    auto code = assemble(R"(
Push "second"
GetVariable
SetTarget2
Push "x"
GetVariable
Trace
SetTarget ""
Push "a//b"
GetVariable
Trace
Push "a/b/"
GetVariable
Trace
Push "/:a/:b"
GetVariable
Trace
)");
    host.vm().runActions(code, host.root().object);
    EXPECT_EQ(host.output(), "first\nundefined\n_level0.a.b\n_level0.a.b\n");
}

TEST(Semantics, TargetPathSyntaxPerVersion)
{
    // Each path is read as a target (GetProperty _target) and as a variable
    // (GetVariable), on _level0 holding a, which holds child.
    struct PathCase {
        int version;
        const char* path;
        const char* target;
        const char* variable;
    };
    const PathCase cases[] = {
        // Version 4: slash syntax only, a level name only at the start and
        // whatever follows its digits up to a slash unread.
        {4, "a/../a", "/a", "undefined"},
        {4, "a:child", "undefined", "undefined"},
        {4, "_level0:a:child", "/", "undefined"},
        {4, "_level0.a/child", "undefined", "undefined"},
        {4, "/_level0", "undefined", "undefined"},
        {4, "_root", "undefined", "undefined"},
        {4, "_flash0/a", "/a", "undefined"},
        // Later versions: runs of ':' and '.' part names, colons after a
        // slash are skipped, a dot after a slash is part of the name.
        {6, "a/..:", "/", "undefined"},
        {6, "a/../a", "/a", "undefined"},
        {6, "a/..:a", "/a", "_level0.a"},
        {6, "_level0..:_flash0", "/", "_level0"},
        {6, "_level0/::a", "/a", "undefined"},
        {6, "_level0/.a", "undefined", "_level0.a"},
        {6, "_level0.a/child", "/a/child", "undefined"},
        {6, "_level0/a.child", "undefined", "_level0.a.child"},
        {6, "a.child", "/a/child", "_level0.a.child"},
        {6, "//a", "undefined", "undefined"},
        {6, "this", "undefined", "_level0"},
        {6, "_flash0", "/", "_level0"},
    };
    for (const PathCase& c : cases) {
        FakeHost host;
        host.start(c.version);
        host.addChild(host.addChild(host.root(), "a"), "child");
        std::string src = "Push \"" + std::string(c.path) + "\", 11\nGetProperty\nTrace\nPush \"" + c.path +
                          "\"\nGetVariable\nTrace\n";
        host.vm().runActions(assemble(src), host.root().object);
        EXPECT_EQ(host.output(), std::string(c.target) + "\n" + c.variable + "\n")
            << "v" << c.version << " " << c.path;
    }
}

TEST(Semantics, WarningsStopAfterAHundred)
{
    // Version 4 constructing what is no function warns; the hundred-and-first warning
    // says the limit was reached and later ones say nothing.
    std::string src;
    for (int i = 0; i < 102; ++i) src += "Push 0, \"Nothing\"\nNewObject\nPop\n";
    EXPECT_EQ(runScript(6, src), "");
    std::string out = runScript(4, src);
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += "Warning: Nothing is not a function\n";
    expected += "Warning: Reached warning limit of 100\n";
    EXPECT_EQ(out, expected);
}

TEST(Semantics, AMissingTargetLosesTheTimeline)
{
    // A target that names no clip reads names on the root, while
    // GetProperty("") and the timeline actions find no clip until SetTarget "".
    FakeHost host;
    host.start(6);
    host.root().object->put("n", player::avm1::Value(std::string("root")));
    auto& clip = host.addChild(host.root(), "clip");
    clip.object->put("n", player::avm1::Value(std::string("clip")));
    clip.playing = true;
    auto code = assemble(R"(
SetTarget "nowhere"
Push "n"
GetVariable
Trace
Push "", 11
GetProperty
Trace
Stop
SetTarget ""
Push "", 11
GetProperty
Trace
)");
    host.vm().runActions(code, clip.object);
    EXPECT_EQ(host.output(), "root\nundefined\n/clip\n");
    EXPECT_TRUE(clip.playing);
    EXPECT_TRUE(host.root().playing);
}

TEST(Semantics, PathsPassThroughPlainObjects)
{
    // obj = {inner: {}}; "/obj:inner.v" = 5 sets obj.inner.v.
    const char* src = R"(
Push "obj", "inner", 0
InitObject
Push 1
InitObject
SetVariable
Push "/obj:inner.v", 5
SetVariable
Push "obj"
GetVariable
Push "inner"
GetMember
Push "v"
GetMember
Trace
Push "/obj:inner:v"
GetVariable
Trace
Push "/obj/..:obj"
GetVariable
TypeOf
Trace
)";
    EXPECT_EQ(runScript(7, src), "5\n5\nundefined\n");
}

TEST(Semantics, ALocalFunctionCalledByNameSeesGlobalAsThis)
{
    // outer() defines inner() and calls it by name; a function of the
    // timeline called by name sees the clip instead.
    const char* src = R"(
DefineFunction2 outer 2 0x29 {
  DefineFunction2 inner 2 0x29 {
    Push r1, "_global"
    GetVariable
    StrictEquals
    Trace
  }
  Push 0, "inner"
  CallFunction
  Pop
}
DefineFunction2 onTimeline 2 0x29 {
  Push r1
  Trace
}
Push 0, "outer"
CallFunction
Pop
Push 0, "onTimeline"
CallFunction
Pop
)";
    EXPECT_EQ(runScript(7, src), "true\n_level0\n");
}

TEST(Semantics, AccessorsOnAnArray)
{
    // a = [1, 2, 3]; an accessor on "length" answers reads of it while push
    // counts the elements; pop gives up the value the accessor at the end replaced.
    const char* src = R"(
Push "a", 3, 2, 1, 3
InitArray
SetVariable
Push null
DefineFunction - {
  Push 10
  Return
}
Push "length", 3, "a"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "a"
GetVariable
Push "length"
GetMember
Trace
Push null
DefineFunction - {
  Push 20
  Return
}
Push "2", 3, "a"
GetVariable
Push "addProperty"
CallMethod
Pop
Push 0, "a"
GetVariable
Push "pop"
CallMethod
Trace
)";
    EXPECT_EQ(runScript(7, src), "10\n3\n");
}

// Action blocks share one stack and pass their constant pool on to the next
// block; a frame run by Call works on its caller's stack but keeps its pool
// to itself.
TEST(Semantics, BlocksShareTheStackAndHandTheirPoolOn)
{
    FakeHost host;
    host.start(6);
    auto& vm = host.vm();
    auto called = assemble("ConstantPool \"a\"\nPush c0");
    host.onCallFrame = [&](FakeHost::Clip&, int) { vm.runActions(called, host.root().object); };
    vm.runActions(assemble("ConstantPool \"A\"\nPush c0\nConstantPool \"B\""), host.root().object);
    vm.runActions(assemble("Push c0\nAdd2\nTrace"), host.root().object);
    vm.runActions(assemble("ConstantPool \"b\"\nPush 1\nCall\nPush c0\nAdd2\nTrace"), host.root().object);
    EXPECT_EQ(host.output(), "AB\nab\n");
}

TEST(Semantics, FunctionsLeaveWhatTheyPushOnTheirCallersStack)
{
    // f pushes "x" and returns nothing; it also pops more than it pushed,
    // which must not take the caller's "keep".
    const char* src = R"(
DefineFunction f {
  Pop
  Pop
  Push "x"
}
Push "keep", 0, "f"
CallFunction
Pop
Trace
Trace
)";
    EXPECT_EQ(runScript(7, src), "x\nkeep\n");
}

TEST(Semantics, ThisIsTheFramesOwnAndOnlyInItsOwnCase)
{
    // Assigning `this` changes it for the rest of the frame, not for the
    // caller nor for the functions it calls.
    const char* replaced = R"(
DefineFunction inner {
  Push "this"
  GetVariable
  Trace
}
DefineFunction outer {
  Push "this", 12
  SetVariable
  Push 0, "inner"
  CallFunction
  Pop
  Push "this"
  GetVariable
  Trace
}
Push 0, "outer"
CallFunction
Pop
Push "this"
GetVariable
Trace
)";
    EXPECT_EQ(runScript(7, replaced), "_level0\n12\n_level0\n");
    // Version 6 folds the case of names, but "THIS" is a variable: the clip
    // in the scope answers it with itself, while `this` is the new object.
    const char* otherCase = R"(
DefineFunction2 f 2 0x1 {
  Push r1
  TypeOf
  Trace
  Push "THIS"
  GetVariable
  Trace
}
Push 0, "f"
NewObject
Pop
)";
    EXPECT_EQ(runScript(6, otherCase), "object\n_level0\n");
}

TEST(Semantics, AccessorsThatReachThemselvesAreCutOff)
{
    // A getter that reads its own property: 65 runs, the innermost read
    // gives undefined, and the script carries on.
    const char* src = R"(
Push "o", 0
InitObject
SetVariable
Push null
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
Push "p"
GetMember
Trace
Push "end"
Trace
)";
    std::string out = runScript(7, src);
    std::string expected;
    for (int i = 0; i < 65; ++i) expected += "get\n";
    expected += "undefined\nend\n";
    EXPECT_EQ(out, expected);
}

TEST(Semantics, AMoviesRecursionDepthCountsTheBlockThatStartsIt)
{
    // ScriptLimits depth 5: four calls, then the whole block is abandoned.
    const char* src = R"(
DefineFunction r {
  Push "in"
  Trace
  Push 0, "r"
  CallFunction
  Pop
}
Push 0, "r"
CallFunction
Pop
Push "after"
Trace
)";
    player::avm1::VmLimits limits;
    limits.applyMovieLimits(5, 0);
    FakeHost host;
    host.start(8, limits);
    host.vm().runActions(assemble(src), host.root().object);
    EXPECT_EQ(host.output(), "in\nin\nin\nin\n");
}

TEST(Semantics, ScriptMethodsOfPrimitivesSeeAFreshWrapper)
{
    // String.prototype.keep stores `this` in the array it is given: each
    // call on the same text wraps it anew, as an object.
    const char* src = R"(
Push "String"
GetVariable
Push "prototype"
GetMember
Push "keep"
DefineFunction - saved {
  Push "this"
  GetVariable
  Push 1, "saved"
  GetVariable
  Push "push"
  CallMethod
  Pop
}
SetMember
Push 0
InitArray
Push "kept"
StackSwap
SetVariable
Push "kept"
GetVariable
Push 1, "text"
Push "keep"
CallMethod
Pop
Push "kept"
GetVariable
Push 1, "text"
Push "keep"
CallMethod
Pop
Push "kept"
GetVariable
Push 0
GetMember
TypeOf
Trace
Push "kept"
GetVariable
Push 0
GetMember
Push "kept"
GetVariable
Push 1
GetMember
StrictEquals
Trace
Push "kept"
GetVariable
Push 1
GetMember
Push "length"
GetMember
Trace
Push "text"
Push "charAt"
GetMember
TypeOf
Trace
)";
    EXPECT_EQ(runScript(6, src), "object\nfalse\n4\nfunction\n");
}

TEST(Semantics, AReplacedStringConstructorWrapsTextForMemberReads)
{
    const char* src = R"(
Push "text"
Push "length"
GetMember
Trace
Push "_global"
GetVariable
Push "String"
DefineFunction - {
  Push "this"
  GetVariable
  Push "id", "wrapped"
  SetMember
}
SetMember
Push "text"
Push "id"
GetMember
Trace
Push "text"
Push "length"
GetMember
Trace
Push "text"
Push "charAt"
GetMember
TypeOf
Trace
)";
    // Every member read, length too, goes through the script's class: its
    // plain instances have no length (the recorded output of a movie that
    // puts String behind a getter shows the class called for length).
    EXPECT_EQ(runScript(6, src), "4\nwrapped\nundefined\nundefined\n");
}
