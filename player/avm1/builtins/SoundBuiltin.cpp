// The script Sound object: a sound attached by export name, played with an
// offset and a loop count, and the volume, pan and channel matrix of the clip
// it was made on (or of the whole movie, made without one).
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "player/avm1/SoundControl.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Id3Tags.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

using Transform = SoundControl::Transform;

// Where the registry of Sound objects' state hangs off the global object; a
// name no script can write as an identifier.
constexpr const char* kRegistryName = "$sound:playing";
// Where an object that became a Sound through the constructor called on it
// (a script class's super() call) keeps that Sound's state.
constexpr const char* kStateName = "$sound:state";

class SoundObject : public Object {
public:
    using Object::Object;

    // What the object was made on: nothing (the whole movie), a clip, or a
    // path. Both of the latter are names: the clip's full path, or the
    // text, looked up again on each use, so a renamed clip is no longer
    // found and one made later under the name is.
    Value target;
    std::string targetPath;
    SoundControl::SoundId sound = 0;
    SoundControl::VoiceId voice = 0;
    double lastPositionMs = 0;
    // Between loadSound and the delivery of its result: duration and
    // position read 0 then.
    bool loading = false;
    double bytesLoaded = 0;
    double bytesTotal = 0;
    Value id3;  // the loaded file's tags, once they have arrived
    // The object scripts hold when this state belongs to another object
    // (see kStateName); null when scripts hold this one.
    Object* holder = nullptr;

    Object* scriptObject() { return holder ? holder : this; }

    void trace(Marker& marker) override
    {
        Object::trace(marker);
        marker.mark(target);
        marker.mark(holder);
        marker.mark(id3);
    }
};

// The Sound objects whose voices are playing, so that they live (and hear of
// the end of their sound) while nothing else refers to them; and, with no
// sound system, the settings of each owner.
class SoundRegistry : public Object {
public:
    SoundRegistry(Heap& heap, Vm& vm) : Object(heap, nullptr), vm_(vm), alive_(std::make_shared<bool>(true)) {}

    void playing(SoundControl& control, SoundControl::VoiceId voice, SoundObject* owner)
    {
        // Voices that were stopped never report; past a bound, forget those
        // no longer playing rather than grow.
        if (playing_.size() >= kMaxPlaying)
            std::erase_if(playing_, [&control](const auto& entry) { return !control.positionMs(entry.first); });
        playing_[voice] = owner;
        // The handler holds only a weak token: whichever of the VM and the
        // sound system goes first, the other never calls into it.
        std::weak_ptr<bool> token = alive_;
        control.setCompletionHandler([token, this](SoundControl::VoiceId done) {
            if (token.lock())
                completed(done);
        });
    }

    // Settings kept here when there is no sound system: the movie's, and
    // each clip's for as long as that clip is there.
    Transform silentGlobal;
    std::map<ClipObject*, Transform> silentClips;

    void trace(Marker& marker) override
    {
        Object::trace(marker);
        for (auto& [voice, object] : playing_)
            marker.mark(object);
        for (auto& [clip, transform] : silentClips)
            marker.mark(clip);
    }

private:
    static constexpr std::size_t kMaxPlaying = 1024;

    void completed(SoundControl::VoiceId voice)
    {
        auto found = playing_.find(voice);
        if (found == playing_.end())
            return;
        SoundObject* object = found->second;
        playing_.erase(found);
        if (object->voice == voice) {
            if (SoundControl* control = vm_.host().soundControl())
                object->lastPositionMs = control->durationMs(object->sound).value_or(object->lastPositionMs);
        }
        vm_.callHandler(object->scriptObject(), "onSoundComplete");
    }

    Vm& vm_;
    std::shared_ptr<bool> alive_;
    std::map<SoundControl::VoiceId, SoundObject*> playing_;
};

SoundRegistry* registryOf(Vm& vm)
{
    Property* p = vm.global()->findOwn(kRegistryName);
    return p ? dynamic_cast<SoundRegistry*>(p->value.asObject()) : nullptr;
}

