#include <benchmark/benchmark.h>

#include "Assembler.h"
#include "FakeHost.h"

using namespace avm1test;

namespace {

// o.sum += i * 2 for a million i, through the constant pool, registers
// and member access, as a compiler lays out such a loop.
const char* kLoop = R"(
ConstantPool "o", "sum", "Object"
Push c0, 0, c2
NewObject
SetVariable
Push c0
GetVariable
Push c1, 0
SetMember
Push 0
StoreRegister 1
Pop
top:
Push r1, 1000000
Less2
Not
If end
Push c0
GetVariable
Push c1, c0
GetVariable
Push c1
GetMember
Push r1, 2
Multiply
Add2
SetMember
Push r1
Increment
StoreRegister 1
Pop
Jump top
end:
Push c0
GetVariable
Push c1
GetMember
Trace
)";

void BM_ArithmeticAndPropertyLoop(benchmark::State& state)
{
    auto code = assemble(kLoop);
    double actions = 0;
    for (auto _ : state) {
        FakeHost host;
        host.start(8, player::avm1::VmLimits{.instructionBudget = 100'000'000});
        host.vm().runActions(code, host.root().object);
        actions += static_cast<double>(host.vm().actionsRun());
        if (host.output() != "999999000000\n") state.SkipWithError("wrong result");
    }
    state.counters["actions/s"] = benchmark::Counter(actions, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArithmeticAndPropertyLoop)->Unit(benchmark::kMillisecond);

}  // namespace
