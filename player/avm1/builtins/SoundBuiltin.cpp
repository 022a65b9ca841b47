// The script Sound object: a sound attached by export name, played with an
// offset and a loop count, and the volume, pan and channel matrix of the clip
// it was made on (or of the whole movie, made without one).
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "player/avm1/SoundControl.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// Where the registry of playing Sound objects hangs off the global object; a
// name no script can write as an identifier.
constexpr const char* kRegistryName = "$sound:playing";

class SoundObject : public Object {
public:
    using Object::Object;

    ClipObject* target = nullptr;  // null: the whole movie
    SoundControl::SoundId sound = 0;
    SoundControl::VoiceId voice = 0;
    double lastPositionMs = 0;
    // With no sound system the settings live here, so they still read back.
    SoundControl::Transform localTransform;

    SoundControl::Owner owner(Vm& vm) const { return target ? vm.host().soundOwner(target) : SoundControl::kGlobal; }

    void trace(Marker& marker) override
    {
        Object::trace(marker);
        marker.mark(target);
    }
};

// Sound objects whose voices are playing, so that they live (and hear of
// the end of their sound) while nothing else refers to them.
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

    void trace(Marker& marker) override
    {
        Object::trace(marker);
        for (auto& [voice, object] : playing_)
            marker.mark(object);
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
        vm_.callHandler(object, "onSoundComplete");
    }

    Vm& vm_;
    std::shared_ptr<bool> alive_;
    std::map<SoundControl::VoiceId, SoundObject*> playing_;
};

SoundObject* soundOf(const Value& self)
{
    return dynamic_cast<SoundObject*>(self.asObject());
}

SoundControl::Transform currentTransform(Vm& vm, SoundObject* s)
{
    if (SoundControl* control = vm.host().soundControl())
        return control->transform(s->owner(vm));
    return s->localTransform;
}

void storeTransform(Vm& vm, SoundObject* s, const SoundControl::Transform& t)
{
    s->localTransform = t;
    if (SoundControl* control = vm.host().soundControl())
        control->setTransform(s->owner(vm), t);
}

// Settings are whole percentages; a value that is no number changes nothing.
std::optional<double> percent(Vm& vm, const Value& v)
{
    double n = vm.toNumber(v);
    if (!std::isfinite(n))
        return std::nullopt;
    return static_cast<double>(vm.toInt32(Value(n)));
}

Value construct(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (!vm.constructing())
        return Value();
    Object* proto = self.asObject() ? self.asObject()->proto() : nullptr;
    auto* sound = vm.heap().make<SoundObject>(proto);
    Value target = arg(args, 0);
    if (Object* o = target.asObject(); o && o->kind() == ObjectKind::Clip)
        sound->target = static_cast<ClipObject*>(o);
    else if (target.isString())
        sound->target = vm.resolveTarget(vm.currentTarget(), target.asString());
    // The engine's instance carries the constructor links; so does ours.
    if (Object* made = self.asObject()) {
        if (Property* p = made->findOwn("__constructor__"))
            sound->put("__constructor__", p->value, PropFlag::DontEnum);
        if (Property* p = made->findOwn("constructor"))
            sound->put("constructor", p->value, PropFlag::DontEnum);
    }
    if (SoundControl* control = vm.host().soundControl())
        sound->localTransform = control->transform(sound->owner(vm));
    return Value(static_cast<Object*>(sound));
}

Value attachSound(Vm& vm, const Value& self, std::span<const Value> args)
{
    SoundObject* s = soundOf(self);
    SoundControl* control = vm.host().soundControl();
    if (!s || !control || args.empty())
        return Value();
    if (SoundControl::SoundId id = control->soundByName(vm.toString(args[0]))) {
        s->sound = id;
        s->voice = 0;
        s->lastPositionMs = 0;
    }
    return Value();
}

Value start(Vm& vm, const Value& self, std::span<const Value> args)
{
    SoundObject* s = soundOf(self);
    SoundControl* control = vm.host().soundControl();
    if (!s || !control || !s->sound)
        return Value();
    double offset = args.empty() ? 0.0 : vm.toNumber(args[0]);
    int loops = args.size() < 2 ? 1 : vm.toInt32(args[1]);
    SoundControl::VoiceId voice =
        control->start(s->sound, std::isfinite(offset) ? offset : 0.0, loops < 1 ? 1 : loops, s->owner(vm));
    if (!voice)
        return Value();
    s->voice = voice;
    s->lastPositionMs = 0;
    Value registry = vm.global()->findOwn(kRegistryName) ? vm.global()->findOwn(kRegistryName)->value : Value();
    if (auto* r = dynamic_cast<SoundRegistry*>(registry.asObject()))
        r->playing(*control, voice, s);
    return Value();
}

