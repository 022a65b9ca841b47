// The Tab key moves the focus through what can take it: input text fields,
// buttons and clips that act as buttons (or that a script marked with
// tabEnabled). A script that gives any of them a tabIndex takes over the
// order; otherwise the order follows the page, row by row.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "player/avm1/builtins/SelectionFocus.h"
#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"

namespace player::display {

using avm1::ClipObject;
using avm1::Value;

namespace {

struct TabStop {
    ClipObject* object = nullptr;
    std::optional<std::int32_t> tabIndex;
    double x = 0.0;  // top-left corner on the stage, in whole twips
    double y = 0.0;
};

// Corners compare in whole twips, so that scaling noise far below what
// the stage can show does not reorder objects that line up.
void setCorner(TabStop& stop, const double box[4])
{
    stop.x = std::round(box[0] * 20.0);
    stop.y = std::round(box[2] * 20.0);
}

// Page order: top to bottom, then left to right.
bool before(const TabStop& a, const TabStop& b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

}  // namespace

std::optional<std::int32_t> ScriptStage::tabIndexOf(ClipObject* clip)
{
    Value index = vm_->getMember(Value(static_cast<avm1::Object*>(clip)), "tabIndex");
    if (!index.isNumber() || !std::isfinite(index.asNumber()))
        return std::nullopt;
    // Indexes compare as signed 32-bit numbers: 4294967293 comes before -2.
    double whole = std::trunc(std::fmod(index.asNumber(), 4294967296.0));
    if (whole < 0)
        whole += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

bool ScriptStage::tabbable(DisplayObject& object)
{
    Value self(static_cast<avm1::Object*>(object.object));
    Value enabled = vm_->getMember(self, "tabEnabled");
    if (!enabled.isNullish())
        return vm_->toBoolean(enabled);
    if (const swf::DefineEditText* text = object.editText())
        return !text->readOnly;
    if (object.character && std::holds_alternative<swf::DefineButton>(*object.character))
        return true;
    // A clip given a place in the order takes part in it.
    return object.clip && (isPointerTarget(object) || tabIndexOf(object.object).has_value());
}

void ScriptStage::collectTabStops(DisplayObject& from, std::vector<TabStopRef>& out)
{
    if (from.placement.visible == false)
        return;
    if (&from != &root_ && from.object == nullptr && from.hasScriptFace())
        makeObject(from);
    if (&from != &root_ && from.object != nullptr && tabbable(from))
        out.push_back(&from);
    if (!from.clip || (from.character && std::holds_alternative<swf::DefineButton>(*from.character)))
        return;
    if (from.object != nullptr) {
        Value children = vm_->getMember(Value(static_cast<avm1::Object*>(from.object)), "tabChildren");
        if (!children.isUndefined() && !vm_->toBoolean(children))
            return;
    }
    for (auto& [depth, child] : from.clip->displayList())
        collectTabStops(child, out);
}

void ScriptStage::keyHighlight(ClipObject* clip, bool over)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !isPointerTarget(*object))
        return;
    if (!over && object == hovered_)
        hovered_ = nullptr;
    if (over)
        buttonTransition(*object, swf::kIdleToOverUp, swf::kEventRollOver, "onRollOver", 1);
    else
        buttonTransition(*object, swf::kOverUpToIdle, swf::kEventRollOut, "onRollOut", 0);
    runQueue();
}

void ScriptStage::moveKeyHighlight(ClipObject* next)
{
    // Pointer and keyboard share one highlight: the Tab key takes it from
    // whatever had it, even from the object it lands on again.
    if (pressed_ != nullptr)
        return;
    if (hovered_ != nullptr) {
        DisplayObject& old = *hovered_;
        hovered_ = nullptr;
        showButtonState(old, ButtonVisual::Up);
        buttonTransition(old, swf::kOverUpToIdle, swf::kEventRollOut, "onRollOut", 0);
    }
    if (DisplayObject* object = objectOf(next); object != nullptr && isPointerTarget(*object)) {
        hovered_ = object;
        hoverByKeys_ = true;
        showButtonState(*object, ButtonVisual::Over);
        buttonTransition(*object, swf::kIdleToOverUp, swf::kEventRollOver, "onRollOver", 1);
    }
    runQueue();
}

void ScriptStage::setFocusFromStage(const Value& target)
{
    Value selection = vm_->getMember(Value(vm_->global()), "Selection");
    vm_->callMethod(selection, "setFocus", std::span<const Value>(&target, 1));
}

void ScriptStage::windowFocus(bool gained)
{
    if (gained)
        return;
    // The window going to the background takes the focus away from the
    // movie: the focused object rolls out, then loses the focus.
    Value selection = vm_->getMember(Value(vm_->global()), "Selection");
    Value focusPath = vm_->callMethod(selection, "getFocus", {});
    if (!focusPath.isString() || level(0) == nullptr)
        return;
    keyHighlight(vm_->resolveTarget(level(0), focusPath.asString()), false);
    Value none = Value::null();
    setFocusFromStage(none);
    runQueue();
}

bool ScriptStage::tabFocus(bool backwards)
{
    std::vector<TabStopRef> found;
    collectTabStops(root_, found);
    for (auto& [number, level] : levels_)
        if (level)
            collectTabStops(*level, found);

    Value selection = vm_->getMember(Value(vm_->global()), "Selection");
    Value focusPath = vm_->callMethod(selection, "getFocus", {});
    ClipObject* current = nullptr;
    if (focusPath.isString() && level(0) != nullptr)
        if (ClipObject* o = vm_->resolveTarget(level(0), focusPath.asString()))
            current = o;

    std::vector<TabStop> stops;
    bool custom = false;
    for (DisplayObject* object : found) {
        TabStop stop;
        stop.object = object->object;
        stop.tabIndex = tabIndexOf(object->object);
        custom = custom || stop.tabIndex.has_value();
        double box[4];
        if (bounds(object->object, nullptr, box))
            setCorner(stop, box);
        stops.push_back(stop);
    }
    ClipObject* next = nullptr;
    if (custom) {
        // Only what has an index takes part; the focus goes to the next
        // index up, or round to the lowest.
        std::erase_if(stops, [](const TabStop& s) { return !s.tabIndex; });
        std::stable_sort(stops.begin(), stops.end(),
                         [](const TabStop& a, const TabStop& b) { return *a.tabIndex < *b.tabIndex; });
        auto at = std::find_if(stops.begin(), stops.end(), [&](const TabStop& s) { return s.object == current; });
        if (stops.empty())
            next = nullptr;
        else if (at == stops.end())
            next = backwards ? stops.back().object : stops.front().object;
        else if (backwards)
            next = at == stops.begin() ? stops.back().object : (at - 1)->object;
        else
            next = at + 1 == stops.end() ? stops.front().object : (at + 1)->object;
    } else {
        // Row order. Stops sharing a corner count once (the first met),
        // and the search starts from where the focus is even when the
        // focused object itself no longer takes part.
        std::stable_sort(stops.begin(), stops.end(), before);
        std::optional<TabStop> from;
        if (current != nullptr) {
            TabStop here;
            double box[4];
            if (bounds(current, nullptr, box)) {
                setCorner(here, box);
                from = here;
            }
        }
        const TabStop* pick = nullptr;
        if (!backwards) {
            for (const TabStop& stop : stops)
                if (!from || before(*from, stop)) {
                    pick = &stop;
                    break;
                }
        } else {
            // The nearest corner above; of equal corners, the first met.
            for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
                if (pick != nullptr && before(*it, *pick))
                    break;
                if (!from || before(*it, *from))
                    pick = &*it;
            }
        }
        if (pick == nullptr && !stops.empty())
            pick = backwards ? &stops.back() : &stops.front();
        if (pick != nullptr)
            next = pick->object;
    }
    if (next == nullptr)
        return false;
    // What Tab reaches hears keys again, even after the pointer moved.
    quietFocus_ = 0;
    focusRectOnMove_ = focusRect_;
    if (next != current) {
        // The keyboard highlight moves as the pointer would: what acts as a
        // button rolls out and the next one rolls over before the focus
        // itself changes hands.
        moveKeyHighlight(next);
        Value target(static_cast<avm1::Object*>(next));
        struct Tabbing {
            bool& flag;
            explicit Tabbing(bool& f) : flag(f) { flag = true; }
            ~Tabbing() { flag = false; }
        } tabbing(tabbing_);
        setFocusFromStage(target);
    }
    // A text field reached with Tab has all its text selected, even when
    // it had the focus already.
    setTextSelection(next, 0, NAN);
    return true;
}

void ScriptStage::updateFocusHighlight()
{
    focusHighlight_.reset();
    // Asked of the focus itself, not through Selection.getFocus, which a
    // script may have replaced.
    avm1::ClipObject* focus = avm1::selectionFocus(*vm_);
    const DisplayObject* field = focus != nullptr ? objectOf(focus) : nullptr;
    focusedField_ = field != nullptr && field->editText() != nullptr ? field->serial : 0;
    if (!keyboardFocus_ || !focusRectOnMove_)
        return;
    DisplayObject* object = focusedObject();
    // A text field shows its caret instead.
    if (object == nullptr || object->editText() != nullptr)
        return;
    focusHighlight_ = focusBox(*object);
}

}  // namespace player::display