// A Sound object as `this`, with the owner its target names now; nothing
// when `this` is no Sound object or its clip is not there.
struct Self {
    SoundObject* sound = nullptr;
    SoundControl::Owner owner = SoundControl::kGlobal;
    ClipObject* clip = nullptr;  // null: the whole movie
    explicit operator bool() const { return sound != nullptr; }
};

// The Sound state of a script value: a Sound object's own, or the one the
// constructor left on an object it was called on.
SoundObject* stateOf(const Value& value)
{
    Object* o = value.asObject();
    if (auto* sound = dynamic_cast<SoundObject*>(o))
        return sound;
    Property* p = o ? o->findOwn(kStateName) : nullptr;
    return p ? dynamic_cast<SoundObject*>(p->value.asObject()) : nullptr;
}

Self self(Vm& vm, const Value& value)
{
    SoundObject* s = stateOf(value);
    if (!s)
        return {};
    if (s->target.isNullish())
        return {s, SoundControl::kGlobal};
    // A clip's path is a full one; a text path starts from the clip whose
    // script is running now, not from where the object was made.
    ClipObject* level0 = vm.host().level(0);
    const bool fromClip = s->target.isObject();
    ClipObject* base = fromClip ? level0 : vm.currentTarget();
    ClipObject* clip = vm.resolveTarget(base ? base : level0, s->targetPath);
    if (!clip || clip->removed)
        return {};
    return {s, vm.host().soundOwner(clip), clip};
}

Transform currentTransform(Vm& vm, const Self& s)
{
    if (SoundControl* control = vm.host().soundControl())
        return control->transform(s.owner);
    SoundRegistry* registry = registryOf(vm);
    if (!registry)
        return Transform{};
    if (!s.clip)
        return registry->silentGlobal;
    std::erase_if(registry->silentClips, [](const auto& entry) { return entry.first->removed; });
    auto found = registry->silentClips.find(s.clip);
    return found != registry->silentClips.end() ? found->second : Transform{};
}

void storeTransform(Vm& vm, const Self& s, const Transform& t)
{
    if (SoundControl* control = vm.host().soundControl())
        control->setTransform(s.owner, t);
    else if (SoundRegistry* registry = registryOf(vm))
        (s.clip ? registry->silentClips[s.clip] : registry->silentGlobal) = t;
}

// Settings are whole percentages; a value that is no number changes nothing.
std::optional<double> percent(Vm& vm, const Value& v)
{
    double n = vm.toNumber(v);
    if (!std::isfinite(n))
        return std::nullopt;
    return static_cast<double>(vm.toInt32(Value(n)));
}

// What a Sound plays on: nothing (the whole movie), a clip by its full path,
// or anything else by its text, converted once.
void aim(Vm& vm, SoundObject* sound, const Value& target)
{
    if (Object* o = target.asObject(); o && o->kind() == ObjectKind::Clip) {
        sound->target = target;
        sound->targetPath = vm.targetPath(static_cast<ClipObject*>(o));
    } else if (!target.isNullish()) {
        sound->targetPath = vm.toString(target);
        sound->target = Value(sound->targetPath);
    }
}

Value construct(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* made = self.asObject();
    if (!vm.constructing()) {
        // Called on an object (a subclass's super()): that object becomes a
        // Sound, aimed as the arguments say.
        if (made && !stateOf(self)) {
            auto* state = vm.heap().make<SoundObject>(nullptr);
            state->holder = made;
            aim(vm, state, arg(args, 0));
            made->put(kStateName, Value(static_cast<Object*>(state)), PropFlag::Hidden | PropFlag::ReadOnly);
        }
        return Value();
    }
    auto* sound = vm.heap().make<SoundObject>(made ? made->proto() : nullptr);
    // The engine's instance carries the constructor links; so does ours.
    if (made) {
        if (Property* p = made->findOwn("__constructor__"))
            sound->put("__constructor__", p->value, PropFlag::DontEnum);
        if (Property* p = made->findOwn("constructor"))
            sound->put("constructor", p->value, PropFlag::DontEnum);
    }
    // Files come only from the movie's own folder: there is no policy file
    // to ask for, but scripts read the setting.
    if (vm.version() >= 6)
        sound->put("checkPolicyFile", Value(false), PropFlag::DontEnum);
    aim(vm, sound, arg(args, 0));
    return Value(static_cast<Object*>(sound));
}

