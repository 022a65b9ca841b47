#include "player/avm1/Vm.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include "player/avm1/Interpreter.h"
#include "player/avm1/LevelName.h"
#include "player/avm1/SlashPath.h"
#include "player/avm1/NumberText.h"
#include "player/avm1/Utf8.h"
#include "player/avm1/builtins/PrimitiveWrap.h"
#include "player/swf/SwfError.h"

namespace player::avm1 {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Counts native and script calls alike so that mutual recursion through
// built-ins (valueOf calling toString calling valueOf...) also stops.
class DepthGuard {
public:
    DepthGuard(int& depth, int limit) : depth_(depth)
    {
        if (++depth_ > limit) {
            --depth_;
            throw ScriptError(std::to_string(limit) + " levels of recursion were exceeded");
        }
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

// "_level0.a.b" as slash syntax: "/a/b" (other levels keep their name: "_level2/a").
std::string slashPath(const std::string& dotted)
{
    std::size_t dot = dotted.find('.');
    std::string level = dotted.substr(0, dot);
    std::string rest = dot == std::string::npos ? std::string() : dotted.substr(dot);
    std::replace(rest.begin(), rest.end(), '.', '/');
    if (rest.empty()) rest = "/";
    return level == "_level0" ? rest : level + rest;
}

}  // namespace

std::int64_t arrayIndex(std::string_view name)
{
    if (name.empty() || name.size() > 10) return -1;
    if (name.size() > 1 && name[0] == '0') return -1;
    std::int64_t n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n <= 0xFFFFFFFE ? n : -1;
}

std::optional<std::int32_t> arrayLengthIndex(std::string_view name)
{
    bool negative = !name.empty() && name[0] == '-';
    if (negative) name.remove_prefix(1);
    // A leading zero makes a plain name ("04"), as it does for the elements.
    if (name.empty() || (name.size() > 1 && name[0] == '0')) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<std::int32_t>(negative ? 0u - n : n);
}

Vm::Vm(Host& host, int swfVersion, VmLimits limits)
    : host_(host), version_(swfVersion), limits_(limits), heap_(swfVersion, swfVersion >= 7)
{
    installBuiltins();
}

Vm::~Vm() = default;

// ---------------------------------------------------------------- running

void Vm::startBudget()
{
    budgetLeft_ = limits_.instructionBudget;
    pendingThrow_.reset();
    deadline_ = std::min(turnDeadline_, std::chrono::steady_clock::now() + runTime());
}

std::chrono::steady_clock::duration Vm::runTime() const
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(limits_.maxRunSeconds));
}

void Vm::beginTurn()
{
    turnDeadline_ = std::chrono::steady_clock::now() + runTime();
}

void Vm::checkTextLength(std::size_t length)
{
    if (length > limits_.maxTextLength) throw ScriptError("a text grew too long and the script was stopped");
    // Copying a kilobyte costs about what one action does; a loop that keeps
    // lengthening a text would otherwise run far past its time between checks.
    if (std::uint64_t cost = length >> 10; cost > 0) {
        if (cost >= budgetLeft_ || pastDeadline()) {
            budgetLeft_ = 0;
            throw ScriptError("a script ran too long and was stopped");
        }
        budgetLeft_ -= cost;
    }
}

namespace {

// Puts the running version back when a run of code ends, however it ends.

}  // namespace

bool Vm::runActions(std::span<const std::uint8_t> code, ClipObject* clip)
{
    // A loaded movie's actions follow the rules of its own version.
    VersionScope restoreVersion(*this);
    if (int own = clip ? host_.swfVersionOf(clip) : -1; own > 0) enterVersion(own);
    auto buffer = std::make_shared<const std::vector<std::uint8_t>>(code.begin(), code.end());
    Frame frame;
    frame.code = buffer;
    frame.scope = std::make_shared<const Scope>(Scope{clip, std::make_shared<const Scope>(Scope{global_, nullptr})});
    if (!clip) frame.scope = frame.scope->parent;
    frame.thisValue = Value(static_cast<Object*>(clip));
    frame.target = frame.originalTarget = clip;
    frame.locals = clip ? static_cast<Object*>(clip) : global_;
    frame.registers.resize(4);

    bool outermost = frames_.empty();
    if (outermost) startBudget();
    // A block run from another one (a called frame) works on its caller's
    // stack; its constant pool does not outlive it.
    Frame* caller = outermost ? nullptr : frames_.back();
    frame.stack = std::move(caller ? caller->stack : sharedStack_);
    frame.constants = caller ? caller->constants : sharedConstants_;
    frames_.push_back(&frame);
    bool ok = true;
    std::exception_ptr limitHit;
    try {
        // A frame that calls itself must end like a function that does.
        std::optional<DepthGuard> nested;
        if (!outermost) nested.emplace(callDepth_, limits_.maxCallDepth);
        Interpreter interp(*this, frame);
        interp.run(0, buffer->size());
    } catch (const ScriptThrow& t) {
        ok = false;
        reportUncaught(t.value);
    } catch (const ScriptError& e) {
        ok = false;
        // A limit stops the whole script, not just the called frame that
        // hit it: one message, and the caller's actions do not go on.
        if (outermost)
            host_.warning(std::string("script stopped: ") + e.what());
        else
            limitHit = std::current_exception();
    } catch (const swf::SwfError& e) {
        ok = false;
        host_.warning("script stopped: malformed action: " + e.message());
    }
    frames_.pop_back();
    // What blocks leave behind is bounded: a movie that keeps pushing
    // loses its oldest values.
    constexpr std::size_t kMaxLeftOver = 4096;
    if (frame.stack.size() > kMaxLeftOver)
        frame.stack.erase(frame.stack.begin(), frame.stack.end() - static_cast<std::ptrdiff_t>(kMaxLeftOver));
    if (caller != nullptr) {
        caller->stack = std::move(frame.stack);
    } else {
        sharedStack_ = std::move(frame.stack);
        sharedConstants_ = frame.constants;
    }
    if (limitHit) std::rethrow_exception(limitHit);
    return ok;
}

void Vm::reportUncaught(const Value& thrown)
{
    std::string text;
    try {
        text = toString(thrown);
    } catch (...) {
        text = "?";
    }
    // The player logs an exception nobody caught where trace output goes.
    scriptWarning("Uncaught exception, " + text);
    host_.warning("uncaught exception: " + text);
}

ClipObject* Vm::currentTarget() const
{
    return frames_.empty() ? nullptr : frames_.back()->target;
}

ClipObject* Vm::makeClip(std::uintptr_t handle)
{
    ClipObject* clip = heap_.make<ClipObject>(protos.movieClip, handle);
    // A clip of a loaded movie of the other kind answers to that movie's MovieClip.
    if (int own = host_.swfVersionOf(clip); own > 0 && (own < 7) != (version_ < 7)) {
        int running = version_;
        enterVersion(own);
        clip->setProto(protos.movieClip);
        enterVersion(running);
    }
    return clip;
}

void Vm::enterVersion(int version)
{
    if ((version < 7) != (version_ < 7)) {
        std::swap(global_, otherBuiltins_.global);
        std::swap(protos, otherBuiltins_.protos);
        if (!global_) {
            version_ = version;
            installBuiltins();
            for (auto& setup : builtinsSetups_) setup(*this);
        }
    }
    version_ = version;
    heap_.setSwfVersion(version);
}

