// TextField.StyleSheet: named styles read from style sheet text (parseCSS,
// or load and the parse the default onData runs) or set one by one.
#include <map>
#include <vector>

#include "player/avm1/ArrayObject.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/CssRules.h"

namespace player::avm1 {

namespace {

struct StyleSheetState : NativeData {
    // Each style's properties in the order they were given, by style name.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> styles;
};

// The state lives on whatever object the method runs on, so subclasses made
// without the constructor still keep styles.
StyleSheetState* stateOf(const Value& self)
{
    Object* o = self.asObject();
    if (!o) return nullptr;
    if (auto* state = dynamic_cast<StyleSheetState*>(o->nativeState.get())) return state;
    if (o->nativeState) return nullptr;
    o->nativeState = std::make_unique<StyleSheetState>();
    return static_cast<StyleSheetState*>(o->nativeState.get());
}

Value construct(Vm&, const Value& self, std::span<const Value>)
{
    stateOf(self);
    return self;
}

Value getStyle(Vm& vm, const Value& self, std::span<const Value> args)
{
    StyleSheetState* state = stateOf(self);
    if (!state) return Value();
    auto it = state->styles.find(vm.toString(arg(args, 0)));
    if (it == state->styles.end()) return Value::null();
    // A copy: changing it leaves the sheet alone.
    Object* style = vm.newObject();
    for (const auto& [name, value] : it->second) style->put(name, Value(value), 0);
    return Value(style);
}

Value setStyle(Vm& vm, const Value& self, std::span<const Value> args)
{
    StyleSheetState* state = stateOf(self);
    if (!state) return Value();
    std::string name = vm.toString(arg(args, 0));
    Object* style = arg(args, 1).asObject();
    if (!style) {
        state->styles.erase(name);
        return Value();
    }
    std::vector<std::pair<std::string, std::string>> properties;
    for (const std::string& key : vm.enumerate(style))
        properties.emplace_back(key, vm.toString(vm.getMember(Value(style), key)));
    state->styles[name] = std::move(properties);
    return Value();
}

Value getStyleNames(Vm& vm, const Value& self, std::span<const Value>)
{
    std::vector<Value> names;
    if (StyleSheetState* state = stateOf(self))
        for (const auto& entry : state->styles) names.emplace_back(entry.first);
    return Value(static_cast<Object*>(vm.newArray(names)));
}

Value clear(Vm&, const Value& self, std::span<const Value>)
{
    if (StyleSheetState* state = stateOf(self)) state->styles.clear();
    return Value();
}

// A sheet that does not read as a whole changes nothing; one that does
// replaces the styles it names and keeps the others.
Value parseCss(Vm& vm, const Value& self, std::span<const Value> args)
{
    StyleSheetState* state = stateOf(self);
    std::vector<css::Rule> rules;
    if (!state || !css::parse(vm.toString(arg(args, 0)), rules)) return Value(false);
    for (css::Rule& rule : rules) state->styles[rule.selector] = std::move(rule.declarations);
    return Value(true);
}

Value load(Vm& vm, const Value& self, std::span<const Value> args)
{
    return Value(startLoad(vm, self, arg(args, 0)));
}

// The text that arrived goes through parse (which a movie may replace);
// onLoad hears whether it was a style sheet.
Value onData(Vm& vm, const Value& self, std::span<const Value> args)
{
    bool ok = false;
    if (!arg(args, 0).isUndefined()) {
        Value source[] = {arg(args, 0)};
        ok = vm.toBoolean(vm.callMethod(self, "parse", source));
        vm.setMember(self, "loaded", Value(true));
    }
    Value result[] = {Value(ok)};
    vm.callMethod(self, "onLoad", result);
    return Value();
}

}  // namespace

void installStyleSheet(Vm& vm)
{
    Object* textField = vm.getMember(Value(vm.global()), "TextField").asObject();
    if (!textField || textField->findOwnAnyVersion("StyleSheet")) return;
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(construct, nullptr, proto);
    defineProperties(vm, proto,
        {
            {"setStyle", setStyle},
            {"getStyle", getStyle},
            {"getStyleNames", getStyleNames},
            {"clear", clear},
            {"load", load},
            {"parseCSS", parseCss},
            {"parse", parseCss},
            {"onData", onData},
            // Turning a style into a text format needs the text engine's
            // formats; until then the method is present and answers nothing.
            {"transform", nothingNative},
        });
    textField->put("StyleSheet", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum | PropFlag::Version7);
}

}  // namespace player::avm1