Value stop(Vm& vm, const Value& self, std::span<const Value> args)
{
    SoundObject* s = soundOf(self);
    SoundControl* control = vm.host().soundControl();
    if (!s || !control)
        return Value();
    if (!args.empty() && !args[0].isUndefined()) {
        if (SoundControl::SoundId id = control->soundByName(vm.toString(args[0])))
            control->stopSound(id);
        return Value();
    }
    if (s->target)
        control->stopOwner(s->owner(vm));
    else
        control->stopAll();
    return Value();
}

template <double SoundControl::Transform::*Field>
Value getSetting(Vm& vm, const Value& self, std::span<const Value>)
{
    SoundObject* s = soundOf(self);
    return s ? Value(currentTransform(vm, s).*Field) : Value();
}

template <double SoundControl::Transform::*Field, int Low, int High>
Value setSetting(Vm& vm, const Value& self, std::span<const Value> args)
{
    SoundObject* s = soundOf(self);
    auto value = args.empty() ? std::nullopt : percent(vm, args[0]);
    if (!s || !value)
        return Value();
    SoundControl::Transform t = currentTransform(vm, s);
    t.*Field = std::clamp(*value, static_cast<double>(Low), static_cast<double>(High));
    storeTransform(vm, s, t);
    return Value();
}

struct MatrixField {
    const char* name;
    double SoundControl::Transform::*field;
};
constexpr MatrixField kMatrix[] = {
    {"ll", &SoundControl::Transform::ll},
    {"lr", &SoundControl::Transform::lr},
    {"rr", &SoundControl::Transform::rr},
    {"rl", &SoundControl::Transform::rl},
};

Value getTransform(Vm& vm, const Value& self, std::span<const Value>)
{
    SoundObject* s = soundOf(self);
    if (!s)
        return Value();
    SoundControl::Transform t = currentTransform(vm, s);
    Object* out = vm.newObject();
    for (const MatrixField& m : kMatrix)
        out->put(m.name, Value(t.*m.field));
    return Value(out);
}

Value setTransform(Vm& vm, const Value& self, std::span<const Value> args)
{
    SoundObject* s = soundOf(self);
    Object* in = arg(args, 0).asObject();
    if (!s || !in)
        return Value();
    SoundControl::Transform t = currentTransform(vm, s);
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

Value duration(Vm& vm, const Value& self, std::span<const Value>)
{
    SoundObject* s = soundOf(self);
    SoundControl* control = vm.host().soundControl();
    if (!s || !control || !s->sound)
        return Value();
    auto ms = control->durationMs(s->sound);
    return ms ? Value(*ms) : Value();
}

Value position(Vm& vm, const Value& self, std::span<const Value>)
{
    SoundObject* s = soundOf(self);
    SoundControl* control = vm.host().soundControl();
    if (!s || !control || !s->sound)
        return Value();
    if (s->voice) {
        // A stopped sound keeps the place it had reached.
        if (auto ms = control->positionMs(s->voice))
            s->lastPositionMs = *ms;
    }
    return Value(s->lastPositionMs);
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
    defineProperties(vm, proto,
        {
            {"attachSound", attachSound},
            {"start", start},
            {"stop", stop},
            {"getVolume", getSetting<&SoundControl::Transform::volume>},
            {"setVolume", setSetting<&SoundControl::Transform::volume, -1000, 1000>},
            {"getPan", getSetting<&SoundControl::Transform::pan>},
            {"setPan", setSetting<&SoundControl::Transform::pan, -100, 100>},
            {"getTransform", getTransform},
            {"setTransform", setTransform},
        });
    proto->putAccessor("duration", vm.newNative(duration), nullptr, PropFlag::DontEnum);
    proto->putAccessor("position", vm.newNative(position), nullptr, PropFlag::DontEnum);
    vm.global()->put("Sound", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
    vm.global()->put(kRegistryName, Value(static_cast<Object*>(vm.heap().make<SoundRegistry>(vm))),
                     PropFlag::Hidden | PropFlag::ReadOnly);
}

}  // namespace player::avm1