void Vm::addBuiltinsSetup(std::function<void(Vm&)> setup)
{
    setup(*this);
    builtinsSetups_.push_back(std::move(setup));
}

void Vm::collectGarbage(std::span<Object* const> hostRoots)
{
    if (!frames_.empty()) return;  // objects on native C++ stacks are not roots
    std::vector<Object*> roots(hostRoots.begin(), hostRoots.end());
    for (const Protos* set : {&protos, &otherBuiltins_.protos}) {
        Object* const* p = &set->object;
        for (std::size_t i = 0; i < sizeof(Protos) / sizeof(Object*); ++i)
            if (p[i]) roots.push_back(p[i]);
    }
    roots.push_back(global_);
    if (otherBuiltins_.global) roots.push_back(otherBuiltins_.global);
    std::vector<Value> values;
    for (auto& [id, iv] : intervals_) {
        values.push_back(iv.target);
        values.push_back(iv.method);
        for (auto& a : iv.args) values.push_back(a);
    }
    for (auto& d : deferred_) {
        values.push_back(d.object);
        for (auto& a : d.args) values.push_back(a);
        for (auto& preset : d.first) values.push_back(preset.value);
    }
    values.insert(values.end(), sharedStack_.begin(), sharedStack_.end());
    heap_.collect(roots, values);
}

int Vm::addInterval(const Value& target, const Value& method, double delayMs, std::vector<Value> args, bool once)
{
    int id = nextInterval_++;
    double delay = std::isfinite(delayMs) && delayMs > 0 ? delayMs : 0;
    intervals_[id] = Interval{target, method, delay, host_.timerMs() + delay, std::move(args), once};
    return id;
}

bool Vm::clearInterval(int id)
{
    return intervals_.erase(id) > 0;
}

template <class Work>
bool Vm::guarded(Work&& work)
{
    if (frames_.empty()) startBudget();
    try {
        work();
        return true;
    } catch (const ScriptThrow& t) {
        reportUncaught(t.value);
    } catch (const ScriptError& e) {
        host_.warning(std::string("script stopped: ") + e.what());
    } catch (const swf::SwfError& e) {
        host_.warning("script stopped: malformed action: " + e.message());
    }
    return false;
}

bool Vm::callHandler(Object* object, std::string_view name, std::span<const Value> args)
{
    if (!object) return false;
    return guarded([&] {
        Value fn = getMember(Value(object), name);
        if (fn.isObject()) callMethod(Value(object), name, args);
    });
}

void Vm::runTimers(const std::function<void()>& afterEach)
{
    // Calls deferred while these run wait for the next round.
    std::vector<Deferred> ready;
    ready.swap(deferred_);
    for (const Deferred& d : ready) {
        if (Object* o = d.object.asObject())
            for (const PresetProperty& p : d.first) o->put(p.name, p.value, p.flags);
        guarded([&] { callMethod(d.object, d.method, d.args); });
    }
    double now = host_.timerMs();
    // An interval shorter than the frame fires as often as it fell due
    // since the last frame, earliest first, within a bound per frame.
    constexpr int kMaxCallsPerFrame = 1000;
    for (int calls = 0; calls < kMaxCallsPerFrame; ++calls) {
        auto it = std::min_element(intervals_.begin(), intervals_.end(),
                                   [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (it == intervals_.end() || it->second.due > now || turnOver()) break;
        Interval iv = it->second;
        // A timeout goes before its call. A zero delay would fire on every
        // check; the old player waited at least a millisecond.
        if (iv.once)
            intervals_.erase(it);
        else
        {
            // Calls missed within this check are made up; past it the next
            // one counts from now, as a long interval drifts with the frames.
            double next = iv.due + std::max(iv.delay, 1.0);
            it->second.due = next <= now ? next : now + std::max(iv.delay, 1.0);
        }
        guarded([&] {
            if (iv.target.isUndefined())
                call(iv.method, Value(), iv.args);
            else
                callMethod(iv.target, toString(iv.method), iv.args);
        });
        if (afterEach)
            afterEach();
    }
}

void Vm::defer(const Value& object, std::string method, std::vector<Value> args, std::vector<PresetProperty> first)
{
    // A script that keeps starting loads from its own onLoad would grow this forever.
    if (deferred_.size() < 4096)
        deferred_.push_back(Deferred{object, std::move(method), std::move(args), std::move(first)});
}

void Vm::broadcast(std::string_view object, std::string_view message, std::span<const Value> args)
{
    std::vector<Value> all{Value(std::string(message))};
    all.insert(all.end(), args.begin(), args.end());
    // Listeners of either set of built-ins hear the player's events.
    for (Object* global : {global_, otherBuiltins_.global}) {
        if (!global) continue;
        Value target = getMember(Value(global), object);
        if (target.isObject()) guarded([&] { callMethod(target, "broadcastMessage", all); });
    }
}

double Vm::random01()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
}

// ------------------------------------------------------------ conversions

Value Vm::toPrimitive(const Value& v, bool preferString)
{
    Object* o = v.asObject();
    if (!o) return v;
    if (o->kind() == ObjectKind::Clip) return preferString ? Value(targetPath(static_cast<ClipObject*>(o))) : v;
    if (preferString) return Value(objectText(v));
    // A number is wanted: valueOf alone decides, and an object it returns
    // stays an object (which then counts as NaN). An object without a
    // valueOf method (one with no prototype, like _global) is undefined.
    Value fn = getMember(v, "valueOf");
    if (fn.asObject() && fn.asObject()->kind() == ObjectKind::Function) {
        Value r = call(fn, v, {});
        return r.isObject() ? v : r;
    }
    return Value();
}

std::string Vm::objectText(const Value& v)
{
    // Only toString is asked, and only a text it answers counts. A throw
    // from it leaves the default text to the action, which completes and
    // then throws.
    try {
        Value fn = getMember(v, "toString");
        if (fn.asObject() && fn.asObject()->kind() == ObjectKind::Function) {
            Value r = call(fn, v, {});
            if (r.isString()) return r.asString();
        }
    } catch (const ScriptThrow& t) {
        if (frames_.empty()) throw;
        pendingThrow_ = t.value;
    }
    Object* o = v.asObject();
    return o && o->kind() == ObjectKind::Function ? "[type Function]" : "[type Object]";
}

Value Vm::toPrimitiveForAdd(const Value& v)
{
    Object* o = v.asObject();
    if (!o || o->kind() == ObjectKind::Clip) return v;
    // From version 6 a date asks toString where other objects ask valueOf;
    // an object answered stays an object, and without such a method the
    // value is undefined.
    bool date = o->kind() == ObjectKind::Date && version_ >= 6;
    Value fn = getMember(v, date ? "toString" : "valueOf");
    if (fn.asObject() && fn.asObject()->kind() == ObjectKind::Function) {
        Value r = call(fn, v, {});
        return r.isObject() ? v : r;
    }
    return Value();
}

double Vm::toNumber(const Value& v)
{
    switch (v.type()) {
    case ValueType::Undefined:
    case ValueType::Null: return version_ >= 7 ? kNaN : 0.0;
    case ValueType::Boolean: return v.asBool() ? 1.0 : 0.0;
    case ValueType::Number: return v.asNumber();
    case ValueType::String: return text::stringToNumber(v.asString(), version_);
    case ValueType::Object: {
        Object* o = v.asObject();
        // Version 4 knew no NaN from a conversion: what is no number is 0.
        double none = version_ < 5 ? 0.0 : kNaN;
        if (o->kind() == ObjectKind::Clip) return none;
        Value p = toPrimitive(v);
        if (p.isObject()) return none;
        return toNumber(p);
    }
    }
    return kNaN;
}

std::string Vm::toString(const Value& v)
{
    switch (v.type()) {
    case ValueType::Undefined: return version_ >= 7 ? "undefined" : "";
    case ValueType::Null: return "null";
    // Version 4 had no booleans and wrote them as numbers.
    case ValueType::Boolean:
        if (version_ < 5) return v.asBool() ? "1" : "0";
        return v.asBool() ? "true" : "false";
    case ValueType::Number: return text::numberToString(v.asNumber());
    case ValueType::String: return v.asString();
    case ValueType::Object: {
        Value p = toPrimitive(v, true);
        if (p.isObject()) return "[type Object]";
        return toString(p);
    }
    }
    return "";
}

bool Vm::toBoolean(const Value& v)
{
    switch (v.type()) {
    case ValueType::Undefined:
    case ValueType::Null: return false;
    case ValueType::Boolean: return v.asBool();
    case ValueType::Number: return v.asNumber() != 0 && !std::isnan(v.asNumber());
    case ValueType::String: {
        if (version_ >= 7) return !v.asString().empty();
        double n = text::stringToNumber(v.asString(), version_);
        return n != 0 && !std::isnan(n);
    }
    case ValueType::Object: return true;
    }
    return false;
}

std::int32_t Vm::toInt32(const Value& v)
{
    return text::toInt32(toNumber(v));
}

double Vm::toInteger(const Value& v)
{
    double n = toNumber(v);
    if (std::isnan(n)) return 0;
    if (std::isinf(n)) return n;
    return std::trunc(n);
}

Object* Vm::toObject(const Value& v)
{
    switch (v.type()) {
    case ValueType::Object: return v.asObject();
    case ValueType::Boolean: {
        Object* o = heap_.make<Object>(protos.boolean, ObjectKind::Boolean);
        o->primitive = v;
        return o;
    }
    case ValueType::Number: {
        Object* o = heap_.make<Object>(protos.number, ObjectKind::Number);
        o->primitive = v;
        return o;
    }
    case ValueType::String: {
        Object* o = heap_.make<Object>(protos.string, ObjectKind::String);
        o->primitive = v;
        // As on `new String(s)`: the wrapper carries its length (with(s) finds it).
        const std::string& text = v.asString();
        o->put("length", Value(static_cast<double>(version_ < 6 ? text.size() : utf8::length(text))), PropFlag::Hidden);
        return o;
    }
    default: return nullptr;
    }
}

std::string Vm::typeOf(const Value& v)
{
    switch (v.type()) {
    case ValueType::Undefined: return "undefined";
    case ValueType::Null: return "null";
    case ValueType::Boolean: return "boolean";
    case ValueType::Number: return "number";
    case ValueType::String: return "string";
    case ValueType::Object:
        switch (v.asObject()->kind()) {
        case ObjectKind::Clip: {
            // Text fields and buttons share the clips' machinery but are plain objects to scripts.
            auto* clip = static_cast<ClipObject*>(v.asObject());
            return host_.isTextField(clip) || host_.isButton(clip) ? "object" : "movieclip";
        }
        case ObjectKind::Function: return "function";
        default: return "object";
        }
    }
    return "undefined";
}

// ------------------------------------------------------------ comparisons

bool Vm::strictEquals(const Value& a, const Value& b)
{
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case ValueType::Undefined:
    case ValueType::Null: return true;
    case ValueType::Boolean: return a.asBool() == b.asBool();
    case ValueType::Number:
        // The old player called NaN strictly equal to itself.
        return a.asNumber() == b.asNumber() || (std::isnan(a.asNumber()) && std::isnan(b.asNumber()));
    case ValueType::String: return a.asString() == b.asString();
    case ValueType::Object: return a.asObject() == b.asObject();
    }
    return false;
}

