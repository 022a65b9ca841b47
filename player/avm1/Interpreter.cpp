#include "player/avm1/Interpreter.h"

#include <array>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "player/avm1/LevelName.h"
#include "player/avm1/NumberText.h"
#include "player/avm1/SoundControl.h"
#include "player/avm1/Utf8.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/PrimitiveWrap.h"

namespace player::avm1 {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The character-code actions see half a character as the replacement character.
std::uint32_t wholeCode(std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit;
}

bool equalsLower(std::string_view name, std::string_view lower)
{
    return name.size() == lower.size() && std::equal(name.begin(), name.end(), lower.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool hasPathSyntax(const std::string& name)
{
    return name.find_first_of(":/") != std::string::npos;
}
// Where a path ends and the variable's name begins: the last ':', or the
// last '.' that is no part of "..".
std::size_t variableSplit(std::string_view name)
{
    std::size_t split = name.rfind(':');
    for (std::size_t k = name.size(); k-- > 0 && (split == std::string_view::npos || k > split);) {
        bool lone = name[k] == '.' && (k == 0 || name[k - 1] != '.') && (k + 1 == name.size() || name[k + 1] != '.');
        if (lone) return k;
    }
    return split;
}

// A frame number from a script's number: far beyond any timeline (frame
// counts are 16-bit) it stays far beyond, without overflowing an int.
int frameNumber(double n)
{
    return std::isnan(n) ? 0 : static_cast<int>(std::clamp(n, -1e9, 1e9));
}

}  // namespace

Interpreter::Interpreter(Vm& vm, Frame& frame) : vm_(vm), f_(frame), reader_(*frame.code) {}

const Interpreter::Handler* Interpreter::handlers()
{
    static const auto table = [] {
        std::array<Handler, 256> t{};
#define ACTION(code, name, version, operands) t[code] = &Interpreter::op##name;
#include "player/avm1/Opcodes.def"
#undef ACTION
        return t;
    }();
    return table.data();
}

Interpreter::Flow Interpreter::run(std::size_t begin, std::size_t end)
{
    const Handler* table = handlers();
    pc_ = begin;
    while (pc_ >= begin && pc_ < end) {
        if (vm_.budgetLeft_ == 0) throw ScriptError("a script ran too long and was stopped");
        --vm_.budgetLeft_;
        if ((vm_.budgetLeft_ & 0xFF) == 0 && vm_.pastDeadline())
            throw ScriptError("a script ran too long and was stopped");
        Instruction ins = reader_.at(pc_);
        next_ = ins.next;
        if (Handler h = table[ins.code]) {
            Flow flow = (this->*h)(ins);
            if (vm_.pendingThrow_) {
                Value thrown = std::move(*vm_.pendingThrow_);
                vm_.pendingThrow_.reset();
                throw ScriptThrow{std::move(thrown)};
            }
            if (flow != Flow::Continue) return flow;
        }
        pc_ = next_;
    }
    return Flow::Continue;
}

// ------------------------------------------------------------------ stack

Value Interpreter::pop()
{
    if (f_.stack.size() <= f_.stackFloor) return Value();
    Value v = std::move(f_.stack.back());
    f_.stack.pop_back();
    return v;
}

void Interpreter::push(Value v)
{
    if (f_.stack.size() >= vm_.limits().maxStack) throw ScriptError("stack overflow");
    f_.stack.push_back(std::move(v));
}

Value& Interpreter::top()
{
    if (f_.stack.size() <= f_.stackFloor) f_.stack.emplace_back();
    return f_.stack.back();
}

std::size_t Interpreter::popCount()
{
    double n = vm_.toNumber(pop());
    if (!(n > 0)) return 0;
    // More arguments than values on the stack cannot be real; clamp.
    return static_cast<std::size_t>(std::min(n, static_cast<double>(stackDepth())));
}

std::vector<Value> Interpreter::popArgs()
{
    std::size_t n = popCount();
    std::vector<Value> args;
    args.reserve(n);
    for (std::size_t i = 0; i < n; ++i) args.push_back(pop());
    return args;
}

std::pair<double, double> Interpreter::popNumbers()
{
    // The older operators convert the left operand first (its valueOf runs first).
    Value right = pop();
    Value left = pop();
    double a = vm_.toNumber(left);
    double b = vm_.toNumber(right);
    return {a, b};
}

Value Interpreter::pushResult(bool b)
{
    // Version 4 comparisons give booleans too; that version only writes them as 1 and 0.
    Value v(b);
    push(v);
    return v;
}

// -------------------------------------------------------------- variables

Object* Interpreter::findVariableHolder(const std::string& name, bool* viaWith)
{
    for (const Scope* s = f_.scope.get(); s; s = s->parent.get()) {
        // Version 4 movies had no global names (NaN, Infinity read as undefined).
        if (s->object == vm_.global() && vm_.version() < 5) continue;
        Object* o = vm_.scopeObject(s->object);
        if (o && vm_.hasMember(o, name)) {
            if (viaWith) *viaWith = s->with;
            return o;
        }
    }
    return nullptr;
}

Object* Interpreter::variablePath(std::string_view path)
{
    // A variable's path may start at `this`, a name no target path knows.
    if (vm_.version() >= 5 && path.size() >= 4 && (path.size() == 4 || std::string_view(":./").find(path[4]) != std::string_view::npos)) {
        std::string_view head = path.substr(0, 4);
        if (vm_.heap().caseSensitive() ? head == "this" : equalsLower(head, "this"))
            return path.size() == 4 ? f_.target : vm_.resolvePath(f_.target, path.substr(5));
    }
    return vm_.resolvePath(f_.target, path);
}

Value Interpreter::getVariable(const std::string& name)
{
    // Version 4 had no references to clips: a name finds only the variables
    // a timeline holds (not its clips or its properties), and a path that
    // names no variable gives nothing.
    if (vm_.version() < 5) {
        // Only a colon names a variable of another timeline; the dot is no
        // separator yet, and a name with slashes alone finds nothing.
        std::size_t colon = name.rfind(':');
        if (colon != std::string::npos) {
            if (colon == 0) return Value();
            Object* holder = variablePath(std::string_view(name).substr(0, colon));
            Property* p = holder ? holder->findOwn(std::string_view(name).substr(colon + 1)) : nullptr;
            return p && !p->accessor ? p->value : Value();
        }
        for (const Scope* s = f_.scope.get(); s; s = s->parent.get()) {
            Object* o = vm_.scopeObject(s->object);
            if (!o || o == vm_.global()) continue;
            if (Property* p = o->findOwn(name)) return p->accessor ? Value() : p->value;
        }
        return Value();
    }
    if (hasPathSyntax(name)) {
        // The variable's name follows the last ':' or '.', even one of a
        // "..": "a/../b" reads "/b" of "a/.", which is nothing.
        std::size_t split = name.find_last_of(":.");
        if (split != std::string::npos) {
            if (split == 0) return Value();
            Object* holder = variablePath(std::string_view(name).substr(0, split));
            if (!holder) return Value();
            return vm_.getMember(Value(holder), std::string_view(name).substr(split + 1));
        }
        Object* found = variablePath(name);
        return found ? Value(found) : Value();
    }
    if (name.find('.') != std::string::npos && name != "." && name != "..") {
        std::size_t dot = name.find('.');
        Value cur = getVariable(name.substr(0, dot));
        std::size_t i = dot + 1;
        while (true) {
            std::size_t j = name.find('.', i);
            std::string seg = name.substr(i, j == std::string::npos ? std::string::npos : j - i);
            cur = vm_.getMember(cur, seg);
            if (j == std::string::npos) return cur;
            i = j + 1;
        }
    }
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool caseSensitive = vm_.heap().caseSensitive();
    auto is = [&](const char* n) { return caseSensitive ? name == n : lower == n; };
    // A function that keeps `this` in a register (or never gets one) has no
    // `this` variable: the name is then looked up like any other.
    const bool thisHidden = f_.callee && f_.callee->script() && f_.callee->script()->function2 &&
                            (f_.callee->script()->flags & (FnFlag::PreloadThis | FnFlag::SuppressThis));
    if (name == "this" && !thisHidden) return f_.thisValue;
    // Written in another case, the name is no keyword: it is looked up as a
    // variable, and a clip answers it with itself as a path would.
    if (caseSensitive ? thisHidden && name == "this" : lower == "this") {
        for (const Scope* s = f_.scope.get(); s; s = s->parent.get()) {
            Object* o = vm_.scopeObject(s->object);
            if (!o) continue;
            if (vm_.hasMember(o, name)) return vm_.getMember(Value(o), name);
            // Version 5 resolved no such path inside a function that hid `this`.
            if (o->kind() == ObjectKind::Clip && !(thisHidden && vm_.version() < 6)) return Value(o);
        }
        return Value();
    }
    // A variable a script made under one of the names below hides what the name stands for.
    if (lower == "_global" || lower == "_root")
        for (const Scope* s = f_.scope.get(); s; s = s->parent.get())
            if (Object* o = vm_.scopeObject(s->object); o && o != vm_.global())
                if (o->findOwn(name)) return vm_.getMember(Value(o), name);
    if (is("_global") && vm_.version() >= 6) return Value(vm_.global());
    if (is("_root")) {
        // A function whose clip was removed finds the root of the clip's old
        // level; the removed clip's own frame script is left without one.
        ClipObject* base = f_.target;
        if (f_.callee && base) base = static_cast<ClipObject*>(vm_.scopeObject(base));
        return Value(static_cast<Object*>(vm_.rootOf(base)));
    }
    if (Object* holder = findVariableHolder(name)) return vm_.getMember(Value(holder), name);
    if (int index = levelIndex(name, caseSensitive); index >= 0) {
        ClipObject* level = vm_.host().level(index);
        return level ? Value(static_cast<Object*>(level)) : Value();
    }
    return Value();
}

void Interpreter::setVariable(const std::string& name, const Value& value)
{
    if (hasPathSyntax(name)) {
        std::size_t split = variableSplit(name);
        if (split == std::string::npos) split = name.rfind('/');
        Object* holder = variablePath(std::string_view(name).substr(0, split));
        if (holder) vm_.setMember(Value(holder), std::string_view(name).substr(split + 1), value);
        return;
    }
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        Value holder = getVariable(name.substr(0, dot));
        vm_.setMember(holder, std::string_view(name).substr(dot + 1), value);
        return;
    }
    // `this` is the running frame's own: a script may replace it there, and
    // neither its caller nor the functions it calls see the change.
    if (vm_.version() >= 5 && (vm_.heap().caseSensitive() ? name == "this" : equalsLower(name, "this"))) {
        f_.thisValue = value;
        return;
    }
    for (const Scope* s = f_.scope.get(); s; s = s->parent.get()) {
        Object* o = vm_.scopeObject(s->object);
        if (!o || o == vm_.global()) continue;
        // A with block's object takes a write only to a variable of its own
        // (or a clip property): an inherited one, or a child clip of that
        // name, leaves the write to the timeline.
        const bool takes = s->with ? o->findOwn(name) != nullptr ||
                                         (o->kind() == ObjectKind::Clip && clipPropertyIndex(name) >= 0)
                                   : vm_.hasMember(o, name);
        if (takes) {
            vm_.setMember(Value(o), name, value);
            return;
        }
    }
    // A new variable goes to the innermost clip of the scope chain: the
    // target, or for a version 5 function (which acts on its caller's clip)
    // the clip that defined it.
    Object* fallback = f_.target ? static_cast<Object*>(f_.target) : f_.locals;
    for (const Scope* s = f_.scope.get(); s; s = s->parent.get())
        if (s->object && !s->with && s->object->kind() == ObjectKind::Clip) {
            fallback = s->object;
            break;
        }
    vm_.setMember(Value(fallback), name, value);
}

// ------------------------------------------------------- timeline actions

Interpreter::Flow Interpreter::opEnd(const Instruction&)
{
    return Flow::End;
}

Interpreter::Flow Interpreter::opNextFrame(const Instruction&)
{
    if (ClipObject* clip = actionTarget()) vm_.host().nextFrame(clip);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opPrevFrame(const Instruction&)
{
    if (ClipObject* clip = actionTarget()) vm_.host().prevFrame(clip);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opPlay(const Instruction&)
{
    if (ClipObject* clip = actionTarget()) vm_.host().play(clip);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStop(const Instruction&)
{
    if (ClipObject* clip = actionTarget()) vm_.host().stop(clip);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opToggleQuality(const Instruction&)
{
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStopSounds(const Instruction&)
{
    if (auto* sounds = vm_.host().soundControl())
        sounds->stopAll();
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opGotoFrame(const Instruction& ins)
{
    auto in = ins.operands();
    int frame = in.u16();
    if (ClipObject* clip = actionTarget()) vm_.host().gotoFrame(clip, frame + 1, false);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opGotoLabel(const Instruction& ins)
{
    auto in = ins.operands();
    std::string label = in.cstring();
    if (ClipObject* clip = actionTarget()) {
        int frame = vm_.host().frameOfLabel(clip, label);
        if (frame > 0) vm_.host().gotoFrame(clip, frame, false);
    }
    return Flow::Continue;
}

void Interpreter::gotoLabelOrFrame(const Value& frameValue, bool play, int bias)
{
    ClipObject* clip = f_.target;
    int frame = 0;
    // A whole number is a frame, wrapping to 32 bits; a fraction can only
    // be a label's text, and anything else names a label by its text
    // (a frame may be labelled "undefined").
    if (frameValue.isNumber() && std::isfinite(frameValue.asNumber()) &&
        frameValue.asNumber() != std::trunc(frameValue.asNumber())) {
        frame = clip ? vm_.host().frameOfLabel(clip, vm_.toString(frameValue)) : 0;
        if (frame <= 0) return;
    } else if (frameValue.isNumber()) {
        if (std::isnan(frameValue.asNumber())) return;
        frame = vm_.toInt32(frameValue);
    } else {
        std::string s = vm_.toString(frameValue);
        std::size_t colon = s.rfind(':');
        if (colon != std::string::npos) {
            clip = vm_.resolveTarget(f_.target, std::string_view(s).substr(0, colon));
            s = s.substr(colon + 1);
        }
        if (!clip) return;
        double n = text::stringToNumber(s, vm_.version());
        if (std::isfinite(n))
            frame = frameNumber(n);
        else
            frame = vm_.host().frameOfLabel(clip, s);
        if (frame <= 0) return;
    }
    // Frames before the first do not exist: such a goto does nothing.
    std::int64_t target = std::min<std::int64_t>(std::int64_t{frame} + bias, 1000000000);
    if (clip && target >= 1) vm_.host().gotoFrame(clip, static_cast<int>(target), play);
}

Interpreter::Flow Interpreter::opGotoFrame2(const Instruction& ins)
{
    auto in = ins.operands();
    std::uint8_t flags = in.u8();
    int bias = (flags & 2) ? in.u16() : 0;
    gotoLabelOrFrame(pop(), flags & 1, bias);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opCall(const Instruction&)
{
    Value frame = pop();
    if (!f_.target) return Flow::Continue;
    ClipObject* clip = f_.target;
    int number = 0;
    // An object names its frame by its text (a label or a number in it).
    if (frame.isObject()) frame = Value(vm_.toString(frame));
    if (frame.isString()) {
        std::string s = frame.asString();
        std::size_t colon = s.rfind(':');
        if (colon != std::string::npos) {
            clip = vm_.resolveTarget(f_.target, std::string_view(s).substr(0, colon));
            s = s.substr(colon + 1);
        }
        if (!clip) return Flow::Continue;
        double n = text::stringToNumber(s, vm_.version());
        number = std::isfinite(n) ? frameNumber(n) : vm_.host().frameOfLabel(clip, s);
    } else {
        // The number wraps to 32 bits: 4294967299 is frame 3.
        number = vm_.toInt32(frame);
    }
    if (number > 0) vm_.host().callFrame(clip, number);
    return Flow::Continue;
}

// Every frame of a movie held in memory is loaded, up to the old player's
// limit of frames (0-based frame numbers beyond it never load).
constexpr std::int32_t kLastLoadableFrame = 16000;

void Interpreter::skipActions(std::size_t count)
{
    for (std::size_t i = 0; i < count && next_ < reader_.size(); ++i) next_ = reader_.at(next_).next;
}

Interpreter::Flow Interpreter::opWaitForFrame(const Instruction& ins)
{
    auto in = ins.operands();
    std::int32_t frame = in.u16();
    std::uint8_t skip = in.u8();
    if (frame > kLastLoadableFrame) skipActions(skip);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opWaitForFrame2(const Instruction& ins)
{
    auto in = ins.operands();
    std::uint8_t skip = in.u8();
    Value v = pop();
    double n = v.isString() ? text::stringToNumber(v.asString(), vm_.version()) : vm_.toNumber(v);
    // Only whole numbers name frames; anything else is taken as a label,
    // which never holds the script up. The 1-based number wraps as 32 bits.
    if (!std::isfinite(n) || n != std::floor(n)) return Flow::Continue;
    auto frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(vm_.toInt32(Value(n))) - 1u);
    if (frame > kLastLoadableFrame) skipActions(skip);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opSetTarget(const Instruction& ins)
{
    auto in = ins.operands();
    setTargetPath(in.cstring());
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opSetTarget2(const Instruction&)
{
    // A clip is taken by its path, like any other value: of two clips with
    // the same name the first one is the target.
    setTargetPath(vm_.toString(pop()));
    return Flow::Continue;
}

// "" goes back to the original timeline; a path to no clip loses the target.
void Interpreter::setTargetPath(const std::string& path)
{
    if (path.empty())
        retarget(f_.originalTarget);
    else if (ClipObject* clip = vm_.resolveTarget(f_.originalTarget, path))
        retarget(clip);
    else
        retarget(vm_.rootOf(f_.originalTarget), true);
}

void Interpreter::retarget(ClipObject* clip, bool lost)
{
    if (!f_.baseScope) f_.baseScope = f_.scope;
    if (!clip) clip = f_.originalTarget;
    f_.target = clip;
    f_.targetLost = lost;
    if (clip == f_.originalTarget) {
        f_.scope = f_.baseScope;
    } else if (!f_.callee && f_.baseScope && f_.baseScope->parent) {
        // A frame script's clip is replaced by the target for variable lookups.
        f_.scope = std::make_shared<const Scope>(Scope{clip, f_.baseScope->parent});
    } else {
        f_.scope = std::make_shared<const Scope>(Scope{clip, f_.baseScope});
    }
}

void Interpreter::getUrl(const std::string& url, const std::string& target, int method)
{
    std::string prefix = url.substr(0, 10);
    for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (prefix == "fscommand:")
        vm_.host().fscommand(url.substr(10), target);
    else
        vm_.host().getUrl(url, target, method);
}

Interpreter::Flow Interpreter::opGetURL(const Instruction& ins)
{
    auto in = ins.operands();
    std::string url = in.cstring();
    std::string target = in.cstring();
    getUrl(url, target, 0);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opGetURL2(const Instruction& ins)
{
    auto in = ins.operands();
    std::uint8_t flags = in.u8();
    std::string target = vm_.toString(pop());
    std::string url = vm_.toString(pop());
    getUrl(url, target, flags & (3 | Host::kLoadIntoClip | Host::kLoadVariables));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opGetProperty(const Instruction&)
{
    Value index = pop();
    Value target = pop();
    ClipObject* clip = nullptr;
    if (Object* o = target.asObject(); o && o->kind() == ObjectKind::Clip)
        clip = static_cast<ClipObject*>(o);
    else {
        std::string path = vm_.toString(target);
        clip = path.empty() ? actionTarget() : vm_.resolveTarget(f_.target, path);
    }
    // The index is truncated first: -0.8 names property 0.
    double n = std::trunc(vm_.toNumber(index));
    if (!clip || !(n >= 0 && n < kClipPropertyCount)) {
        push(Value());
        return Flow::Continue;
    }
    push(vm_.host().getProperty(vm_, clip, static_cast<ClipProperty>(static_cast<int>(n))));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opSetProperty(const Instruction&)
{
    Value value = pop();
    Value index = pop();
    Value target = pop();
    ClipObject* clip = nullptr;
    if (Object* o = target.asObject(); o && o->kind() == ObjectKind::Clip)
        clip = static_cast<ClipObject*>(o);
    else {
        std::string path = vm_.toString(target);
        clip = path.empty() ? actionTarget() : vm_.resolveTarget(f_.target, path);
    }
    double n = std::trunc(vm_.toNumber(index));
    if (clip && n >= 0 && n < kClipPropertyCount)
        vm_.host().setProperty(vm_, clip, static_cast<ClipProperty>(static_cast<int>(n)), value);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opCloneSprite(const Instruction&)
{
    double depth = vm_.toNumber(pop());
    std::string name = vm_.toString(pop());
    Value source = pop();
    ClipObject* clip = nullptr;
    if (Object* o = source.asObject(); o && o->kind() == ObjectKind::Clip)
        clip = static_cast<ClipObject*>(o);
    else
        clip = vm_.resolveTarget(f_.target, vm_.toString(source));
    // The action's depth counts from the bottom of the timeline's depths,
    // 16384 below the depths scripts name.
    if (clip && std::isfinite(depth))
        vm_.host().duplicateClip(clip, name, static_cast<int>(std::clamp(depth - 16384, -2147483648.0, 2147483647.0)));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opRemoveSprite(const Instruction&)
{
    Value t = pop();
    ClipObject* clip = nullptr;
    if (Object* o = t.asObject(); o && o->kind() == ObjectKind::Clip)
        clip = static_cast<ClipObject*>(o);
    else
        clip = vm_.resolveTarget(f_.target, vm_.toString(t));
    if (clip) vm_.host().removeClip(clip);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStartDrag(const Instruction&)
{
    Value t = pop();
    bool lock = vm_.toBoolean(pop());
    if (vm_.toBoolean(pop()))
        for (int i = 0; i < 4; ++i) pop();
    ClipObject* clip = nullptr;
    if (Object* o = t.asObject(); o && o->kind() == ObjectKind::Clip)
        clip = static_cast<ClipObject*>(o);
    else
        clip = vm_.resolveTarget(f_.target, vm_.toString(t));
    if (clip) vm_.host().startDrag(clip, lock);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opEndDrag(const Instruction&)
{
    vm_.host().stopDrag();
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opTrace(const Instruction&)
{
    Value v = pop();
    std::string line = v.isUndefined()       ? "undefined"
                       : vm_.version() <= 5 ? utf8::fromAnsi(vm_.toString(v))
                                            : utf8::printable(vm_.toString(v));
    // A carriage return ends a line of output just as a line feed does.
    for (char& c : line)
        if (c == '\r') c = '\n';
    vm_.host().trace(line);
    return Flow::Continue;
}

// ------------------------------------------------------------- arithmetic

Interpreter::Flow Interpreter::opAdd(const Instruction&)
{
    auto [a, b] = popNumbers();
    push(Value(a + b));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opSubtract(const Instruction&)
{
    auto [a, b] = popNumbers();
    push(Value(a - b));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opMultiply(const Instruction&)
{
    auto [a, b] = popNumbers();
    push(Value(a * b));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opDivide(const Instruction&)
{
    auto [a, b] = popNumbers();
    if (b == 0 && vm_.version() < 5)
        push(Value("#ERROR#"));
    else
        push(Value(a / b));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opModulo(const Instruction&)
{
    auto [a, b] = popNumbers();
    push(Value(std::fmod(a, b)));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opEquals(const Instruction&)
{
    // Unlike the arithmetic, the old equality converted its right operand first.
    double b = vm_.toNumber(pop());
    double a = vm_.toNumber(pop());
    pushResult(a == b);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opLess(const Instruction&)
{
    auto [a, b] = popNumbers();
    pushResult(a < b);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opAnd(const Instruction&)
{
    bool b = vm_.toBoolean(pop());
    bool a = vm_.toBoolean(pop());
    pushResult(a && b);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opOr(const Instruction&)
{
    bool b = vm_.toBoolean(pop());
    bool a = vm_.toBoolean(pop());
    pushResult(a || b);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opNot(const Instruction&)
{
    pushResult(!vm_.toBoolean(pop()));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStringEquals(const Instruction&)
{
    std::string b = vm_.toString(pop());
    std::string a = vm_.toString(pop());
    pushResult(a == b);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStringLess(const Instruction&)
{
    std::string b = vm_.toString(pop());
    std::string a = vm_.toString(pop());
    pushResult(a < b);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStringGreater(const Instruction&)
{
    std::string b = vm_.toString(pop());
    std::string a = vm_.toString(pop());
    pushResult(a > b);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStringAdd(const Instruction&)
{
    std::string b = vm_.toString(pop());
    std::string a = vm_.toString(pop());
    vm_.checkTextLength(a.size() + b.size());
    push(Value(a + b));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStringLength(const Instruction&)
{
    std::string s = vm_.toString(pop());
    push(Value(static_cast<double>(vm_.version() >= 6 ? utf8::length(s) : s.size())));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opMBStringLength(const Instruction&)
{
    push(Value(static_cast<double>(utf8::length(vm_.toString(pop())))));
    return Flow::Continue;
}

namespace {
// Old string extraction: 1-based index, negative count means "to the end".
std::string extract(const std::string& s, double index, double count, bool multibyte)
{
    std::size_t len = multibyte ? utf8::length(s) : s.size();
    if (std::isnan(index)) index = 1;
    if (std::isnan(count)) count = 0;
    double start = std::max(index, 1.0) - 1;
    if (start >= static_cast<double>(len)) return "";
    double n = count < 0 ? static_cast<double>(len) - start : std::min(count, static_cast<double>(len) - start);
    auto b = static_cast<std::size_t>(start);
    auto c = static_cast<std::size_t>(n);
    return multibyte ? utf8::substr(s, b, c) : s.substr(b, c);
}
}  // namespace

Interpreter::Flow Interpreter::opStringExtract(const Instruction&)
{
    // Both numbers wrap to 32-bit integers first (4294967303 is 7).
    double count = vm_.toInt32(pop());
    double index = vm_.toInt32(pop());
    std::string s = vm_.toString(pop());
    push(Value(extract(s, index, count, vm_.version() >= 6)));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opMBStringExtract(const Instruction&)
{
    // Both numbers wrap to 32-bit integers first (4294967303 is 7).
    double count = vm_.toInt32(pop());
    double index = vm_.toInt32(pop());
    std::string s = vm_.toString(pop());
    push(Value(extract(s, index, count, true)));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opCharToAscii(const Instruction&)
{
    std::string s = vm_.toString(pop());
    if (s.empty())
        push(Value(0.0));
    else if (vm_.version() >= 6)
        push(Value(static_cast<double>(wholeCode(utf8::codeAt(s, 0)))));
    else
        push(Value(static_cast<double>(static_cast<unsigned char>(s[0]))));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opMBCharToAscii(const Instruction&)
{
    std::string s = vm_.toString(pop());
    push(s.empty() ? Value(kNaN) : Value(static_cast<double>(wholeCode(utf8::codeAt(s, 0)))));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opAsciiToChar(const Instruction&)
{
    auto code = static_cast<std::uint32_t>(text::toUint32(vm_.toNumber(pop())) & 0xFFFF);
    // Character 0 would end the text: chr(0) is the empty text.
    if (code == 0)
        push(Value(""));
    else if (vm_.version() >= 6)
        push(Value(utf8::encode(code)));
    else
        push(Value(std::string(1, static_cast<char>(code & 0xFF))));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opMBAsciiToChar(const Instruction&)
{
    auto code = static_cast<std::uint32_t>(text::toUint32(vm_.toNumber(pop())) & 0xFFFF);
    push(Value(code == 0 ? std::string() : utf8::encode(code)));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opToInteger(const Instruction&)
{
    push(Value(static_cast<double>(vm_.toInt32(pop()))));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opRandomNumber(const Instruction&)
{
    double max = vm_.toNumber(pop());
    if (!(max > 0)) {
        push(Value(0.0));
        return Flow::Continue;
    }
    push(Value(std::floor(vm_.random01() * std::floor(max))));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opGetTime(const Instruction&)
{
    push(Value(std::floor(vm_.host().timerMs())));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opAdd2(const Instruction&)
{
    Value b = pop();
    Value a = pop();
    push(vm_.add(a, b));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opLess2(const Instruction&)
{
    Value b = pop();
    Value a = pop();
    push(vm_.lessThan(a, b));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opGreater(const Instruction&)
{
    Value b = pop();
    Value a = pop();
    push(vm_.lessThan(b, a));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opEquals2(const Instruction&)
{
    Value b = pop();
    Value a = pop();
    pushResult(vm_.looseEquals(a, b));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStrictEquals(const Instruction&)
{
    Value b = pop();
    Value a = pop();
    push(Value(vm_.scriptStrictEquals(a, b)));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opToNumber(const Instruction&)
{
    push(Value(vm_.toNumber(pop())));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opToString(const Instruction&)
{
    push(Value(vm_.toString(pop())));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opIncrement(const Instruction&)
{
    push(Value(vm_.toNumber(pop()) + 1));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opDecrement(const Instruction&)
{
    push(Value(vm_.toNumber(pop()) - 1));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opBitAnd(const Instruction&)
{
    std::int32_t b = vm_.toInt32(pop());
    std::int32_t a = vm_.toInt32(pop());
    push(Value(static_cast<double>(a & b)));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opBitOr(const Instruction&)
{
    std::int32_t b = vm_.toInt32(pop());
    std::int32_t a = vm_.toInt32(pop());
    push(Value(static_cast<double>(a | b)));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opBitXor(const Instruction&)
{
    std::int32_t b = vm_.toInt32(pop());
    std::int32_t a = vm_.toInt32(pop());
    push(Value(static_cast<double>(a ^ b)));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opBitLShift(const Instruction&)
{
    std::uint32_t n = static_cast<std::uint32_t>(vm_.toInt32(pop())) & 31;
    auto a = static_cast<std::uint32_t>(vm_.toInt32(pop()));
    push(Value(static_cast<double>(static_cast<std::int32_t>(a << n))));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opBitRShift(const Instruction&)
{
    std::uint32_t n = static_cast<std::uint32_t>(vm_.toInt32(pop())) & 31;
    std::int32_t a = vm_.toInt32(pop());
    push(Value(static_cast<double>(a >> n)));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opBitURShift(const Instruction&)
{
    std::uint32_t n = static_cast<std::uint32_t>(vm_.toInt32(pop())) & 31;
    auto a = static_cast<std::uint32_t>(vm_.toInt32(pop()));
    // Up to version 8 the result was kept as a signed 32-bit number
    // (4294967295 >>> 0 is -1 there); later movies see it unsigned.
    std::uint32_t r = a >> n;
    push(Value(vm_.version() <= 8 ? static_cast<double>(static_cast<std::int32_t>(r)) : static_cast<double>(r)));
    return Flow::Continue;
}

// ------------------------------------------------------------ stack ops

Interpreter::Flow Interpreter::opPop(const Instruction&)
{
    pop();
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opPushDuplicate(const Instruction&)
{
    Value v = top();
    push(v);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStackSwap(const Instruction&)
{
    Value a = pop();
    Value b = pop();
    push(a);
    push(b);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opPush(const Instruction& ins)
{
    auto in = ins.operands();
    while (!in.atEnd()) {
        PushItem item = readPushItem(in);
        switch (item.type) {
        case 0: push(Value(std::move(item.text))); break;
        case 1:
        case 6:
        case 7: push(Value(item.number)); break;
        case 2: push(Value::null()); break;
        case 3: push(Value()); break;
        case 4: push(item.index < f_.registers.size() ? f_.registers[item.index] : Value()); break;
        case 5: push(Value(item.index != 0)); break;
        case 8:
        case 9:
            if (f_.constants && item.index < f_.constants->size())
                push(Value((*f_.constants)[item.index]));
            else
                push(Value());
            break;
        default: break;
        }
    }
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opConstantPool(const Instruction& ins)
{
    auto in = ins.operands();
    std::uint16_t count = in.u16();
    auto pool = std::make_shared<std::vector<std::string>>();
    pool->reserve(std::min<std::size_t>(count, in.remaining()));
    for (std::uint16_t i = 0; i < count; ++i) pool->push_back(in.cstring());
    f_.constants = std::move(pool);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStoreRegister(const Instruction& ins)
{
    auto in = ins.operands();
    std::uint8_t r = in.u8();
    if (r < f_.registers.size()) f_.registers[r] = top();
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opStrictMode(const Instruction&)
{
    return Flow::Continue;
}

// ---------------------------------------------------------- control flow

Interpreter::Flow Interpreter::opJump(const Instruction& ins)
{
    auto in = ins.operands();
    std::int16_t offset = in.s16();
    next_ = ins.next + static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opIf(const Instruction& ins)
{
    auto in = ins.operands();
    std::int16_t offset = in.s16();
    if (vm_.toBoolean(pop())) next_ = ins.next + static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opReturn(const Instruction&)
{
    f_.returnValue = pop();
    return Flow::Return;
}

Interpreter::Flow Interpreter::opThrow(const Instruction&)
{
    vm_.throwValue(pop());
}

Interpreter::Flow Interpreter::opWith(const Instruction& ins)
{
    auto in = ins.operands();
    std::size_t size = in.u16();
    std::size_t begin = ins.next;
    std::size_t end = begin + size;
    if (end > reader_.size()) throw ScriptError("with block runs past the end of its block");
    Object* o = vm_.toObject(pop());
    if (!o) {
        next_ = end;
        return Flow::Continue;
    }
    std::size_t depth = 0;
    std::size_t withs = 0;
    for (const Scope* s = f_.scope.get(); s; s = s->parent.get()) {
        ++depth;
        if (s->with) ++withs;
    }
    if (depth >= vm_.limits().maxScopeDepth) throw ScriptError("with blocks nested too deeply");
    // The old player ran 13 with blocks inside each other; the body of one
    // more is skipped, and the script goes on after it.
    constexpr std::size_t kMaxNestedWith = 13;
    if (withs >= kMaxNestedWith) {
        next_ = end;
        return Flow::Continue;
    }
    ScopeChain saved = f_.scope;
    f_.scope = std::make_shared<const Scope>(Scope{o, saved, true});
    Flow flow;
    try {
        flow = run(begin, end);
    } catch (...) {
        f_.scope = saved;
        throw;
    }
    f_.scope = saved;
    next_ = pc_;
    return flow;
}

Interpreter::Flow Interpreter::opTry(const Instruction& ins)
{
    auto in = ins.operands();
    TryHeader h = readTryHeader(in);
    std::size_t tryBegin = ins.next;
    std::size_t catchBegin = tryBegin + h.trySize;
    std::size_t finallyBegin = catchBegin + h.catchSize;
    std::size_t finallyEnd = finallyBegin + h.finallySize;
    if (finallyEnd > reader_.size()) throw ScriptError("try block runs past the end of its block");

    Flow flow = Flow::Continue;
    bool rethrow = false;
    Value pending;
    std::size_t after = finallyEnd;
    std::size_t stackHeight = f_.stack.size();
    try {
        flow = run(tryBegin, catchBegin);
        after = pc_;
    } catch (const ScriptThrow& t) {
        // What the try block left on the stack is dropped; what it took off stays taken.
        if (f_.stack.size() > stackHeight) f_.stack.resize(stackHeight);
        if (h.hasCatch) {
            if (h.catchInRegister) {
                if (h.catchRegister < f_.registers.size()) f_.registers[h.catchRegister] = t.value;
            } else {
                f_.locals->put(h.catchName, t.value);
            }
            try {
                flow = run(catchBegin, finallyBegin);
                after = pc_;
            } catch (const ScriptThrow& inner) {
                rethrow = true;
                pending = inner.value;
            }
        } else {
            rethrow = true;
            pending = t.value;
        }
    }
    if (h.hasFinally) {
        Value savedReturn = f_.returnValue;
        Flow finallyFlow = run(finallyBegin, finallyEnd);
        if (finallyFlow != Flow::Continue) return finallyFlow;
        if (pc_ != finallyEnd && !(pc_ >= finallyBegin && pc_ < finallyEnd)) {
            next_ = pc_;
            return Flow::Continue;
        }
        f_.returnValue = savedReturn;
    }
    if (rethrow) vm_.throwValue(pending);
    if (flow != Flow::Continue) return flow;
    next_ = (after == catchBegin || after == finallyBegin) ? finallyEnd : after;
    return Flow::Continue;
}

void Interpreter::defineFunction(const Instruction& ins, bool function2)
{
    auto in = ins.operands();
    FunctionHeader h = readFunctionHeader(in, function2);
    std::size_t begin = ins.next;
    std::size_t end = begin + h.codeSize;
    if (end > reader_.size()) throw ScriptError("function body runs past the end of its block");
    auto sf = std::make_unique<ScriptFunction>();
    sf->name = h.name;
    sf->code = f_.code;
    sf->begin = begin;
    sf->end = end;
    sf->params = std::move(h.params);
    sf->function2 = function2;
    sf->registerCount = h.registerCount;
    sf->flags = h.flags;
    sf->constants = f_.constants;
    sf->scope = f_.scope;
    sf->target = f_.target;
    auto* fn = vm_.heap().make<FunctionObject>(vm_.protos.function, std::move(sf));
    Object* proto = vm_.newObject();
    proto->put("constructor", Value(static_cast<Object*>(fn)), PropFlag::DontEnum);
    fn->put("prototype", Value(proto), PropFlag::DontEnum | PropFlag::DontDelete);
    vm_.linkToFunctionClass(fn);
    next_ = end;
    if (h.name.empty())
        push(Value(static_cast<Object*>(fn)));
    else
        defineLocal(h.name, Value(static_cast<Object*>(fn)));
}

bool Interpreter::inFunction2() const
{
    return f_.callee && f_.callee->script() && f_.callee->script()->function2;
}

void Interpreter::defineLocal(const std::string& name, const Value& value)
{
    // A name with a path ("/:abc", "_root.v") is stored where the path
    // leads, except in a DefineFunction2 function, which keeps even such a
    // name as its own local.
    if (!inFunction2() && (hasPathSyntax(name) || (name.find('.') != std::string::npos && name != "." && name != ".."))) {
        setVariable(name, value);
        return;
    }
    // Inside `with`, an object that already holds the name as its own keeps the value.
    for (const Scope* s = f_.scope.get(); s && s->object != f_.locals; s = s->parent.get())
        if (s->with && s->object && s->object->findOwn(name)) {
            vm_.setMember(Value(s->object), name, value);
            return;
        }
    vm_.setMember(Value(f_.locals), name, value);
}

Interpreter::Flow Interpreter::opDefineFunction(const Instruction& ins)
{
    defineFunction(ins, false);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opDefineFunction2(const Instruction& ins)
{
    defineFunction(ins, true);
    return Flow::Continue;
}

// ---------------------------------------------------- variables and objects

Interpreter::Flow Interpreter::opGetVariable(const Instruction&)
{
    push(getVariable(vm_.toString(pop())));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opSetVariable(const Instruction&)
{
    Value v = pop();
    setVariable(vm_.toString(pop()), v);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opDefineLocal(const Instruction&)
{
    Value v = pop();
    std::string name = vm_.toString(pop());
    defineLocal(name, v);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opDefineLocal2(const Instruction&)
{
    std::string name = vm_.toString(pop());
    Object* holder = f_.locals;
    std::string_view local = name;
    // `var /:a;` declares the variable where the path leads (but see defineLocal).
    if (!inFunction2() && hasPathSyntax(name)) {
        std::size_t split = variableSplit(name);
        if (split == std::string::npos) split = name.rfind('/');
        holder = variablePath(std::string_view(name).substr(0, split));
        local = std::string_view(name).substr(split + 1);
    }
    if (holder && !holder->findOwn(local)) holder->put(local, Value());
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opDelete(const Instruction&)
{
    std::string name = vm_.toString(pop());
    Value holder = pop();
    // Before version 7, without an object (a script that pushed only the
    // name) the name is deleted as a variable, as Delete2 would.
    if (holder.isUndefined() && vm_.version() < 7) {
        push(Value(deleteVariable(name)));
        return Flow::Continue;
    }
    Object* o = holder.asObject();
    push(Value(o ? vm_.deleteMember(o, name) : false));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opDelete2(const Instruction&)
{
    push(Value(deleteVariable(vm_.toString(pop()))));
    return Flow::Continue;
}

bool Interpreter::deleteVariable(const std::string& name)
{
    // "o.a" and "clip:a" delete a member of what the path names.
    std::size_t split = name.find_last_of(".:");
    if (split != std::string::npos && split > 0 && split + 1 < name.size()) {
        Value holder = getVariable(name.substr(0, split));
        if (holder.isString() || holder.isNumber() || holder.isBool()) vm_.warnPrimitiveInPath();
        Object* o = holder.asObject();
        return o ? vm_.deleteMember(o, name.substr(split + 1)) : false;
    }
    // A function's own variables cannot be deleted.
    for (const Scope* s = f_.scope.get(); s; s = s->parent.get())
        if (s->object && s->object->findOwn(name))
            return s->object->kind() != ObjectKind::Activation && vm_.deleteMember(s->object, name);
    return false;
}

Interpreter::Flow Interpreter::opGetMember(const Instruction&)
{
    std::string name = vm_.toString(pop());
    Value o = pop();
    Value v = vm_.getMember(o, name);
    // A script's read of a name its object lacks goes to the object's
    // __resolve method; the engine's own lookups (valueOf, constructors)
    // never do.
    Object* obj = o.asObject();
    if (v.isUndefined() && obj && name != "__resolve" && !vm_.hasMember(obj, name)) {
        Value resolver = vm_.getMember(o, "__resolve");
        if (resolver.asObject() && resolver.asObject()->kind() == ObjectKind::Function) {
            Value args[] = {Value(name)};
            v = vm_.call(resolver, o, args);
        }
    }
    push(v);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opSetMember(const Instruction&)
{
    Value v = pop();
    std::string name = vm_.toString(pop());
    Value o = pop();
    vm_.setMember(o, name, v);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opInitArray(const Instruction&)
{
    // A count beyond the values on the stack builds nothing: the values stay
    // and the result is undefined.
    double n = vm_.toNumber(pop());
    if (n > static_cast<double>(stackDepth())) {
        push(Value());
        return Flow::Continue;
    }
    std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::vector<Value> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) items.push_back(pop());
    push(Value(static_cast<Object*>(vm_.newArray(items))));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opInitObject(const Instruction&)
{
    double n = vm_.toNumber(pop());
    // As for InitArray, more pairs than the stack holds build nothing.
    if (n > static_cast<double>(stackDepth()) / 2) {
        push(Value());
        return Flow::Continue;
    }
    std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    Object* o = vm_.newObject();
    for (std::size_t i = 0; i < count; ++i) {
        Value v = pop();
        std::string name = vm_.toString(pop());
        // {__proto__: p} links the chain as an assignment would.
        if (name == "__proto__")
            vm_.setMember(Value(o), name, v);
        else
            o->put(name, v);
    }
    push(Value(o));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opTypeOf(const Instruction&)
{
    push(Value(vm_.typeOf(pop())));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opTargetPath(const Instruction&)
{
    Value v = pop();
    Object* o = v.asObject();
    if (o && o->kind() == ObjectKind::Clip)
        push(Value(vm_.targetPath(static_cast<ClipObject*>(o))));
    else
        push(Value());
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opEnumerate(const Instruction&)
{
    Value v = getVariable(vm_.toString(pop()));
    push(Value());  // the loop's end marker
    if (Object* o = v.asObject()) {
        auto names = vm_.enumerate(o);
        for (auto it = names.rbegin(); it != names.rend(); ++it) push(Value(*it));
    }
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opEnumerate2(const Instruction&)
{
    Value v = pop();
    push(Value());  // the loop's end marker
    if (Object* o = v.asObject()) {
        auto names = vm_.enumerate(o);
        for (auto it = names.rbegin(); it != names.rend(); ++it) push(Value(*it));
    }
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opCallFunction(const Instruction&)
{
    std::string name = vm_.toString(pop());
    std::vector<Value> args = popArgs();
    Value fn;
    Value self;
    if (!hasPathSyntax(name) && name.find('.') == std::string::npos) {
        bool viaWith = false;
        Object* holder = findVariableHolder(name, &viaWith);
        if (holder) {
            fn = vm_.getMember(Value(holder), name);
            // A local function called by name runs with _global as `this`;
            // one found on a with block's object runs as its method.
            if (holder->kind() == ObjectKind::Activation) self = Value(vm_.global());
            else if (viaWith) self = Value(holder);
        }
        // A built-in called by name acts on the running clip, as a script
        // function would, or on the clip of a with block it was found on.
        Object* callee = fn.asObject();
        if (self.isUndefined() && vm_.version() >= 6 && f_.target && callee &&
            callee->kind() == ObjectKind::Function && !static_cast<FunctionObject*>(callee)->script())
            self = Value(holder && holder->kind() == ObjectKind::Clip ? holder : static_cast<Object*>(f_.target));
    } else {
        // A function named by a path runs as a method of the object the
        // path leads to ("_root.mc.f", "/mc/:f"); slashes alone name no
        // function ("/mc/f" is looked up as a clip).
        std::size_t split = hasPathSyntax(name) ? variableSplit(name) : name.rfind('.');
        Value holder;
        if (split != std::string::npos && split > 0) {
            std::string_view path = std::string_view(name).substr(0, split);
            if (hasPathSyntax(name)) {
                if (Object* o = variablePath(path)) holder = Value(o);
            } else {
                holder = getVariable(std::string(path));
            }
        }
        if (holder.isObject()) {
            fn = vm_.getMember(holder, std::string_view(name).substr(split + 1));
            self = holder;
        } else if (split != std::string::npos || !hasPathSyntax(name)) {
            fn = getVariable(name);
        }
    }
    // super() called by name runs the base class's constructor, as a
    // method call without a name does.
    if (Object* o = fn.asObject(); o && o->kind() == ObjectKind::Super) {
        push(callSuperConstructor(static_cast<SuperObject*>(o), args));
        return Flow::Continue;
    }
    push(vm_.call(fn, self, args));
    return Flow::Continue;
}

Value Interpreter::callSuperConstructor(SuperObject* super, std::span<const Value> args)
{
    Object* base = super->base();
    Value ctor = base && base->kind() != ObjectKind::Clip ? vm_.getMember(Value(base), "__constructor__") : Value();
    // A native base class builds the object it is given as it would one
    // made by `new`: a plain object becomes a date, a filter... A clip
    // stays a clip, its native base only adding to it.
    auto* native = ctor.asObject() && ctor.asObject()->kind() == ObjectKind::Function
                       ? static_cast<FunctionObject*>(ctor.asObject())
                       : nullptr;
    if (native && !native->script() && super->thisObject() && super->thisObject()->kind() != ObjectKind::Clip) {
        struct Restore {
            Vm& vm;
            bool was;
            ~Restore() { vm.constructing_ = was; }
        } restore{vm_, vm_.constructing_};
        vm_.constructing_ = true;
        NativeFn fn = native->constructor() ? native->constructor() : native->native();
        Value r = fn(vm_, Value(super->thisObject()), args);
        vm_.constructionRefused_ = false;
        return r;
    }
    return vm_.call(ctor, Value(super->thisObject()), args, super->base() ? super->base()->proto() : nullptr);
}

Interpreter::Flow Interpreter::opCallMethod(const Instruction&)
{
    Value nameValue = pop();
    Value object = pop();
    std::vector<Value> args = popArgs();
    std::string name = nameValue.isUndefined() ? std::string() : vm_.toString(nameValue);
    Object* o = object.asObject();
    if (name.empty()) {
        if (o && o->kind() == ObjectKind::Super) {
            push(callSuperConstructor(static_cast<SuperObject*>(o), args));
        } else {
            push(vm_.call(object, Value(), args));
        }
        return Flow::Continue;
    }
    if (o && o->kind() == ObjectKind::Super) {
        auto* s = static_cast<SuperObject*>(o);
        // A clip as the home ends the chain: super never reaches into a clip.
        Object* start = s->base() && s->base()->kind() != ObjectKind::Clip ? s->base()->proto() : nullptr;
        Object* holder = nullptr;
        Property* p = start ? start->find(name, &holder) : nullptr;
        Value fn;
        if (p) fn = p->accessor ? (p->getter ? vm_.call(Value(p->getter), Value(s->thisObject()), {}) : Value()) : p->value;
        // Version 6 moves super up one prototype per call, wherever the
        // method was found. Later versions move up to the holder, but never
        // more than two prototypes: a method found further up (a chain a
        // script relinked) still sees the prototype right above the start.
        Object* home = holder;
        if (vm_.version() == 6) home = start;
        else if (holder && holder != start) home = start->proto();
        push(vm_.call(fn, Value(s->thisObject()), args, home));
        return Flow::Continue;
    }
    // A primitive whose global class a script replaced is wrapped by that
    // class once, for both the method's lookup and its `this`.
    if (!o && !object.isNullish())
        if (std::optional<Value> wrapped = wrapThroughReplacedClass(vm_, object)) {
            object = wrapped->isObject() ? *wrapped : Value(vm_.global());
            o = object.asObject();
        }
    Object* home = nullptr;
    if (o) o->find(name, &home);
    // A method of the object itself has the object's prototype as its home;
    // version 6 takes the object's prototype whichever one held the method.
    if (home && (home == o || vm_.version() == 6)) home = o->proto();
    Value fn = vm_.getMember(object, name);
    // A script method called on a string, number or boolean sees a fresh
    // object wrapping it as `this`, one per call.
    Value self = object;
    Object* f = fn.asObject();
    if (f && f->kind() == ObjectKind::Function && static_cast<FunctionObject*>(f)->script() &&
        (object.isString() || object.isNumber() || object.isBool()))
        self = Value(vm_.toObject(object));
    push(vm_.call(fn, self, args, home));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opNewObject(const Instruction&)
{
    std::string name = vm_.toString(pop());
    std::vector<Value> args = popArgs();
    Value ctor = getVariable(name);
    const Object* fn = ctor.asObject();
    // Version 4 knew no constructors and said so; later versions build nothing quietly.
    if (vm_.version() < 5 && (!fn || fn->kind() != ObjectKind::Function)) vm_.scriptWarning(name + " is not a function");
    push(vm_.construct(ctor, args));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opNewMethod(const Instruction&)
{
    Value nameValue = pop();
    Value object = pop();
    std::vector<Value> args = popArgs();
    std::string name = nameValue.isUndefined() ? std::string() : vm_.toString(nameValue);
    Value ctor = name.empty() ? object : vm_.getMember(object, name);
    push(vm_.construct(ctor, args));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opInstanceOf(const Instruction&)
{
    Value ctor = pop();
    Value object = pop();
    push(Value(vm_.instanceOf(object.asObject(), ctor.asObject())));
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opCastOp(const Instruction&)
{
    Value object = pop();
    Value ctor = pop();
    push(vm_.instanceOf(object.asObject(), ctor.asObject()) ? object : Value::null());
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opImplementsOp(const Instruction&)
{
    Value ctor = pop();
    std::vector<Value> ifaces = popArgs();
    Object* proto = vm_.getMember(ctor, "prototype").asObject();
    if (!proto) return Flow::Continue;
    proto->interfaces.clear();
    for (const Value& i : ifaces)
        if (Object* o = i.asObject()) proto->interfaces.push_back(o);
    return Flow::Continue;
}

Interpreter::Flow Interpreter::opExtends(const Instruction&)
{
    Value superclass = pop();
    Value subclass = pop();
    Object* sub = subclass.asObject();
    if (!sub || !superclass.isObject()) return Flow::Continue;
    Object* proto = vm_.heap().make<Object>(vm_.getMember(superclass, "prototype").asObject());
    // Version 5 has no super() to find the base class through.
    if (vm_.version() >= 6) proto->put("__constructor__", superclass, PropFlag::DontEnum);
    sub->put("prototype", Value(proto));
    return Flow::Continue;
}

}  // namespace player::avm1
