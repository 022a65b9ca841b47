#include <array>
#include <utility>

#include "player/avm1/ClipObject.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// A field's settings, as accessors of TextField.prototype. Enumeration
// lists the newest first, so they are defined from the last to the first
// of the order scripts see.
constexpr std::array<const char*, 35> kProperties = {
    "styleSheet", "mouseWheelEnabled", "condenseWhite", "restrict", "textHeight", "textWidth", "bottomScroll",
    "length", "selectable", "multiline", "password", "wordWrap", "background", "border", "html", "embedFonts",
    "maxChars", "maxhscroll", "hscroll", "variable", "htmlText", "type", "text", "autoSize", "tabIndex",
    "textColor", "backgroundColor", "borderColor", "maxscroll", "scroll", "filters", "sharpness", "thickness",
    "antiAliasType", "gridFitType",
};
// Settings of the version 8 player; older movies do not have them.
constexpr const char* kSinceVersion8[] = {"filters", "sharpness", "thickness", "antiAliasType", "gridFitType"};
// Settings a script can only read.
constexpr const char* kReadOnly[] = {"textHeight", "textWidth", "bottomScroll", "length", "maxhscroll", "maxscroll"};

ClipObject* fieldOf(const Value& self)
{
    Object* o = self.asObject();
    if (o == nullptr || o->kind() != ObjectKind::Clip)
        return nullptr;
    auto* clip = static_cast<ClipObject*>(o);
    return clip->removed ? nullptr : clip;
}

// A field keeps its filters the way a movie clip does: the clip's own
// accessor serves both.
Object* clipFiltersAccessor(Vm& vm, bool setter)
{
    const Property* p = vm.protos.movieClip ? vm.protos.movieClip->findOwn("filters") : nullptr;
    if (p == nullptr || !p->accessor)
        return nullptr;
    return setter ? p->setter : p->getter;
}

template <std::size_t I>
Value getSetting(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (std::string_view(kProperties[I]) == "filters")
        if (Object* getter = clipFiltersAccessor(vm, false); getter && fieldOf(self))
            return vm.call(Value(getter), self, args);
    Value out;
    if (ClipObject* field = fieldOf(self))
        vm.host().textFieldProperty(field, kProperties[I], out);
    return out;
}

template <std::size_t I>
Value setSetting(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (std::string_view(kProperties[I]) == "filters")
        if (Object* setter = clipFiltersAccessor(vm, true); setter && fieldOf(self))
            return vm.call(Value(setter), self, args);
    if (ClipObject* field = fieldOf(self))
        vm.host().setTextFieldProperty(field, kProperties[I], arg(args, 0));
    return Value();
}

template <std::size_t... I>
void defineSettings(Vm& vm, Object* proto, std::index_sequence<I...>)
{
    constexpr std::array<NativeFn, sizeof...(I)> getters = {getSetting<I>...};
    constexpr std::array<NativeFn, sizeof...(I)> setters = {setSetting<I>...};
    for (std::size_t i = kProperties.size(); i-- > 0;) {
        bool readOnly = false;
        for (const char* name : kReadOnly)
            readOnly = readOnly || std::string_view(name) == kProperties[i];
        bool newer = false;
        for (const char* name : kSinceVersion8)
            newer = newer || std::string_view(name) == kProperties[i];
        // Older movies still list them, as plain empty slots.
        if (newer && vm.version() < 8)
            proto->put(kProperties[i], Value(), 0);
        else
            defineAccessor(vm, proto, kProperties[i], getters[i], readOnly ? nullptr : setters[i], 0);
    }
}

// Methods pass through to the host under their own name.
constexpr const char* kMethods[] = {"getTextFormat", "setTextFormat", "getNewTextFormat", "setNewTextFormat",
                                    "replaceSel",    "replaceText",   "removeTextField",  "getDepth"};

template <std::size_t I>
Value method(Vm& vm, const Value& self, std::span<const Value> args)
{
    ClipObject* field = fieldOf(self);
    return field ? vm.host().textFieldMethod(field, kMethods[I], args) : Value();
}

template <std::size_t... I>
void defineMethods(Vm& vm, Object* proto, std::index_sequence<I...>)
{
    constexpr std::array<NativeFn, sizeof...(I)> natives = {method<I>...};
    for (std::size_t i = 0; i < natives.size(); ++i)
        proto->put(kMethods[i], Value(static_cast<Object*>(vm.newNative(natives[i]))),
                   PropFlag::DontEnum |
                       (std::string_view(kMethods[i]) == "replaceText" ? PropFlag::Version7 : PropFlag::Version6));
}

Value getFontList(Vm& vm, const Value&, std::span<const Value>)
{
    ArrayObject* list = vm.newArray();
    for (const auto& name : vm.host().fontNames())
        vm.arrayPush(list, Value(name));
    return Value(static_cast<Object*>(list));
}

// `new TextField()` makes no field, but its object still inherits from
// the prototype, even where the movie's version cannot name it.
Value makeTextField(Vm& vm, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    Object* ctor = vm.getMember(Value(vm.global()), "TextField").asObject();
    if (o == nullptr || ctor == nullptr || !vm.constructing())
        return Value();
    for (Property* p : ctor->allOwn())
        if (p->name == "prototype" && p->value.asObject())
            o->setProto(p->value.asObject());
    return Value();
}

}  // namespace

void installTextField(Vm& vm)
{
    Object* proto = vm.newObject();
    defineSettings(vm, proto, std::make_index_sequence<kProperties.size()>{});
    defineMethods(vm, proto, std::make_index_sequence<std::size(kMethods)>{});
    FunctionObject* ctor = vm.newClass(makeTextField, nullptr, proto);
    if (vm.version() < 6) {
        // Version 5 movies see the class but not its prototype, and what
        // they make of it is no Object: it has no toString.
        if (Property* p = ctor->findOwn("prototype"))
            p->flags |= PropFlag::Version6;
        proto->setProto(nullptr);
    }
    defineProperties(vm, ctor, {{"getFontList", getFontList}});
    vm.global()->put("TextField", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
