#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "player/avm1/ClipObject.h"
#include "player/avm1/Utf8.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// The static text of one clip as it was when the snapshot was made: every
// character, whether each starts a line and whether a script selected it.
struct Snapshot : NativeData {
    std::vector<std::uint32_t> chars;
    std::vector<bool> lineStart;
    std::vector<bool> selected;
};

constexpr std::size_t kMaxChars = 1u << 20;

void take(Vm& vm, ClipObject* clip, Snapshot& snapshot)
{
    std::vector<Host::StaticText> texts;
    vm.host().staticTexts(clip, texts);
    for (const Host::StaticText& text : texts) {
        std::size_t first = snapshot.chars.size();
        std::size_t count = utf8::length(text.text);
        for (std::size_t i = 0; i < count && snapshot.chars.size() < kMaxChars; ++i) {
            snapshot.chars.push_back(utf8::codeAt(text.text, i));
            snapshot.lineStart.push_back(i == 0);
        }
        for (std::size_t start : text.lineStarts)
            if (first + start < snapshot.lineStart.size())
                snapshot.lineStart[first + start] = true;
    }
    snapshot.selected.assign(snapshot.chars.size(), false);
}

// Made for exactly one movie clip; anything else gives an object whose
// methods all answer undefined.
Value construct(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || !vm.constructing() || args.size() != 1) return self;
    Object* target = args[0].asObject();
    if (!target || target->kind() != ObjectKind::Clip) return self;
    auto* clip = static_cast<ClipObject*>(target);
    if (clip->removed || vm.host().isTextField(clip) || vm.host().isButton(clip)) return self;
    auto snapshot = std::make_unique<Snapshot>();
    take(vm, clip, *snapshot);
    o->nativeState = std::move(snapshot);
    return self;
}

// A range as the methods read it: the start inside the text, the end past
// the start and at most the length.
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
};

Range rangeOf(Vm& vm, const Snapshot& s, const Value& from, const Value& to)
{
    double n = static_cast<double>(s.chars.size());
    if (n == 0) return {};
    double begin = std::clamp(vm.toInteger(from), 0.0, n - 1);
    double end = std::clamp(vm.toInteger(to), begin + 1, n);
    return {static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

// Characters of the range (or the selected ones in it), a newline before
// each that starts a line when asked for.
std::string textOf(const Snapshot& s, Range r, bool lineEndings, bool selectedOnly)
{
    std::string out;
    bool any = false;
    for (std::size_t i = r.begin; i < r.end; ++i) {
        if (selectedOnly && !s.selected[i]) continue;
        if (lineEndings && any && s.lineStart[i]) out += '\n';
        utf8::append(out, s.chars[i]);
        any = true;
    }
    return out;
}

Value getCount(Vm&, const Value& self, std::span<const Value> args)
{
    Snapshot* s = nativeOf<Snapshot>(self);
    if (!s || !args.empty()) return Value();
    return Value(static_cast<double>(s->chars.size()));
}

Value getText(Vm& vm, const Value& self, std::span<const Value> args)
{
    Snapshot* s = nativeOf<Snapshot>(self);
    if (!s || args.size() < 2 || args.size() > 3) return Value();
    Range r = rangeOf(vm, *s, args[0], args[1]);
    return Value(textOf(*s, r, vm.toBoolean(arg(args, 2)), false));
}

std::uint32_t folded(std::uint32_t c)
{
    return c < 128 ? static_cast<std::uint32_t>(std::tolower(static_cast<int>(c))) : c;
}

// The index of the first match at or after the start, -1 for none.
Value findText(Vm& vm, const Value& self, std::span<const Value> args)
{
    Snapshot* s = nativeOf<Snapshot>(self);
    if (!s || args.size() != 3) return Value();
    std::string needle = vm.toString(args[1]);
    bool caseSensitive = vm.toBoolean(args[2]);
    std::size_t length = utf8::length(needle);
    double from = vm.toInteger(args[0]);
    if (std::isnan(from) || from < 0) from = 0;
    if (length == 0 || from >= static_cast<double>(s->chars.size())) return Value(-1);
    for (std::size_t at = static_cast<std::size_t>(from); at + length <= s->chars.size(); ++at) {
        std::size_t i = 0;
        for (; i < length; ++i) {
            std::uint32_t a = s->chars[at + i], b = utf8::codeAt(needle, i);
            if (caseSensitive ? a != b : folded(a) != folded(b)) break;
        }
        if (i == length) return Value(static_cast<double>(at));
    }
    return Value(-1);
}

Value getSelected(Vm& vm, const Value& self, std::span<const Value> args)
{
    Snapshot* s = nativeOf<Snapshot>(self);
    if (!s || args.size() != 2) return Value();
    Range r = rangeOf(vm, *s, args[0], args[1]);
    for (std::size_t i = r.begin; i < r.end; ++i)
        if (s->selected[i]) return Value(true);
    return Value(false);
}

Value setSelected(Vm& vm, const Value& self, std::span<const Value> args)
{
    Snapshot* s = nativeOf<Snapshot>(self);
    if (!s || args.size() != 3) return Value();
    Range r = rangeOf(vm, *s, args[0], args[1]);
    bool select = vm.toBoolean(args[2]);
    for (std::size_t i = r.begin; i < r.end; ++i) s->selected[i] = select;
    return Value();
}

Value getSelectedText(Vm& vm, const Value& self, std::span<const Value> args)
{
    Snapshot* s = nativeOf<Snapshot>(self);
    if (!s || args.size() > 1) return Value();
    return Value(textOf(*s, {0, s->chars.size()}, vm.toBoolean(arg(args, 0)), true));
}

// Glyph positions are not kept, so no character is ever near enough.
Value hitTestTextNearPos(Vm&, const Value& self, std::span<const Value> args)
{
    Snapshot* s = nativeOf<Snapshot>(self);
    if (!s || args.size() < 2 || args.size() > 3) return Value();
    return Value(-1);
}

Value getTextSnapshot(Vm& vm, const Value& self, std::span<const Value>)
{
    // The class as scripts see it now: a replaced TextSnapshot is the one built.
    Value ctor = vm.getMember(Value(vm.global()), "TextSnapshot");
    Object* clip = self.asObject();
    if (!clip || clip->kind() != ObjectKind::Clip) return Value();
    return vm.construct(ctor, std::span<const Value>(&self, 1));
}

}  // namespace

void installTextSnapshot(Vm& vm)
{
    Object* proto = vm.newObject();
    // Listed by for..in newest first: getTextRunInfo comes first. Movies
    // before version 6 list them but read them as undefined.
    defineProperties(vm, proto,
        {
            {"getCount", getCount, Value(), PropFlag::Version6},
            {"setSelected", setSelected, Value(), PropFlag::Version6},
            {"getSelected", getSelected, Value(), PropFlag::Version6},
            {"getText", getText, Value(), PropFlag::Version6},
            {"getSelectedText", getSelectedText, Value(), PropFlag::Version6},
            {"hitTestTextNearPos", hitTestTextNearPos, Value(), PropFlag::Version6},
            {"findText", findText, Value(), PropFlag::Version6},
            {"setSelectColor", nothingNative, Value(), PropFlag::Version6},
            {"getTextRunInfo", nothingNative, Value(), PropFlag::Version6},
        });
    FunctionObject* ctor = vm.newClass(construct, nullptr, proto);
    vm.global()->put("TextSnapshot", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
    if (vm.protos.movieClip)
        defineProperties(vm, vm.protos.movieClip, {{"getTextSnapshot", getTextSnapshot}});
}

}  // namespace player::avm1
