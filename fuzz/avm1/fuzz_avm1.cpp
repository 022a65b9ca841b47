// First byte picks the file version, the rest is one action block run on a
// lone root clip with a small budget, then disassembled.
#include <cstddef>
#include <cstdint>
#include <span>

#include "player/avm1/ClipObject.h"
#include "player/avm1/Disassembler.h"
#include "player/avm1/Vm.h"

namespace {

using namespace player::avm1;

// Stands in for a movie with a single clip: level 0 returns `root` and every other lookup returns
// null, empty or zero. Commands such as play or gotoFrame do nothing, so scripts only reach the VM
// and this one clip.
class LoneClipHost : public Host {
public:
    void trace(const std::string&) override {}
    // Each call advances the clock by 10 ms (10, 20, 30, ...), so elapsed time keeps growing
    // without depending on the real clock, and runs can be repeated.
    double timerMs() override { return clock += 10; }
    // A fixed instant, so date results are the same on every run.
    double dateMs() override { return 981173106000.0; }
    ClipObject* level(int n) override { return n == 0 ? root : nullptr; }
    ClipObject* parent(ClipObject*) override { return nullptr; }
    ClipObject* child(ClipObject*, std::string_view) override { return nullptr; }
    std::string name(ClipObject*) override { return ""; }
    int levelOf(ClipObject*) override { return 0; }
    // Each property reads as its own enumerator value, which gives distinct and repeatable
    // numbers.
    Value getProperty(Vm&, ClipObject*, ClipProperty p) override { return Value(static_cast<int>(p)); }
    void setProperty(Vm&, ClipObject*, ClipProperty, const Value&) override {}
    void gotoFrame(ClipObject*, int, bool) override {}
    int frameOfLabel(ClipObject*, std::string_view) override { return 0; }
    void play(ClipObject*) override {}
    void stop(ClipObject*) override {}
    void nextFrame(ClipObject*) override {}
    void prevFrame(ClipObject*) override {}

    ClipObject* root = nullptr;
    double clock = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    // data[0] % 7 is 0 to 6, so the version is 4 to 10: a first byte of 9 gives 4 + 2 = 6.
    int version = 4 + data[0] % 7;
    std::span<const std::uint8_t> code(data + 1, size - 1);
    LoneClipHost host;
    VmLimits limits;
    limits.instructionBudget = 20000;
    limits.maxStack = 10000;
    Vm vm(host, version, limits);
    // The root comes from the VM, so it can only be set once the VM exists, and it must be set
    // before the actions run so that level(0) finds it.
    host.root = vm.makeClip(1);
    vm.runActions(code, host.root);
    vm.runTimers();
    Object* roots[] = {host.root};
    // The root clip is the only root, so anything the script left unreachable from it can be
    // collected.
    vm.collectGarbage(roots);
    (void)disassemble(code);
    return 0;
}