bool Vm::scriptStrictEquals(const Value& a, const Value& b)
{
    // Clip references are paths: two clips of the same name under the same
    // parent are one clip to a comparison.
    if (Object *oa = a.asObject(), *ob = b.asObject();
        oa && ob && oa != ob && oa->kind() == ObjectKind::Clip && ob->kind() == ObjectKind::Clip) {
        std::string pa = targetPath(static_cast<ClipObject*>(oa));
        return !pa.empty() && pa == targetPath(static_cast<ClipObject*>(ob));
    }
    return strictEquals(a, b);
}

bool Vm::looseEquals(const Value& a, const Value& b)
{
    if (Object *oa = a.asObject(), *ob = b.asObject(); oa && ob && oa->kind() == ObjectKind::Clip &&
                                                      ob->kind() == ObjectKind::Clip)
        return scriptStrictEquals(a, b);
    if (version_ < 6 && a.isObject() && b.isObject() && a.asObject() != b.asObject()) {
        // Version 5 compared two objects by their values (two Number
        // objects holding 1 are equal).
        Value pa = toPrimitive(a);
        Value pb = toPrimitive(b);
        if (pa.isObject() || pb.isObject()) return false;
        return looseEquals(pa, pb);
    }
    if (a.type() == b.type()) return strictEquals(a, b);
    if (a.isNullish() && b.isNullish()) return true;
    if (a.isObject() && !b.isObject() && !b.isBool()) {
        Value p = toPrimitive(a);
        return !p.isObject() && looseEquals(p, b);
    }
    if (b.isObject() && !a.isObject() && !a.isBool()) {
        Value p = toPrimitive(b);
        return !p.isObject() && looseEquals(a, p);
    }
    if (a.isNullish() || b.isNullish()) return false;
    if (a.isBool()) return looseEquals(Value(a.asBool() ? 1.0 : 0.0), b);
    if (b.isBool()) return looseEquals(a, Value(b.asBool() ? 1.0 : 0.0));
    if (a.isNumber() && b.isString()) return a.asNumber() == toNumber(b);
    if (a.isString() && b.isNumber()) return toNumber(a) == b.asNumber();
    if (a.isObject() && !b.isObject()) {
        Value p = toPrimitive(a);
        return !p.isObject() && looseEquals(p, b);
    }
    if (b.isObject() && !a.isObject()) {
        Value p = toPrimitive(b);
        return !p.isObject() && looseEquals(a, p);
    }
    return false;
}

