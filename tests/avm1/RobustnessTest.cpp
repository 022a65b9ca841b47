#include <gtest/gtest.h>

#include "Avm1TestSupport.h"
#include "player/avm1/Disassembler.h"

using namespace avm1test;
using namespace player::avm1;

TEST(Robustness, EndlessLoopIsStoppedByTheBudgetAndTheMoviePlaysOn)
{
    FakeHost host;
    host.start(7, VmLimits{.instructionBudget = 10000});
    EXPECT_FALSE(host.vm().runActions(assemble("top:\nJump top"), host.root().object));
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("too long"), std::string::npos);
    // The next script gets a fresh budget.
    EXPECT_TRUE(host.vm().runActions(assemble("Push \"alive\"\nTrace"), host.root().object));
    EXPECT_EQ(host.output(), "alive\n");
}

// Loops whose actions grow costlier: a text doubled without end stops at the
// length limit, a text lengthened a little each time at the time limit,
// long before the action budget would stop either.
TEST(Robustness, GrowingTextsStopAtTheLengthOrTimeLimit)
{
    struct Case {
        const char* name;
        const char* code;
        const char* reason;
        std::size_t maxText;
    } cases[] = {
        {"doubling", "Push \"s\", \"ab\"\nSetVariable\ntop:\nPush \"s\", \"s\"\nGetVariable\n"
                     "Push \"s\"\nGetVariable\nAdd2\nSetVariable\nJump top", "grew too long", 1u << 20},
        {"lengthening", "Push \"s\", \"\"\nSetVariable\ntop:\nPush \"s\", \"s\"\nGetVariable\n"
                        "Push \"0123456789abcdef0123456789abcdef\"\nStringAdd\nSetVariable\nJump top",
         "ran too long", 64u << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.start(7, VmLimits{.instructionBudget = 1'000'000'000, .maxRunSeconds = 0.5,
                               .maxTextLength = c.maxText});
        EXPECT_FALSE(host.vm().runActions(assemble(c.code), host.root().object));
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_NE(host.warnings[0].find(c.reason), std::string::npos) << host.warnings[0];
    }
}

// A loop that only copies a long text, without growing it, costs as much as
// the copying does: its run stops after a few thousand copies, where the
// action count alone would allow twenty thousand.
TEST(Robustness, CopyingLongTextsIsChargedToTheActionBudget)
{
    FakeHost host;
    host.start(7, VmLimits{.instructionBudget = 200'000, .maxRunSeconds = 60});
    EXPECT_FALSE(host.vm().runActions(assemble(R"(
Push "s", "0123456789abcdef"
SetVariable
Push "i", 0
SetVariable
grow:
Push "s", "s"
GetVariable
Push "s"
GetVariable
Add2
SetVariable
Push "s"
GetVariable
Push "length"
GetMember
Push 65536
Less2
If grow
copy:
Push "t", "s"
GetVariable
Push "!"
Add2
SetVariable
Push "i", "i"
GetVariable
Increment
SetVariable
Jump copy
)"), host.root().object));
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("ran too long"), std::string::npos) << host.warnings[0];
    ASSERT_TRUE(host.vm().runActions(assemble("Push \"i\"\nGetVariable\nTrace"), host.root().object));
    const int copies = std::stoi(host.output());
    EXPECT_GT(copies, 1000);
    EXPECT_LT(copies, 5000);
}

TEST(Robustness, RunawayRecursionStopsAtTheDepthLimit)
{
    FakeHost host;
    host.start(7);
    auto code = assemble(R"(
DefineFunction f {
  Push 0, "f"
  CallFunction
  Return
}
Push 0, "f"
CallFunction
Pop
Push "not reached"
Trace
)");
    EXPECT_FALSE(host.vm().runActions(code, host.root().object));
    EXPECT_EQ(host.output(), "");
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("256 levels"), std::string::npos);
}

// A frame that calls itself (twice, so that the calls would also multiply)
// stops the whole script at the depth limit of functions, with one message,
// and leaves the machine usable.
TEST(Robustness, AFrameCallingItselfStopsAtTheDepthLimit)
{
    FakeHost host;
    host.start(7, VmLimits{.instructionBudget = 1'000'000});
    auto frame = assemble("Push \"1\"\nCall\nPush \"1\"\nCall");
    int calls = 0;
    host.onCallFrame = [&](auto&, int number) {
        ++calls;
        EXPECT_EQ(number, 1);
        host.vm().runActions(frame, host.root().object);
    };
    EXPECT_FALSE(host.vm().runActions(frame, host.root().object));
    EXPECT_EQ(calls, 257);  // 256 nested runs; the next one is refused
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("256 levels"), std::string::npos);
    EXPECT_TRUE(host.vm().runActions(assemble("Push \"alive\"\nTrace"), host.root().object));
    EXPECT_EQ(host.output(), "alive\n");
}

TEST(Robustness, MalformedBlocksStopWithAnError)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> code;
    } cases[] = {
        {"length past end", {0x96, 0xFF, 0x00, 0x00}},
        {"header cut off", {0x96, 0x05}},
        {"push string without terminator", {0x96, 0x02, 0x00, 0x00, 'a'}},
        {"unknown push type", {0x96, 0x01, 0x00, 0x42}},
        {"function body past end", {0x9B, 0x05, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}},
        {"with body past end", {0x94, 0x02, 0x00, 0x40, 0x00}},
        {"try past end", {0x8F, 0x08, 0x00, 0x03, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 'e'}},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.start(7);
        EXPECT_FALSE(host.vm().runActions(c.code, host.root().object)) << c.name;
        EXPECT_EQ(host.warnings.size(), 1u) << c.name;
        // The disassembler reports the same break instead of reading on.
        EXPECT_NE(disassemble(c.code).find("error"), std::string::npos) << c.name;
    }
}

