#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "player/avm1/AccessorsInUse.h"
#include "player/avm1/ActionReader.h"
#include "player/avm1/ArrayObject.h"
#include "player/avm1/ClipObject.h"
#include "player/avm1/FunctionObject.h"
#include "player/avm1/Heap.h"
#include "player/avm1/Host.h"
#include "player/avm1/Scope.h"
#include "player/avm1/Value.h"

namespace player::avm1 {

struct VmLimits {
    // Actions one top-level run may execute before it is stopped.
    std::uint64_t instructionBudget = 10'000'000;
    // Nested function calls; the old player allowed 256.
    int maxCallDepth = 256;
    std::size_t maxStack = 1u << 20;
    std::size_t maxScopeDepth = 1000;
    // Wall-clock time one top-level run may take: actions differ widely in
    // cost (a loop that keeps lengthening a text copies more each time).
    double maxRunSeconds = 15.0;
    // Longest text a script may build; beyond it the run stops instead of
    // exhausting memory.
    std::size_t maxTextLength = 64u << 20;

    // A movie's own ScriptLimits: its recursion depth counts the action
    // block that starts the calls, so a depth of 5 leaves room for 4 calls.
    // Its timeout can shorten the run time but never lengthen it past the
    // player's; 0 leaves either as it is.
    void applyMovieLimits(int maxRecursion, int timeoutSeconds)
    {
        if (maxRecursion > 0) maxCallDepth = maxRecursion - 1;
        if (timeoutSeconds > 0 && timeoutSeconds < maxRunSeconds) maxRunSeconds = timeoutSeconds;
    }
};

// A value thrown by a script (ActionThrow); catchable by try.
struct ScriptThrow {
    Value value;
};

struct Frame;

// The ActionScript 1/2 virtual machine of one movie.
class Vm {
public:
    Vm(Host& host, int swfVersion, VmLimits limits = {});
    ~Vm();
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    Host& host() { return host_; }
    Heap& heap() { return heap_; }
    int version() const { return version_; }
    const VmLimits& limits() const { return limits_; }
    Object* global() { return global_; }

    // Runs an action block (DoAction, DoInitAction, a clip event) with clip
    // as `this` and target. False when it stopped on an error or an
    // uncaught throw; the reason went to Host::warning.
    bool runActions(std::span<const std::uint8_t> code, ClipObject* clip);

    // A fresh action budget and time limit for an outermost run.
    void startBudget();
    bool pastDeadline() const { return std::chrono::steady_clock::now() > deadline_; }
    // A turn is one frame of the host: its runs together may take no longer
    // than one run may, however many events, intervals and frame scripts
    // it holds. Outside a turn, each run has its own time.
    void beginTurn();
    void endTurn() { turnDeadline_ = std::chrono::steady_clock::time_point::max(); }
    bool turnOver() const { return std::chrono::steady_clock::now() > turnDeadline_; }
    // Building a text copies it, so its length is charged to the action
    // budget; the run stops when the budget or the length limit is passed.
    void checkTextLength(std::size_t length);

    // Actions the last top-level run executed (for benchmarks and reports).
    std::uint64_t actionsRun() const { return limits_.instructionBudget - budgetLeft_; }

    // The script object for a host clip, with MovieClip.prototype.
    ClipObject* makeClip(std::uintptr_t handle);

    // The frame is over: values its scripts left on the stack are dropped.
    void endFrame() { sharedStack_.clear(); }

    // Runs the setInterval callbacks that are due at Host::timerMs();
    // afterEach, if given, runs after every callback (the host's queued
    // scripts go before the next one).
    void runTimers(const std::function<void()>& afterEach = {});
    // Calls object[name](args) if it is a function (onEnterFrame, onLoad...),
    // with the same limits and error reporting as runActions.
    bool callHandler(Object* object, std::string_view name, std::span<const Value> args = {});
    // Frees unreachable objects; the host names the clips it still holds.
    void collectGarbage(std::span<Object* const> hostRoots);

    // Conversions as the file version asks for them.
    Value toPrimitive(const Value& v, bool preferString = false);
    // The primitive Add2 works on, and the text of an object from toString.
    Value toPrimitiveForAdd(const Value& v);
    std::string objectText(const Value& v);
    double toNumber(const Value& v);
    std::string toString(const Value& v);
    bool toBoolean(const Value& v);
    std::int32_t toInt32(const Value& v);
    double toInteger(const Value& v);
    Object* toObject(const Value& v);
    std::string typeOf(const Value& v);