Value Vm::lessThan(const Value& a, const Value& b)
{
    // An object that stays an object after valueOf is never less nor
    // greater; the other side is then not converted at all.
    auto stuck = [](const Value& original, const Value& p) {
        return p.isObject() && original.asObject()->kind() != ObjectKind::Clip;
    };
    Value pa = toPrimitive(a);
    if (stuck(a, pa)) return Value(false);
    Value pb = toPrimitive(b);
    if (stuck(b, pb)) return Value(false);
    if (pa.isString() && pb.isString()) return Value(utf8::less(pa.asString(), pb.asString()));
    double x = toNumber(pa);
    double y = toNumber(pb);
    if (std::isnan(x) || std::isnan(y)) return Value();
    return Value(x < y);
}

Value Vm::add(const Value& a, const Value& b)
{
    // The right operand is converted first, as the old player did.
    Value pb = toPrimitiveForAdd(b);
    Value pa = toPrimitiveForAdd(a);
    if (pa.isString() || pb.isString()) {
        std::string left = toString(pa);
        std::string right = toString(pb);
        checkTextLength(left.size() + right.size());
        return Value(left + right);
    }
    // An object left over already had its valueOf asked: it is NaN now.
    auto number = [&](const Value& p) { return p.isObject() ? kNaN : toNumber(p); };
    return Value(number(pa) + number(pb));
}

// ---------------------------------------------------------------- members

namespace {

// Marks an accessor property in use while its getter, setter or version 6
// watcher runs (version 6).
class PropertyInUse {
public:
    PropertyInUse(AccessorsInUse& uses, const Object* owner, const std::string& name) : uses_(uses), key_{owner, name}
    {
        marked_ = uses_.mark(key_);
    }
    ~PropertyInUse()
    {
        if (marked_) uses_.unmark(key_);
    }
    PropertyInUse(const PropertyInUse&) = delete;
    PropertyInUse& operator=(const PropertyInUse&) = delete;

private:
    AccessorsInUse& uses_;
    AccessorsInUse::Key key_;
    bool marked_ = false;
};

class WatcherRun {
public:
    WatcherRun(AccessorsInUse& uses, const Object* o, const std::string& key) : uses_(uses), key_{o, key}
    {
        depth_ = uses_.enterWatcher(key_);
    }
    ~WatcherRun() { uses_.leaveWatcher(key_); }
    WatcherRun(const WatcherRun&) = delete;
    WatcherRun& operator=(const WatcherRun&) = delete;
    int depth() const { return depth_; }

private:
    AccessorsInUse& uses_;
    AccessorsInUse::Key key_;
    int depth_ = 0;
};

// A watcher may nest this deep before a write skips it.
int watcherDepthLimit(int version) { return version < 7 ? 1 : 65; }

// The old player let one getter or setter nest 65 deep; the access beyond
// that uses the stored value and the script goes on. Nothing: cut off.
std::optional<Value> runAccessor(Vm& vm, Object* accessor, const Value& self, std::span<const Value> args,
                                 Object* holder)
{
    constexpr int kMaxAccessorDepth = 65;
    if (!accessor || accessor->kind() != ObjectKind::Function) return Value();
    auto* fn = static_cast<FunctionObject*>(accessor);
    if (fn->accessorDepth >= kMaxAccessorDepth) return std::nullopt;
    ++fn->accessorDepth;
    struct Leave {
        FunctionObject* fn;
        ~Leave() { --fn->accessorDepth; }
    } leave{fn};
    return vm.call(Value(accessor), self, args, holder);
}

// owner: the object the property belongs to; holder: where super starts.
Value readAccessor(Vm& vm, Property* p, const Value& self, Object* owner, Object* holder)
{
    if (!p->accessor) return p->value;
    // A getter that reaches its own property again (directly, or through
    // the setter or a watcher in version 6; through a watcher at its depth
    // limit in version 7) reads the value stored behind it.
    if (vm.accessorsInUse().inUse(owner, p->name)) return p->value;
    if (!p->getter) return Value();
    Value stored = p->value;
    std::optional<PropertyInUse> busy;
    if (vm.version() < 7 && owner) busy.emplace(vm.accessorsInUse(), owner, p->name);
    std::optional<Value> got = runAccessor(vm, p->getter, self, {}, holder);
    return got ? std::move(*got) : stored;
}

}  // namespace

Value Vm::readProperty(Property* p, const Value& self, Object* holder)
{
    return readAccessor(*this, p, self, holder, holder);
}

Value Vm::callAccessor(Object* accessor, const Value& self, std::span<const Value> args, Object* holder)
{
    std::optional<Value> result = runAccessor(*this, accessor, self, args, holder);
    return result ? std::move(*result) : Value();
}

Value Vm::getMemberOfObject(Object* o, const Value& self, std::string_view name)
{
    if (name == "__proto__" && o->kind() == ObjectKind::Super) {
        // super stands for the prototype above the method's home: its
        // __proto__ is the one above that.
        auto* s = static_cast<SuperObject*>(o);
        Object* above = s->base() && s->base()->proto() ? s->base()->proto()->proto() : nullptr;
        return above ? Value(above) : Value();
    }
    if (o->kind() == ObjectKind::Function && version_ < 6 && !frames_.empty()) {
        // To version 5 scripts functions stand alone: no __proto__, nothing
        // inherited (so no call, apply, valueOf or toString), only their own
        // members. The player's own calls between scripts still reach them.
        Property* p = isProtoName(name) ? nullptr : o->findOwn(name);
        return p ? readAccessor(*this, p, self, o, nullptr) : Value();
    }
    if (isProtoName(name)) return o->proto() ? Value(o->proto()) : o->protoValue;
    switch (o->kind()) {
    case ObjectKind::Array:
        // A script's own accessor for length answers instead of the count.
        if (name == "length") {
            Property* own = o->findOwn(name);
            if (own && own->accessor) return readAccessor(*this, own, self, o, nullptr);
            return Value(static_cast<double>(static_cast<ArrayObject*>(o)->signedLength()));
        }
        break;
    case ObjectKind::Super: {
        auto* s = static_cast<SuperObject*>(o);
        Object* start = s->base() && s->base()->kind() != ObjectKind::Clip ? s->base()->proto() : nullptr;
        if (!start) return Value();
        Object* holder = nullptr;
        if (Property* p = start->find(name, &holder)) return readAccessor(*this, p, Value(s->thisObject()), holder, holder);
        return Value();
    }
    case ObjectKind::Clip: {
        auto* clip = liveClip(static_cast<ClipObject*>(o));
        if (!clip) return Value();
        o = clip;
        if (!name.empty() && name[0] == '_') {
            int idx = clipPropertyIndex(name);
            if (idx >= 0) return host_.getProperty(*this, clip, static_cast<ClipProperty>(idx));
            // A script's own variable of that name hides _root, _parent and _global.
            if (Property* p = o->findOwn(name)) return readAccessor(*this, p, self, o, nullptr);
            std::string lower(name);
            if (!heap_.caseSensitive())
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower == "_root") return Value(static_cast<Object*>(rootOf(clip)));
            if (lower == "_global" && version() >= 6) return Value(global_);
            if (lower == "_parent") {
                ClipObject* parent = host_.parent(clip);
                return parent ? Value(static_cast<Object*>(parent)) : Value();
            }
            if (int index = levelIndex(lower, true); index >= 0) {
                ClipObject* level = host_.level(index);
                return level ? Value(static_cast<Object*>(level)) : Value();
            }
        }
        if (Value hosted; host_.getHostMember(clip, name, hosted)) return hosted;
        if (Property* p = o->findOwn(name)) return readAccessor(*this, p, self, o, nullptr);
        if (ClipObject* child = host_.child(clip, name)) return Value(static_cast<Object*>(child));
        break;
    }
    default: break;
    }
    Object* holder = nullptr;
    if (Property* p = o->find(name, &holder)) return readAccessor(*this, p, self, holder, holder);
    // A prototype chain that never ends (a.__proto__ = a) stops the script
    // that searched it, as it did in the old player.
    if (!frames_.empty() && !protoChainEnds(o)) throw ScriptError("a prototype chain loops without end");
    return Value();
}

