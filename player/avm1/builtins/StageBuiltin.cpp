/*
 * Builds the global Stage object that scripts see. It is a broadcaster whose width and height are
 * read live from the host, and whose scaleMode, align, showMenu and displayState accessors read
 * and write a StageState held as the object's native data. Setters match their text in any case
 * and act only when the stored value really changes. Layout changes go to the host through
 * relayout, which broadcasts onResize if the host's reported size moved. Display state changes
 * broadcast onFullScreen with the new flag, while showMenu is only stored.
 */
#include <cctype>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

// Starts in showAll with no alignment, the menu shown and not full screen; installStage attaches
// one of these to the Stage object.
struct StageState : NativeData {
    std::string scaleMode = "showAll";
    std::string align;
    bool showMenu = true;
    bool fullScreen = false;
};

std::string lower(std::string s)
{
    // Goes through unsigned char because std::tolower is undefined for negative char values, which
    // bytes of UTF-8 text produce.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Value width(Vm& vm, const Value&, std::span<const Value>)
{
    return Value(vm.host().stageWidth());
}

Value height(Vm& vm, const Value&, std::span<const Value>)
{
    return Value(vm.host().stageHeight());
}

// Changing the layout may change the size scripts see (noScale shows the
// window's size); listeners hear about that as a resize.
void relayout(Vm& vm, StageState& state)
{
    // The size is sampled before the host gets the new layout, so that a size change caused by
    // that layout can be detected by comparing afterwards.
    double w = vm.host().stageWidth(), h = vm.host().stageHeight();
    vm.host().setStageLayout(state.scaleMode, state.align);
    if (w != vm.host().stageWidth() || h != vm.host().stageHeight()) vm.broadcast("Stage", "onResize");
}

Value getScaleMode(Vm&, const Value& self, std::span<const Value>)
{
    // Undefined comes back when the receiver has no StageState, for example when the accessor runs
    // on some other object.
    StageState* s = nativeOf<StageState>(self);
    return s ? Value(s->scaleMode) : Value();
}

// Any other text selects the default, showAll.
Value setScaleMode(Vm& vm, const Value& self, std::span<const Value> args)
{
    StageState* s = nativeOf<StageState>(self);
    if (!s) return Value();
    std::string wanted = lower(vm.toString(arg(args, 0)));
    std::string mode = "showAll";
    // Matching ignores case but the stored name keeps its canonical spelling: "NOSCALE" stores
    // "noScale".
    for (const char* m : {"exactFit", "noBorder", "noScale"})
        if (wanted == lower(m)) mode = m;
    // An unchanged mode skips the host call and the resize check.
    if (mode != s->scaleMode) {
        s->scaleMode = mode;
        relayout(vm, *s);
    }
    return Value();
}

Value getAlign(Vm&, const Value& self, std::span<const Value>)
{
    StageState* s = nativeOf<StageState>(self);
    return s ? Value(s->align) : Value();
}

// The letters L, T, R and B anywhere in the text, in either case, are kept
// in that order; everything else is ignored.
Value setAlign(Vm& vm, const Value& self, std::span<const Value> args)
{
    StageState* s = nativeOf<StageState>(self);
    if (!s) return Value();
    std::string wanted = lower(vm.toString(arg(args, 0)));
    std::string align;
    // Example: "bottom right" holds t, r and b but no l, so the stored align is "TRB"; text with
    // none of the four letters stores the empty text.
    for (char c : std::string("ltrb"))
        if (wanted.find(c) != std::string::npos) align += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (align != s->align) {
        s->align = align;
        relayout(vm, *s);
    }
    return Value();
}

Value getShowMenu(Vm&, const Value& self, std::span<const Value>)
{
    StageState* s = nativeOf<StageState>(self);
    return s ? Value(s->showMenu) : Value();
}

Value setShowMenu(Vm& vm, const Value& self, std::span<const Value> args)
{
    // Only stored here; nothing is passed to the host.
    if (StageState* s = nativeOf<StageState>(self)) s->showMenu = vm.toBoolean(arg(args, 0));
    return Value();
}

Value getDisplayState(Vm&, const Value& self, std::span<const Value>)
{
    StageState* s = nativeOf<StageState>(self);
    if (!s) return Value();
    return Value(s->fullScreen ? "fullScreen" : "normal");
}

// Either name in any case switches the state (listeners hear onFullScreen);
// any other text leaves it as it is.
Value setDisplayState(Vm& vm, const Value& self, std::span<const Value> args)
{
    StageState* s = nativeOf<StageState>(self);
    if (!s) return Value();
    std::string wanted = lower(vm.toString(arg(args, 0)));
    // Unrecognised text returns before the state is touched, so no event fires.
    if (wanted != "fullscreen" && wanted != "normal") return Value();
    bool full = wanted == "fullscreen";
    if (full != s->fullScreen) {
        s->fullScreen = full;
        // Listeners get one argument, true when entering full screen and false when leaving.
        Value state[] = {Value(full)};
        vm.broadcast("Stage", "onFullScreen", state);
    }
    return Value();
}

}  // namespace

// The state must be attached before the accessors are used, since every getter and setter finds it
// on the object; width and height get no setter.
void installStage(Vm& vm)
{
    Object* stage = vm.newObject();
    stage->nativeState = std::make_unique<StageState>();
    initializeBroadcaster(vm, stage);
    defineAccessor(vm, stage, "width", width, nullptr);
    defineAccessor(vm, stage, "height", height, nullptr);
    defineAccessor(vm, stage, "scaleMode", getScaleMode, setScaleMode);
    defineAccessor(vm, stage, "align", getAlign, setAlign);
    defineAccessor(vm, stage, "showMenu", getShowMenu, setShowMenu);
    defineAccessor(vm, stage, "displayState", getDisplayState, setDisplayState);
    vm.global()->put("Stage", Value(stage), PropFlag::DontEnum);
}

}  // namespace player::avm1