    // Comparisons of Equals2, StrictEquals and Less2 (undefined: NaN involved).
    bool looseEquals(const Value& a, const Value& b);
    static bool strictEquals(const Value& a, const Value& b);
    // StrictEquals as scripts see it: clips compare by their paths.
    bool scriptStrictEquals(const Value& a, const Value& b);
    Value lessThan(const Value& a, const Value& b);
    Value add(const Value& a, const Value& b);

    // Member access with getters, setters, watchers and clip properties.
    Value getMember(const Value& object, std::string_view name);
    void setMember(const Value& object, std::string_view name, const Value& value);
    bool hasMember(Object* object, std::string_view name);
    // True for "__proto__", in any case where names ignore case.
    bool isProtoName(std::string_view name) const;
    bool deleteMember(Object* object, std::string_view name);
    // Calls; `home` is the prototype the method was found on (for super).
    Value call(const Value& function, const Value& self, std::span<const Value> args, Object* home = nullptr);
    Value callMethod(const Value& object, std::string_view name, std::span<const Value> args);
    Value construct(const Value& constructor, std::span<const Value> args);
    bool instanceOf(Object* object, Object* constructor);
    // Names a for..in loop visits, in the order it visits them.
    std::vector<std::string> enumerate(Object* object);

    [[noreturn]] void throwValue(const Value& value) { throw ScriptThrow{value}; }
    // Logs a thrown value that no script caught.
    void reportUncaught(const Value& thrown);
    bool constructing() const { return constructing_; }
    // True when the innermost running script function was called by `new`.
    bool scriptConstructed() const;
    // A native constructor that rejects its arguments calls this: the `new`
    // expression then gives undefined instead of the half-made instance.
    void refuseConstruction() { constructionRefused_ = true; }

    // Builders for built-ins.
    Object* newObject();
    ArrayObject* newArray();
    ArrayObject* newArray(std::span<const Value> items);
    FunctionObject* newNative(NativeFn fn, NativeFn constructor = nullptr);
    // A native constructor with its prototype wired up.
    FunctionObject* newClass(NativeFn fn, NativeFn constructor, Object* prototype);
    // A function with a prototype names Function as its own constructor.
    void linkToFunctionClass(Object* fn);
    void arraySetLength(ArrayObject* array, std::uint32_t length);
    void arrayPush(ArrayObject* array, const Value& v);

    // Prototypes of the built-in classes.
    struct Protos {
        Object* object = nullptr;
        Object* function = nullptr;
        Object* array = nullptr;
        Object* string = nullptr;
        Object* number = nullptr;
        Object* boolean = nullptr;
        Object* date = nullptr;
        Object* movieClip = nullptr;
    } protos;
    // Movies of version 6 and older share one set of built-ins, later ones
    // another: a loaded movie of the other kind gets its own set when it
    // first runs. setup runs now, and on each set made later, for the
    // members a host adds to the built-ins.
    void addBuiltinsSetup(std::function<void(Vm&)> setup);

    // Paths and targets.
    std::string targetPath(ClipObject* clip, bool slashSyntax = false);
    ClipObject* resolveTarget(ClipObject* base, std::string_view path);
    // Where a path leads when objects may stand on it too ("/obj:a.b").
    Object* resolvePath(ClipObject* base, std::string_view path);
    ClipObject* rootOf(ClipObject* clip);
    // The player's complaint, logged with the trace output, when a path
    // step or a delete lands on a text, number or boolean.
    void warnPrimitiveInPath();
    // A "Warning: " line where trace output goes; past a hundred the player
    // says so once and stays quiet.
    void scriptWarning(const std::string& text);
    // The clip a reference stands for: itself, or for a removed clip the
    // one now at its old path (nullptr when there is none).
    ClipObject* liveClip(ClipObject* clip);
    // The object a scope link looks names up on: a clip as liveClip finds
    // it, and for a dead clip the root of the level it was on.
    Object* scopeObject(Object* o);