bool Vm::protoChainEnds(Object* o)
{
    for (int depth = 0; o; ++depth, o = o->proto())
        if (depth >= 256) return false;
    return true;
}

Value Vm::getMember(const Value& object, std::string_view name)
{
    switch (object.type()) {
    case ValueType::Object: return getMemberOfObject(object.asObject(), object, name);
    default: break;
    }
    // A script that replaced the global class of the type has that class
    // wrap the value for each member read.
    if (std::optional<Value> wrapped = wrapThroughReplacedClass(*this, object))
        return wrapped->isObject() ? getMember(*wrapped, name) : Value();
    switch (object.type()) {
    case ValueType::String:
        if (name == "length") {
            const std::string& s = object.asString();
            return Value(static_cast<double>(version_ < 6 ? s.size() : utf8::length(s)));
        }
        return protos.string ? getMemberOfObject(protos.string, object, name) : Value();
    case ValueType::Number: return getMemberOfObject(protos.number, object, name);
    case ValueType::Boolean: return getMemberOfObject(protos.boolean, object, name);
    default: return Value();
    }
}

bool Vm::hasMember(Object* o, std::string_view name)
{
    if (o->kind() == ObjectKind::Clip) {
        auto* clip = static_cast<ClipObject*>(o);
        if (!name.empty() && name[0] == '_' && (clipPropertyIndex(name) >= 0)) return true;
        if (o->findOwn(name)) return true;
        // A clip with a parent answers _parent as a variable in its scope.
        if (name.size() == 7 && name[0] == '_' && !o->find(name)) {
            std::string lower(name);
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if ((heap_.caseSensitive() ? name == "_parent" : lower == "_parent") && liveClip(clip) &&
                host_.parent(liveClip(clip)))
                return true;
        }
        if (host_.child(clip, name)) return true;
    }
    if (o->kind() == ObjectKind::Array && name == "length") return true;
    // __proto__ lives outside the property table, but a scope lookup (a
    // with block on a wrapped number) still finds it there.
    if (name.size() == 9 && (o->proto() || !o->protoValue.isUndefined())) {
        std::string lower(name);
        if (!heap_.caseSensitive())
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "__proto__") return true;
    }
    return o->find(name) != nullptr;
}

void Vm::setMember(const Value& object, std::string_view name, const Value& value)
{
    Object* o = object.asObject();
    if (!o) return;
    if (isProtoName(name)) {
        if (o->protoFlags & PropFlag::ReadOnly) return;
        Value stored = value;
        // A watcher sees __proto__ set like any other property.
        const Object::Watcher* watcher = nullptr;
        if (o->watchers)
            if (auto it = o->watchers->find("__proto__"); it != o->watchers->end()) watcher = &it->second;
        if (watcher && accessorsInUse_.watcherDepth({o, "__proto__"}) < watcherDepthLimit(version_)) {
            Object::Watcher w = *watcher;
            WatcherRun run(accessorsInUse_, o, "__proto__");
            Value old = o->proto() ? Value(o->proto()) : o->protoValue;
            Value args[] = {Value(std::string(name)), old, stored, w.userData};
            stored = call(Value(w.callback), Value(o), args);
            if (o->protoFlags & PropFlag::ReadOnly) return;
        }
        o->setProto(stored.asObject());
        o->protoValue = stored.isObject() ? Value() : stored;
        return;
    }
    if (o->kind() == ObjectKind::Super) o = static_cast<SuperObject*>(o)->thisObject();
    if (!o) return;
    if (o->kind() == ObjectKind::Clip) o = liveClip(static_cast<ClipObject*>(o));
    if (!o) return;
    if (o->kind() == ObjectKind::Clip && !name.empty() && name[0] == '_') {
        int idx = clipPropertyIndex(name);
        if (idx >= 0) {
            host_.setProperty(*this, static_cast<ClipObject*>(o), static_cast<ClipProperty>(idx), value);
            return;
        }
    }
    auto* array = o->kind() == ObjectKind::Array ? static_cast<ArrayObject*>(o) : nullptr;
    if (array && name == "length") {
        double n = toNumber(value);
        if (std::isfinite(n) && n >= 0) arraySetLength(array, static_cast<std::uint32_t>(std::min(n, 4294967295.0)));
        return;
    }

    Value stored = value;
    Property* own = o->findOwn(name);
    // Assigning a name the movie's version cannot see takes the property
    // over: from then on it holds the script's value, visible to it.
    if (Property* hidden = own ? nullptr : o->findOwnAnyVersion(name); hidden && !hidden->accessor) {
        hidden->flags &= ~(PropFlag::Version6 | PropFlag::NotVersion6 | PropFlag::Version7 | PropFlag::Version8 |
                           PropFlag::Version9 | PropFlag::Version10);
        own = o->findOwn(name);
    }
    if (own && (own->flags & PropFlag::ReadOnly)) return;
    Object* holder = nullptr;
    Property* found = own ? own : o->find(name, &holder);
    // An accessor keeps the last value written through it: a getter or
    // setter cut off from recursing, and a watcher's old value, see that.
    Object* accessorOwner = found && found->accessor ? (own ? o : holder) : nullptr;
    const bool v6 = version_ < 7;
    if (accessorOwner && accessorsInUse_.inUse(accessorOwner, found->name)) {
        found->value = stored;
        return;
    }
    std::optional<PropertyInUse> busy;
    if (accessorOwner && v6) busy.emplace(accessorsInUse_, accessorOwner, found->name);
    if (o->watchers) {
        std::string key(name);
        if (!heap_.caseSensitive())
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto it = o->watchers->find(key);
        // A watcher that keeps writing its own property is cut off: the
        // write beyond its depth stores the value unwatched.
        const int limit = watcherDepthLimit(version_);
        if (it != o->watchers->end() && accessorsInUse_.watcherDepth({o, key}) < limit) {
            Object::Watcher w = it->second;
            WatcherRun run(accessorsInUse_, o, key);
            // The deepest watcher run allowed sees the accessor's stored
            // value, as a version 6 one always does.
            if (accessorOwner && !busy && run.depth() >= limit) busy.emplace(accessorsInUse_, accessorOwner, found->name);
            Value old = own ? own->value : accessorOwner ? found->value : Value();
            Value args[] = {Value(std::string(name)), old, stored, w.userData};
            stored = call(Value(w.callback), Value(o), args);
            own = o->findOwn(name);  // the callback may have changed the object
            if (own && (own->flags & PropFlag::ReadOnly)) return;
        }
    }
    if (accessorOwner) {
        Object* home = own ? o : holder;
        found = accessorOwner->findOwn(name);
        if (found && found->accessor) {
            if (found->setter) runAccessor(*this, found->setter, Value(o), std::span<const Value>(&stored, 1), home);
            found = accessorOwner->findOwn(name);
            if (found && found->accessor) found->value = stored;
            return;
        }
    }
    if (o->kind() == ObjectKind::Clip && host_.setHostMember(static_cast<ClipObject*>(o), name, stored)) return;
    o->put(name, stored);
    if (array) {
        // Past the end in signed terms: the length follows, wrapping to a
        // negative one (which drops the elements below the old length).
        auto idx = arrayLengthIndex(name);
        if (idx && *idx >= array->signedLength()) arraySetLength(array, static_cast<std::uint32_t>(*idx) + 1u);
    }
}