TEST(Robustness, UnknownActionsAreSkippedAndJumpsOutsideTheBlockEndIt)
{
    FakeHost host;
    host.start(7);
    // 0x70 (no operands) and 0xC0 (with a 1-byte payload) are defined by no version.
    auto code = assemble("Raw 70\nRaw C0 01 00 FF\nPush \"ok\"\nTrace\nRaw 99 02 00 00 10\nPush \"skipped\"\nTrace");
    EXPECT_TRUE(host.vm().runActions(code, host.root().object));
    EXPECT_EQ(host.output(), "ok\n");
}

TEST(Robustness, PopsFromAnEmptyStackGiveUndefined)
{
    EXPECT_EQ(runScript(7, "Add2\nTrace\nPop\nPop\nPush 3, \"f\"\nCallFunction\nTrace"), "NaN\nundefined\n");
}

TEST(Robustness, DisassemblerListsEveryActionWithOperands)
{
    auto code = assemble(R"(
ConstantPool "a" "b"
Push c0, 1, 2.5, "s", r1, true, null, undefined
DefineFunction2 f 3 0x5 r1:x 0:y {
  Return
}
If end
GetURL "FSCommand:quit" ""
end:
)");
    std::string text = disassemble(code);
    EXPECT_NE(text.find("ConstantPool \"a\" \"b\""), std::string::npos) << text;
    EXPECT_NE(text.find("Push c0, 1, 2.5, \"s\", r1, true, null, undefined"), std::string::npos) << text;
    EXPECT_NE(text.find("DefineFunction2 \"f\" (r1:x, y) size 1 registers 3 flags 0x0005"), std::string::npos) << text;
    EXPECT_NE(text.find("Return"), std::string::npos) << text;
    EXPECT_NE(text.find("GetURL \"FSCommand:quit\" \"\""), std::string::npos) << text;
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
}

TEST(Robustness, APrototypeLoopStopsTheScriptThatSearchesIt)
{
    // a.__proto__ = a; a.missing: the script ends there, found members still read.
    FakeHost host;
    host.start(7);
    EXPECT_FALSE(host.vm().runActions(assemble(R"(
Push "a", 0
InitObject
SetVariable
Push "a"
GetVariable
Push "__proto__", "a"
GetVariable
SetMember
Push "a"
GetVariable
Push "v", "found"
SetMember
Push "a"
GetVariable
Push "v"
GetMember
Trace
Push "a"
GetVariable
Push "missing"
GetMember
Trace
Push "not reached"
Trace
)"),
                                         host.root().object));
    EXPECT_EQ(host.output(), "found\n");
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("prototype"), std::string::npos);
}