Value duration(Vm& vm, const Value& thisValue, std::span<const Value>);
Value position(Vm& vm, const Value& thisValue, std::span<const Value>);
Value ignore(Vm&, const Value&, std::span<const Value>);

Value id3Tags(Vm&, const Value& thisValue, std::span<const Value>)
{
    SoundObject* sound = stateOf(thisValue);
    return sound ? sound->id3 : Value();
}

// duration, position and id3 appear on the prototype, read-only, with the
// movie's first attachSound or loadSound: until then a script may keep values of its own under
// those names, which go on hiding the real ones.
void addSoundProperties(Vm& vm, SoundObject* sound)
{
    Object* proto = sound->scriptObject()->proto();
    while (proto && !proto->findOwn("loadSound"))
        proto = proto->proto();
    if (!proto || proto->findOwn("duration"))
        return;
    constexpr std::uint32_t kLater = PropFlag::DontEnum | PropFlag::Version6;
    FunctionObject* unchanged = vm.newNative(ignore);
    proto->putAccessor("id3", vm.newNative(id3Tags), unchanged, kLater);
    proto->putAccessor("duration", vm.newNative(duration), unchanged, kLater);
    proto->putAccessor("position", vm.newNative(position), unchanged, kLater);
}

Value attachSound(Vm& vm, const Value& thisValue, std::span<const Value> args)
{
    Self s = self(vm, thisValue);
    SoundControl* control = vm.host().soundControl();
    if (!s || !control || args.empty())
        return Value();
    addSoundProperties(vm, s.sound);
    if (SoundControl::SoundId id = control->soundByName(vm.toString(args[0]))) {
        s.sound->sound = id;
        s.sound->voice = 0;
        s.sound->lastPositionMs = 0;
    }
    return Value();
}

Value start(Vm& vm, const Value& thisValue, std::span<const Value> args)
{
    Self s = self(vm, thisValue);
    SoundControl* control = vm.host().soundControl();
    if (!s || !control || !s.sound->sound)
        return Value();
    double offset = args.empty() ? 0.0 : vm.toNumber(args[0]);
    int loops = args.size() < 2 ? 1 : vm.toInt32(args[1]);
    SoundControl::VoiceId voice =
        control->start(s.sound->sound, std::isfinite(offset) ? offset : 0.0, loops < 1 ? 1 : loops, s.owner);
    if (!voice)
        return Value();
    s.sound->voice = voice;
    s.sound->lastPositionMs = 0;
    if (SoundRegistry* registry = registryOf(vm))
        registry->playing(*control, voice, s.sound);
    return Value();
}

Value stop(Vm& vm, const Value& thisValue, std::span<const Value> args)
{
    Self s = self(vm, thisValue);
    SoundControl* control = vm.host().soundControl();
    if (!s || !control)
        return Value();
    if (!args.empty() && !args[0].isUndefined()) {
        if (SoundControl::SoundId id = control->soundByName(vm.toString(args[0])))
            control->stopSound(id);
        return Value();
    }
    if (s.owner == SoundControl::kGlobal)
        control->stopAll();
    else
        control->stopOwner(s.owner);
    return Value();
}

// Pan is no setting of its own: it moves the left or the right speaker's
// share of its own channel, and reads back from them.
double panOf(const Transform& t)
{
    return t.ll == 100.0 ? t.rr - 100.0 : 100.0 - t.ll;
}

Value getPan(Vm& vm, const Value& thisValue, std::span<const Value>)
{
    Self s = self(vm, thisValue);
    return s ? Value(panOf(currentTransform(vm, s))) : Value();
}

Value setPan(Vm& vm, const Value& thisValue, std::span<const Value> args)
{
    Self s = self(vm, thisValue);
    auto value = args.empty() ? std::nullopt : percent(vm, args[0]);
    if (!s || !value)
        return Value();
    double pan = std::clamp(*value, -100.0, 100.0);
    Transform t = currentTransform(vm, s);
    t.ll = pan > 0 ? 100.0 - pan : 100.0;
    t.rr = pan < 0 ? 100.0 + pan : 100.0;
    storeTransform(vm, s, t);
    return Value();
}