bool Vm::isProtoName(std::string_view name) const
{
    constexpr std::string_view kProto = "__proto__";
    if (name.size() != kProto.size()) return false;
    if (heap_.caseSensitive()) return name == kProto;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kProto[i]) return false;
    return true;
}

bool Vm::deleteMember(Object* o, std::string_view name)
{
    if (o->kind() == ObjectKind::Super) return false;
    if (isProtoName(name)) {
        // Only a script that lifted its DontDelete may cut the chain.
        if ((o->protoFlags & PropFlag::DontDelete) || (!o->proto() && o->protoValue.isUndefined())) return false;
        o->setProto(nullptr);
        o->protoValue = Value();
        return true;
    }
    return o->remove(name);
}

void Vm::arraySetLength(ArrayObject* array, std::uint32_t length)
{
    const auto newLength = static_cast<std::int32_t>(length);
    const std::int32_t oldLength = array->signedLength();
    if (newLength < oldLength) {
        // Only walk the elements that exist; a huge length may be mostly holes.
        std::vector<std::string> drop;
        for (Property* p : array->allOwn()) {
            std::int64_t idx = arrayIndex(p->name);
            if (idx >= 0 && idx >= newLength && idx < oldLength) drop.push_back(p->name);
        }
        for (auto& n : drop) array->remove(n);
    }
    array->length = length;
}

void Vm::arrayPush(ArrayObject* array, const Value& v)
{
    array->put(std::to_string(array->length), v);
    ++array->length;
}

std::vector<std::string> Vm::enumerate(Object* o)
{
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    auto keyOf = [&](const std::string& n) {
        std::string k = n;
        if (!heap_.caseSensitive())
            for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return k;
    };
    // Each object's names are gathered nearest first, so an own name hides
    // the same name further up; but the inherited names are listed first,
    // the furthest prototype's leading.
    std::vector<std::vector<std::string>> levels;
    int depth = 0;
    for (Object* cur = o; cur && depth < 256; cur = cur->proto(), ++depth) {
        std::vector<std::string> own;
        cur->enumerableNames(own);
        // A clip lists its children after its own variables.
        if (cur == o && o->kind() == ObjectKind::Clip)
            for (auto& n : host_.childNames(static_cast<ClipObject*>(o)))
                own.push_back(std::move(n));
        auto& level = levels.emplace_back();
        for (auto& n : own)
            if (seen.insert(keyOf(n)).second) level.push_back(std::move(n));
    }
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        for (auto& n : *it) names.push_back(std::move(n));
    return names;
}

// ------------------------------------------------------------------ calls

Value Vm::call(const Value& function, const Value& self, std::span<const Value> args, Object* home)
{
    Object* o = function.asObject();
    if (!o || o->kind() != ObjectKind::Function) return Value();
    auto* fn = static_cast<FunctionObject*>(o);
    DepthGuard guard(callDepth_, limits_.maxCallDepth);
    if (fn->script()) return callScript(fn, self, args, home);
    bool wasConstructing = constructing_;
    constructing_ = false;
    Value r = fn->native()(*this, self, args);
    constructing_ = wasConstructing;
    return r;
}

Value Vm::callMethod(const Value& object, std::string_view name, std::span<const Value> args)
{
    Object* home = nullptr;
    Object* o = object.asObject();
    if (o) o->find(name, &home);
    if (home && home == o) home = o->proto();
    return call(getMember(object, name), object, args, home);
}

Value Vm::construct(const Value& constructor, std::span<const Value> args)
{
    Object* c = constructor.asObject();
    if (!c || c->kind() != ObjectKind::Function) return Value();
    auto* fn = static_cast<FunctionObject*>(c);
    Value protoValue = getMember(constructor, "prototype");
    Object* instance = heap_.make<Object>(protoValue.asObject());
    // A prototype that is no object still reads back as __proto__.
    if (!protoValue.isObject()) instance->protoValue = protoValue;
    // Instances name their class as `__constructor__` (from version 6)
    // and as `constructor`, the latter only when the class gave them a
    // prototype (version 5 always).
    if (version_ >= 6) instance->put("__constructor__", constructor, PropFlag::DontEnum);
    if (version_ < 6 || protoValue.isObject()) instance->put("constructor", constructor, PropFlag::DontEnum);
    DepthGuard guard(callDepth_, limits_.maxCallDepth);
    if (fn->script()) {
        callScript(fn, Value(instance), args, protoValue.asObject(), true);
        return Value(instance);
    }
    bool wasConstructing = constructing_;
    constructing_ = true;
    NativeFn native = fn->constructor() ? fn->constructor() : fn->native();
    Value r;
    constructionRefused_ = false;
    try {
        r = native(*this, Value(instance), args);
    } catch (...) {
        constructing_ = wasConstructing;
        constructionRefused_ = false;
        throw;
    }
    constructing_ = wasConstructing;
    if (constructionRefused_) {
        constructionRefused_ = false;
        return Value();
    }
    return r.isObject() ? r : Value(instance);
}

bool Vm::scriptConstructed() const
{
    return !frames_.empty() && frames_.back()->constructed;
}

bool Vm::instanceOf(Object* object, Object* constructor)
{
    if (!object || !constructor) return false;
    Object* proto = getMember(Value(constructor), "prototype").asObject();
    if (!proto) return false;
    std::vector<Object*> pending{object->proto()};
    int steps = 0;
    while (!pending.empty() && steps++ < 1024) {
        Object* p = pending.back();
        pending.pop_back();
        for (int depth = 0; p && depth < 256; p = p->proto(), ++depth) {
            if (p == proto) return true;
            for (Object* iface : p->interfaces) {
                Object* ip = getMember(Value(iface), "prototype").asObject();
                if (ip == proto) return true;
                if (ip) pending.push_back(ip->proto());
            }
        }
    }
    return false;
}