    // Interval timers (setInterval / clearInterval).
    // once: a timeout, gone after its one call.
    int addInterval(const Value& target, const Value& methodOrFunction, double delayMs, std::vector<Value> args,
                    bool once = false);
    bool clearInterval(int id);

    // Calls object[method](args) at the next runTimers(): the way built-ins
    // report the end of a load (onLoad, onLoadError) a frame later.
    // A load's progress shows on its object only when the data arrives:
    // `first` is stored on the object (with the flags given) right before the call.
    struct PresetProperty {
        std::string name;
        Value value;
        std::uint32_t flags = 0;
    };
    void defer(const Value& object, std::string method, std::vector<Value> args,
               std::vector<PresetProperty> first = {});
    // Calls broadcastMessage(message, args) on a global broadcaster such as
    // Key, Mouse or Stage; the player uses it to deliver its events.
    void broadcast(std::string_view object, std::string_view message, std::span<const Value> args = {});

    double random01();
    // Dates: milliseconds since 1970 in local time offset.
    double nowDateMs() { return host_.dateMs(); }

    // Frame-level state a native function may need (the running target).
    ClipObject* currentTarget() const;
    AccessorsInUse& accessorsInUse() { return accessorsInUse_; }

private:
    friend class Interpreter;
    struct Interval {
        Value target;
        Value method;
        double delay;
        double due;
        std::vector<Value> args;
        bool once = false;
    };

    void installBuiltins();
    // Switches the running version, and the built-ins with it when the
    // version crosses from one set's kind to the other's.
    void enterVersion(int version);
    // Gives back the running version (and its built-ins) when a run of
    // another movie's code ends, however it ends.
    class VersionScope {
    public:
        explicit VersionScope(Vm& vm) : vm_(vm), saved_(vm.version_) {}
        ~VersionScope() { vm_.enterVersion(saved_); }
        VersionScope(const VersionScope&) = delete;
        VersionScope& operator=(const VersionScope&) = delete;

    private:
        Vm& vm_;
        int saved_;
    };
    AccessorsInUse accessorsInUse_;
    // How deep finding the clip now at a removed clip's path has nested.
    int revivingClips_ = 0;
    struct BuiltinSet {
        Object* global = nullptr;
        Protos protos;
    };
    // The set of the other kind of movie than the running one (none yet
    // when global is null).
    BuiltinSet otherBuiltins_;
    std::vector<std::function<void(Vm&)>> builtinsSetups_;
    // Runs work as an outermost script: fresh budget, errors reported to the host.
    template <class Work>
    bool guarded(Work&& work);
    Value callScript(FunctionObject* fn, const Value& self, std::span<const Value> args, Object* home,
                     bool constructed = false);
    Value getMemberOfObject(Object* o, const Value& self, std::string_view name);
    // holder: the object the property was found on (super starts above it).
    Value readProperty(Property* p, const Value& self, Object* holder = nullptr);
    Value callAccessor(Object* accessor, const Value& self, std::span<const Value> args, Object* holder = nullptr);
    Object* pathStep(Object* from, std::string_view name);
    static bool protoChainEnds(Object* o);

    Host& host_;
    int version_;
    int scriptWarnings_ = 0;
    VmLimits limits_;
    Heap heap_;
    Object* global_ = nullptr;
    int callDepth_ = 0;
    std::uint64_t budgetLeft_ = 0;
    std::chrono::steady_clock::duration runTime() const;
    std::chrono::steady_clock::time_point deadline_{};
    std::chrono::steady_clock::time_point turnDeadline_ = std::chrono::steady_clock::time_point::max();
    bool constructing_ = false;
    bool constructionRefused_ = false;
    // A throw that waits for the running action to complete.
    std::optional<Value> pendingThrow_;
    std::vector<Frame*> frames_;
    // Action blocks share one stack and hand their constant pool on: what
    // one block leaves is there for the next.
    std::vector<Value> sharedStack_;
    ConstantList sharedConstants_;
    std::map<int, Interval> intervals_;
    struct Deferred {
        Value object;
        std::string method;
        std::vector<Value> args;
        std::vector<PresetProperty> first;
    };
    std::vector<Deferred> deferred_;
    int nextInterval_ = 1;
    std::mt19937 rng_{0x5EED};
};

}  // namespace player::avm1