template <double Transform::*Field>
Value getSetting(Vm& vm, const Value& thisValue, std::span<const Value>)
{
    Self s = self(vm, thisValue);
    return s ? Value(currentTransform(vm, s).*Field) : Value();
}

template <double Transform::*Field, int Low, int High>
Value setSetting(Vm& vm, const Value& thisValue, std::span<const Value> args)
{
    Self s = self(vm, thisValue);
    auto value = args.empty() ? std::nullopt : percent(vm, args[0]);
    if (!s || !value)
        return Value();
    Transform t = currentTransform(vm, s);
    t.*Field = std::clamp(*value, static_cast<double>(Low), static_cast<double>(High));
    storeTransform(vm, s, t);
    return Value();
}

struct MatrixField {
    const char* name;
    double Transform::*field;
};
constexpr MatrixField kMatrix[] = {
    {"ll", &Transform::ll},
    {"lr", &Transform::lr},
    {"rr", &Transform::rr},
    {"rl", &Transform::rl},
};

Value getTransform(Vm& vm, const Value& thisValue, std::span<const Value>)
{
    Self s = self(vm, thisValue);
    if (!s)
        return Value();
    Transform t = currentTransform(vm, s);
    Object* out = vm.newObject();
    for (const MatrixField& m : kMatrix)
        out->put(m.name, Value(t.*m.field));
    return Value(out);
}

Value setTransform(Vm& vm, const Value& thisValue, std::span<const Value> args)
{
    Self s = self(vm, thisValue);
    Object* in = arg(args, 0).asObject();
    if (!s || !in)
        return Value();
    Transform t = currentTransform(vm, s);
    for (const MatrixField& m : kMatrix) {
        Value v = vm.getMember(Value(in), m.name);
        if (v.isUndefined())
            continue;
        if (auto value = percent(vm, v))
            t.*m.field = std::clamp(*value, -1000.0, 1000.0);
    }
    storeTransform(vm, s, t);
    return Value();
}

Value duration(Vm& vm, const Value& thisValue, std::span<const Value>)
{
    Self s = self(vm, thisValue);
    SoundControl* control = vm.host().soundControl();
    if (s && s.sound->loading)
        return Value(0);
    if (!s || !control || !s.sound->sound)
        return Value();
    auto ms = control->durationMs(s.sound->sound);
    return ms ? Value(*ms) : Value();
}

Value position(Vm& vm, const Value& thisValue, std::span<const Value>)
{
    Self s = self(vm, thisValue);
    SoundControl* control = vm.host().soundControl();
    if (s && s.sound->loading)
        return Value(0);
    if (!s || !control || !s.sound->sound)
        return Value();
    if (s.sound->voice) {
        // A stopped sound keeps the place it had reached.
        if (auto ms = control->positionMs(s.sound->voice))
            s.sound->lastPositionMs = *ms;
    }
    return Value(s.sound->lastPositionMs);
}


// The other setters of the later prototype change nothing.
Value ignore(Vm&, const Value&, std::span<const Value>) { return Value(); }


Value loaded(Vm& vm, const Value& thisValue, std::span<const Value> args)
{
    SoundObject* sound = stateOf(thisValue);
    if (!sound || !sound->loading)
        return Value();
    bool success = vm.toBoolean(arg(args, 0));
    sound->bytesLoaded = sound->bytesTotal;
    // A streaming sound plays as soon as it is there.
    SoundControl* control = vm.host().soundControl();
    if (success && vm.toBoolean(arg(args, 2)) && control) {
        Self s = self(vm, thisValue);
        if (s && (sound->voice = control->start(sound->sound, 0.0, 1, s.owner)))
            if (SoundRegistry* registry = registryOf(vm))
                registry->playing(*control, sound->voice, sound);
    }
    // The tags come first, while the sound still counts as loading.
    if (Value id3 = arg(args, 1); !id3.isUndefined()) {
        sound->id3 = id3;
        vm.callHandler(sound->scriptObject(), "onID3");
    }
    sound->loading = false;
    Value result[] = {Value(success)};
    vm.callHandler(sound->scriptObject(), "onLoad", result);
    return Value();
}