Value Vm::callScript(FunctionObject* fn, const Value& self, std::span<const Value> args, Object* home,
                       bool constructed)
{
    const ScriptFunction& sf = *fn->script();
    // A function keeps the rules of the movie whose timeline defined it,
    // wherever it is called from.
    VersionScope restoreVersion(*this);
    const int callerVersion = version_;
    if (int own = sf.target ? host_.swfVersionOf(sf.target) : -1; own > 0) enterVersion(own);
    Object* activation = heap_.make<Object>(nullptr, ObjectKind::Activation);
    Frame frame;
    frame.constructed = constructed;
    frame.code = sf.code;
    frame.constants = sf.constants;
    frame.scope = std::make_shared<const Scope>(Scope{activation, sf.scope});
    // A function runs on the clip it was defined on, found again by its path
    // if that clip was replaced; version 5 functions ran on the caller's
    // clip when a script called them.
    // Code of an old movie calling a function plainly, or calling an old
    // movie's function at all, gives it the caller's clip; the function then
    // plays by the rules of that clip's movie.
    ClipObject* callerClip = currentTarget();
    const bool plainCall = self.isNullish() || self.asObject() == global_;
    const bool onCaller = callerClip && callerVersion < 6 && (version_ < 6 || plainCall);
    ClipObject* target = sf.target && !onCaller ? sf.target : callerClip;
    if (onCaller && target)
        if (int v = host_.swfVersionOf(target); v > 0) enterVersion(v);
    // Version 5 functions closed over nothing: one called as a clip's
    // method acts on that clip, any other on its caller's, and its names
    // are those of that clip and the globals.
    Object* selfObject = self.asObject();
    if (version_ < 6 && selfObject && selfObject->kind() == ObjectKind::Clip)
        target = static_cast<ClipObject*>(selfObject);
    // A function whose clip is gone for good acts on the clip it is called
    // on, or else on the root of the level its clip was on.
    if (target && target->removed) {
        if (ClipObject* now = liveClip(target))
            target = now;
        else if (selfObject && selfObject->kind() == ObjectKind::Clip && liveClip(static_cast<ClipObject*>(selfObject)))
            target = liveClip(static_cast<ClipObject*>(selfObject));
        else
            target = static_cast<ClipObject*>(scopeObject(target));
    }
    if (version_ < 6 && target)
        frame.scope = std::make_shared<const Scope>(
            Scope{activation, std::make_shared<const Scope>(Scope{target, std::make_shared<const Scope>(Scope{global_, nullptr})})});
    // A plain call has no `this`; the function then sees the clip it acts on.
    // An old movie's function called by newer code takes `this` as given.
    bool fallback = self.isNullish() && target && !(callerVersion >= 6 && version_ < 6);
    frame.thisValue = fallback ? Value(static_cast<Object*>(target)) : self;
    // A primitive `this` goes through its global class when a script
    // replaced that; one that makes no object leaves the global object.
    if (!self.isObject() && !self.isNullish())
        if (std::optional<Value> wrapped = wrapThroughReplacedClass(*this, self))
            frame.thisValue = wrapped->isObject() ? *wrapped : Value(global_);
    frame.target = frame.originalTarget = target;
    frame.locals = activation;
    frame.callee = fn;
    frame.home = home;

    auto makeArguments = [&]() {
        ArrayObject* a = newArray(args);
        a->put("callee", Value(static_cast<Object*>(fn)), PropFlag::DontEnum);
        Value caller = frames_.empty() || !frames_.back()->callee ? Value::null()
                                                                   : Value(static_cast<Object*>(frames_.back()->callee));
        a->put("caller", caller, PropFlag::DontEnum);
        return a;
    };
    auto makeSuper = [&]() -> Value {
        Object* base = home;
        if (!base) {
            if (Object* s = self.asObject()) base = s->proto();
        }
        return Value(static_cast<Object*>(heap_.make<SuperObject>(self.asObject(), base)));
    };

    if (sf.function2) {
        frame.registers.resize(std::max<std::size_t>(sf.registerCount, 1));
        std::size_t r = 1;
        auto preload = [&](std::uint16_t flag, const Value& v) {
            if ((sf.flags & flag) && r < frame.registers.size()) frame.registers[r++] = v;
        };
        // Suppressing this or super wins over preloading it, but the register
        // is still taken (left undefined); arguments are preloaded either way.
        if (sf.flags & FnFlag::PreloadThis)
            preload(FnFlag::PreloadThis, (sf.flags & FnFlag::SuppressThis) ? Value() : frame.thisValue);
        if (sf.flags & FnFlag::PreloadArguments) preload(FnFlag::PreloadArguments, Value(makeArguments()));
        if (sf.flags & FnFlag::PreloadSuper)
            preload(FnFlag::PreloadSuper, (sf.flags & FnFlag::SuppressSuper) ? Value() : makeSuper());
        if (sf.flags & FnFlag::PreloadRoot) preload(FnFlag::PreloadRoot, Value(static_cast<Object*>(rootOf(target))));
        // A clip without a parent takes no register: what follows moves up.
        if (ClipObject* parent = target ? host_.parent(target) : nullptr)
            preload(FnFlag::PreloadParent, Value(static_cast<Object*>(parent)));
        if (sf.flags & FnFlag::PreloadGlobal) preload(FnFlag::PreloadGlobal, Value(global_));
        if (!(sf.flags & (FnFlag::PreloadArguments | FnFlag::SuppressArguments)))
            activation->put("arguments", Value(makeArguments()));
        if (!(sf.flags & (FnFlag::PreloadSuper | FnFlag::SuppressSuper))) activation->put("super", makeSuper());
        for (std::size_t i = 0; i < sf.params.size(); ++i) {
            Value arg = i < args.size() ? args[i] : Value();
            const auto& p = sf.params[i];
            if (p.reg != 0 && p.reg < frame.registers.size())
                frame.registers[p.reg] = arg;
            else if (p.reg == 0)
                activation->put(p.name, arg);
        }
    } else {
        frame.registers.resize(4);
        activation->put("arguments", Value(makeArguments()));
        // To version 5, super is an ordinary name.
        if (version_ >= 6) activation->put("super", makeSuper());
        for (std::size_t i = 0; i < sf.params.size(); ++i)
            activation->put(sf.params[i].name, i < args.size() ? args[i] : Value());
    }

    std::vector<Value>& callerStack = frames_.empty() ? sharedStack_ : frames_.back()->stack;
    frame.stack = std::move(callerStack);
    frame.stackFloor = frame.stack.size();
    frames_.push_back(&frame);
    try {
        Interpreter interp(*this, frame);
        interp.run(sf.begin, sf.end);
    } catch (...) {
        frames_.pop_back();
        callerStack = std::move(frame.stack);
        throw;
    }
    frames_.pop_back();
    callerStack = std::move(frame.stack);
    return frame.returnValue;
}

// ------------------------------------------------------------------ paths

ClipObject* Vm::liveClip(ClipObject* clip)
{
    // A reference to a removed clip finds the clip now at its path, as
    // references in the old player were paths; without one it is dead
    // (nullptr) and has no members.
    if (!clip->removed || clip->unloading || clip->removedPath.empty()) return clip;
    ClipObject* now = resolveTarget(host_.level(0), clip->removedPath);
    return now && !now->removed ? now : nullptr;
}

Object* Vm::scopeObject(Object* o)
{
    if (!o || o->kind() != ObjectKind::Clip) return o;
    auto* clip = static_cast<ClipObject*>(o);
    if (ClipObject* live = liveClip(clip)) return live;
    std::string_view path = clip->removedPath;
    std::string_view level = path.substr(0, path.find('.'));
    ClipObject* root = level.size() > 6 ? host_.level(std::atoi(std::string(level.substr(6)).c_str())) : nullptr;
    return root ? root : host_.level(0);
}

ClipObject* Vm::rootOf(ClipObject* clip)
{
    if (!clip) return host_.level(0);
    ClipObject* c = clip;
    for (int depth = 0; depth < 10000; ++depth) {
        // A clip with _lockroot set is the root of what it holds.
        if (Value locked; host_.getHostMember(c, "_lockroot", locked) && locked.isBool() && locked.asBool())
            return c;
        ClipObject* p = host_.parent(c);
        if (!p) return c;
        c = p;
    }
    return c;
}

std::string Vm::targetPath(ClipObject* clip, bool slash)
{
    // A clip whose content was replaced by a loaded movie names the clip now
    // there; one being unloaded keeps its old path; a dead one has none.
    if (clip && clip->removed) {
        if (clip->unloading) return slash ? slashPath(clip->removedPath) : clip->removedPath;
        ClipObject* now = liveClip(clip);
        if (!now || now == clip) return std::string();
        clip = now;
    }
    std::vector<std::string> names;
    ClipObject* c = clip;
    int level = -1;
    for (int depth = 0; c && depth < 10000; ++depth) {
        ClipObject* p = host_.parent(c);
        if (!p) {
            level = host_.levelOf(c);
            break;
        }
        names.push_back(host_.name(c));
        c = p;
    }
    std::string out;
    if (slash) {
        for (auto it = names.rbegin(); it != names.rend(); ++it) out += "/" + *it;
        if (out.empty()) out = "/";
        if (level > 0) out = "_level" + std::to_string(level) + out;
        return out;
    }
    out = "_level" + std::to_string(level < 0 ? 0 : level);
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += "." + *it;
    return out;
}

ClipObject* Vm::resolveTarget(ClipObject* base, std::string_view path)
{
    Object* o = resolvePath(base, path);
    return o && o->kind() == ObjectKind::Clip ? static_cast<ClipObject*>(o) : nullptr;
}

Object* Vm::resolvePath(ClipObject* base, std::string_view path)
{
    if (path.empty()) return base;
    if (version() < 5) return resolveSlashPath(*this, base, path);
    // Names part at '/', ':' and '.'. Once a slash was read, a dot no longer
    // parts names ("a/b.c" names the child "b.c") and ".." names the parent.
    // A run of ':' and '.' parts names like one of them; after a slash the
    // colons are skipped, and a slash may end the path.
    Object* cur = base;
    std::size_t i = 0;
    bool slash = false;
    bool afterSlash = false;
    auto skip = [&](std::string_view chars) {
        while (i < path.size() && chars.find(path[i]) != std::string_view::npos) ++i;
    };
    if (path[0] == '/') {
        cur = rootOf(base);
        i = 1;
        slash = afterSlash = true;
    } else {
        skip(":");
    }
    while (cur) {
        if (afterSlash) {
            if (i == path.size()) break;
            skip(":");
            if (i == path.size()) return nullptr;
        }
        std::string_view name;
        if (path.compare(i, 2, "..") == 0 && (i + 2 == path.size() || path[i + 2] == '/' || path[i + 2] == ':')) {
            name = "..";
            i += 2;
        } else {
            std::size_t j = std::min(path.find_first_of(slash ? "/:" : "/:.", i), path.size());
            name = path.substr(i, j - i);
            i = j;
        }
        if (name.empty()) return nullptr;
        cur = pathStep(cur, name);
        if (i == path.size()) break;
        if (path[i] != '/') skip(".:");
        afterSlash = i < path.size() && path[i] == '/';
        if (afterSlash) {
            slash = true;
            ++i;
        } else if (i == path.size()) {
            break;
        }
    }
    return cur;
}

Object* Vm::pathStep(Object* cur, std::string_view seg)
{
    if (cur->kind() == ObjectKind::Clip) {
        auto* clip = static_cast<ClipObject*>(cur);
        std::string lower(seg);
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (seg == ".." || lower == "_parent") return host_.parent(clip);
        if (lower == "_root") return rootOf(clip);
        if (int level = levelIndex(lower); level >= 0) return host_.level(level);
    } else if (seg == "..") {
        return nullptr;
    }
    Value v = getMember(Value(cur), seg);
    if (v.isString() || v.isNumber() || v.isBool()) {
        warnPrimitiveInPath();
        return nullptr;
    }
    Object* o = v.asObject();
    // A variable still naming a clip whose content a loaded movie
    // replaced gives way to the clip there now.
    if (o && o->kind() == ObjectKind::Clip && static_cast<ClipObject*>(o)->removed &&
        cur->kind() == ObjectKind::Clip)
        if (ClipObject* child = host_.child(static_cast<ClipObject*>(cur), seg)) o = child;
    // A variable naming a removed clip leads to the clip now at its path, or
    // nowhere. Finding that clip walks a path again, which may meet the same
    // variable: past a few turns the clip counts as gone.
    if (o && o->kind() == ObjectKind::Clip && static_cast<ClipObject*>(o)->removed) {
        if (revivingClips_ >= 4) return nullptr;
        ++revivingClips_;
        o = liveClip(static_cast<ClipObject*>(o));
        --revivingClips_;
    }
    return o;
}

void Vm::warnPrimitiveInPath()
{
    host_.trace("Parameters of primitive types are no longer coerced into the required type - Object.");
}

void Vm::scriptWarning(const std::string& text)
{
    constexpr int kMaxWarnings = 100;
    if (scriptWarnings_ > kMaxWarnings) return;
    ++scriptWarnings_;
    if (scriptWarnings_ > kMaxWarnings)
        host_.trace("Warning: Reached warning limit of " + std::to_string(kMaxWarnings));
    else
        host_.trace("Warning: " + text);
}

// --------------------------------------------------------------- builders

Object* Vm::newObject()
{
    return heap_.make<Object>(protos.object);
}

ArrayObject* Vm::newArray()
{
    return heap_.make<ArrayObject>(protos.array);
}

ArrayObject* Vm::newArray(std::span<const Value> items)
{
    ArrayObject* a = newArray();
    for (const Value& v : items) arrayPush(a, v);
    return a;
}

FunctionObject* Vm::newNative(NativeFn fn, NativeFn constructor)
{
    return heap_.make<FunctionObject>(protos.function, fn, constructor);
}

FunctionObject* Vm::newClass(NativeFn fn, NativeFn constructor, Object* prototype)
{
    FunctionObject* f = newNative(fn, constructor);
    f->put("prototype", Value(prototype), PropFlag::Hidden);
    prototype->put("constructor", Value(static_cast<Object*>(f)), PropFlag::DontEnum);
    linkToFunctionClass(f);
    return f;
}

void Vm::linkToFunctionClass(Object* fn)
{
    // Function.prototype names the Function class; Object is made before
    // it, and Function's own link comes once it exists.
    Property* p = protos.function ? protos.function->findOwn("constructor") : nullptr;
    if (p && !p->accessor) fn->put("constructor", p->value, PropFlag::DontEnum);
}

}  // namespace player::avm1