// An MP3 file beside the movie becomes the object's sound. A file on the
// machine arrives at once: the handlers (onID3, onLoad) run before
// loadSound returns, and a streaming sound starts playing. Whatever the
// object played before stops.
Value loadSound(Vm& vm, const Value& thisValue, std::span<const Value> args)
{
    Self s = self(vm, thisValue);
    if (!s || args.empty())
        return Value();
    addSoundProperties(vm, s.sound);
    SoundControl* control = vm.host().soundControl();
    if (control && s.sound->voice)
        control->stopVoice(s.sound->voice);
    s.sound->sound = 0;
    s.sound->voice = 0;
    s.sound->lastPositionMs = 0;
    s.sound->loading = true;
    s.sound->bytesLoaded = 0;
    s.sound->bytesTotal = 0;
    std::string bytes;
    bool read = vm.host().loadText(vm.toString(args[0]), bytes);
    std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (read && control)
        s.sound->sound = control->loadSound(file);
    Value id3;
    if (s.sound->sound) {
        s.sound->bytesTotal = static_cast<double>(bytes.size());
        auto frames = readId3Frames(file);
        if (!frames.empty()) {
            // A bare object: not even toString.
            Object* tags = vm.heap().make<Object>(nullptr);
            for (const auto& [frameId, text] : frames) {
                if (const char* alias = id3Alias(frameId))
                    tags->put(alias, Value(text));
                // A frame that comes again (several comments) adds to the list.
                Property* seen = tags->findOwn(frameId);
                tags->put(frameId, Value(seen ? vm.toString(seen->value) + "," + text : text));
            }
            id3 = Value(tags);
        }
    }
    Value result[] = {Value(s.sound->sound != 0), id3, Value(vm.toBoolean(arg(args, 1)))};
    loaded(vm, thisValue, result);
    return Value();
}


Value bytesLoaded(Vm&, const Value& thisValue, std::span<const Value>)
{
    SoundObject* sound = stateOf(thisValue);
    return sound && (sound->loading || sound->bytesTotal > 0) ? Value(sound->bytesLoaded) : Value();
}

Value bytesTotal(Vm&, const Value& thisValue, std::span<const Value>)
{
    SoundObject* sound = stateOf(thisValue);
    return sound && (sound->loading || sound->bytesTotal > 0) ? Value(sound->bytesTotal) : Value();
}


}  // namespace

std::uintptr_t Host::soundOwner(ClipObject* clip)
{
    return clip ? clip->handle() : SoundControl::kGlobal;
}

void installSound(Vm& vm)
{
    Object* proto = vm.heap().make<Object>(vm.protos.object);
    FunctionObject* ctor = vm.newClass(construct, nullptr, proto);
    constexpr std::uint32_t kLater = PropFlag::DontEnum | PropFlag::Version6;
    defineProperties(vm, proto,
        {
            {"attachSound", attachSound},
            {"start", start},
            {"stop", stop},
            {"getVolume", getSetting<&Transform::volume>},
            {"setVolume", setSetting<&Transform::volume, -1000, 1000>},
            {"getPan", getPan},
            {"setPan", setPan},
            {"getTransform", getTransform},
            {"setTransform", setTransform},
            {"getDuration", duration, Value(), kLater},
            {"getPosition", position, Value(), kLater},
            {"setDuration", ignore, Value(), kLater},
            {"setPosition", ignore, Value(), kLater},
            {"loadSound", loadSound, Value(), kLater},
            {"getBytesLoaded", bytesLoaded, Value(), kLater},
            {"getBytesTotal", bytesTotal, Value(), kLater},
        });
    vm.global()->put("Sound", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
    vm.global()->put(kRegistryName, Value(static_cast<Object*>(vm.heap().make<SoundRegistry>(vm))),
                     PropFlag::Hidden | PropFlag::ReadOnly);
}

}  // namespace player::avm1
