// Buttons and clips that act as buttons: the state records shown, what the
// pointer is over, and the transitions that run button actions and the
// onPress / onRelease / onRollOver ... handlers.
#include <cmath>

#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"
#include "player/sound/TimelineSounds.h"

namespace player::display {

using avm1::Value;

namespace {

std::uint8_t stateBit(ButtonVisual visual)
{
    switch (visual) {
    case ButtonVisual::Up: return swf::kButtonUp;
    case ButtonVisual::Over: return swf::kButtonOver;
    case ButtonVisual::Down: return swf::kButtonDown;
    }
    return swf::kButtonUp;
}

const swf::DefineButton* buttonOf(const DisplayObject& object)
{
    return object.character ? std::get_if<swf::DefineButton>(object.character) : nullptr;
}

constexpr const char* kMouseHandlers[] = {"onPress", "onRelease", "onReleaseOutside", "onRollOver",
                                          "onRollOut", "onDragOver", "onDragOut"};
constexpr std::uint32_t kMouseEvents = swf::kEventPress | swf::kEventRelease | swf::kEventReleaseOutside |
                                       swf::kEventRollOver | swf::kEventRollOut | swf::kEventDragOver |
                                       swf::kEventDragOut;

bool insideRect(const swf::Rect& r, double x, double y)
{
    return x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax;
}

// Point (twips, in the character's own space) against a character's bounds.
bool characterHit(const swf::Character* c, const Dictionary& dictionary, double x, double y, int depth)
{
    if (c == nullptr || depth > 32)
        return false;
    if (const auto* shape = std::get_if<swf::DefineShape>(c))
        return insideRect(shape->bounds, x, y);
    if (const auto* morph = std::get_if<swf::DefineMorphShape>(c))
        return insideRect(morph->startBounds, x, y);
    if (const auto* text = std::get_if<swf::DefineText>(c)) {
        swf::Matrix inv = text->matrix.inverted();
        return insideRect(text->bounds, inv.a * x + inv.c * y + inv.tx, inv.b * x + inv.d * y + inv.ty);
    }
    if (const auto* edit = std::get_if<swf::DefineEditText>(c))
        return insideRect(edit->bounds, x, y);
    if (const auto* sprite = std::get_if<swf::DefineSprite>(c)) {
        // The sprite's first frame, as placed.
        if (sprite->timeline.frames.empty())
            return false;
        for (const auto& tag : sprite->timeline.frames[0].tags)
            if (const auto* place = std::get_if<swf::PlaceObject>(&tag); place && place->characterId) {
                swf::Matrix inv = place->matrix.value_or(swf::Matrix{}).inverted();
                if (characterHit(dictionary.find(*place->characterId), dictionary, inv.a * x + inv.c * y + inv.tx,
                                 inv.b * x + inv.d * y + inv.ty, depth + 1))
                    return true;
            }
    }
    return false;
}

}  // namespace

void ScriptStage::showButtonState(DisplayObject& object, ButtonVisual visual)
{
    const swf::DefineButton* button = buttonOf(object);
    if (button == nullptr || !object.clip)
        return;
    object.buttonVisual = visual;
    const std::uint8_t bit = stateBit(visual);
    auto& list = object.clip->displayList();
    // Records in the new state stay when the same character is already at
    // their depth; the others go and the missing ones are made.
    std::vector<int> gone;
    for (auto& [depth, child] : list) {
        bool wanted = false;
        for (const auto& record : button->records)
            wanted = wanted || ((record.states & bit) && record.depth == depth &&
                                record.characterId == child.placement.characterId);
        if (!wanted)
            gone.push_back(depth);
    }
    for (int depth : gone)
        object.clip->removeAt(depth);
    for (const auto& record : button->records) {
        if (!(record.states & bit) || list.count(record.depth) != 0)
            continue;
        Placement placement;
        placement.depth = record.depth;
        placement.characterId = record.characterId;
        placement.matrix = record.matrix;
        placement.colorTransform = record.colorTransform;
        placement.blendMode = record.blendMode;
        placement.filters = record.filters;
        object.clip->placeRecord(record.depth, placement);
    }
}

bool ScriptStage::isPointerTarget(DisplayObject& object)
{
    if (buttonOf(object) != nullptr)
        return true;
    if (!object.clip || object.object == nullptr || &object == &root_)
        return false;
    if (object.clipActions)
        for (const auto& action : *object.clipActions)
            if (action.events & kMouseEvents)
                return true;
    for (const char* handler : kMouseHandlers)
        if (vm_->getMember(Value(static_cast<avm1::Object*>(object.object)), handler).isObject())
            return true;
    return false;
}

bool ScriptStage::hits(DisplayObject& object, double x, double y)
{
    // The pointer in the object's own space, in twips.
    double px = x, py = y;
    if (object.object == nullptr)
        return false;
    globalToLocal(object.object, px, py);
    px *= 20.0;
    py *= 20.0;
    if (const swf::DefineButton* button = buttonOf(object)) {
        for (const auto& record : button->records) {
            if (!(record.states & swf::kButtonHitTest))
                continue;
            swf::Matrix inv = record.matrix.inverted();
            if (characterHit(context_.dictionary.find(record.characterId), context_.dictionary,
                             inv.a * px + inv.c * py + inv.tx, inv.b * px + inv.d * py + inv.ty, 0))
                return true;
        }
        return false;
    }
    // A clip named as the hit area stands in for the object's own shapes.
    Value area = vm_->getMember(Value(static_cast<avm1::Object*>(object.object)), "hitArea");
    if (avm1::Object* o = area.asObject(); o && o->kind() == avm1::ObjectKind::Clip && o != object.object)
        return coversStagePoint(static_cast<avm1::ClipObject*>(o), x, y);
    return coversStagePoint(object.object, x, y);
}

bool ScriptStage::pointerEnabled(DisplayObject& object)
{
    // Only a value set to something false disables: a deleted or undefined
    // 'enabled' leaves the object reacting.
    if (object.object == nullptr)
        return true;
    Value enabled = vm_->getMember(Value(static_cast<avm1::Object*>(object.object)), "enabled");
    return enabled.isUndefined() || vm_->toBoolean(enabled);
}

void ScriptStage::refreshPointer()
{
    // What moves, appears or hides under a still pointer rolls over and out
    // as if the pointer had moved.
    if (pointerKnown_ && !hoverByKeys_)
        updatePointer(false, false);
}

DisplayObject* ScriptStage::pointerTarget()
{
    // Topmost first: the last drawn wins, and what a button shows (a clip
    // holding buttons of its own) is drawn over the button itself.
    DisplayObject* found = nullptr;
    std::function<void(DisplayObject&, int)> visit = [&](DisplayObject& object, int nesting) {
        if (!object.placement.visible || nesting > PlayerContext::kMaxNesting)
            return;
        if (isPointerTarget(object) && hits(object, mouseX_, mouseY_))
            found = &object;
        if (object.clip)
            for (auto& [depth, child] : object.clip->displayList())
                visit(child, nesting + 1);
    };
    visit(root_, 0);
    return found;
}

void ScriptStage::buttonTransition(DisplayObject& target, std::uint16_t condition, std::uint32_t clipEvent,
                                   const char* handler, int soundTransition)
{
    // A disabled object hears nothing from the pointer.
    if (!pointerEnabled(target))
        return;
    if (const swf::DefineButton* button = buttonOf(target)) {
        if (soundTransition >= 0 && context_.sounds)
            context_.sounds->buttonTransition(*button, soundTransition);
        // Button actions run on the timeline the button sits in.
        if (target.parent && target.parent->owner())
            for (const auto& action : button->actions)
                if (action.conditions & condition)
                    push(kNormal, {makeObject(*target.parent->owner()), action.actions, nullptr, nullptr, false, nullptr});
        push(kNormal, {makeObject(target), {}, nullptr, handler, false, nullptr});
        return;
    }
    queueEvent(target, clipEvent, handler);
}

bool ScriptStage::tracksAsMenu(DisplayObject& object)
{
    if (const swf::DefineButton* button = buttonOf(object); button && button->trackAsMenu)
        return true;
    return object.object != nullptr &&
           vm_->toBoolean(vm_->getMember(Value(static_cast<avm1::Object*>(object.object)), "trackAsMenu"));
}

void ScriptStage::updatePointer(bool pressed, bool released)
{
    hoverByKeys_ = false;
    DisplayObject* over = pointerTarget();
    // A disabled object the pointer is already over keeps it; one the
    // pointer comes to is as if not there, until it is enabled again.
    if (over != nullptr && over != hovered_ && !pointerEnabled(*over))
        over = nullptr;
    if (pressed_ != nullptr) {
        // The button is held: only the pressed target reacts.
        DisplayObject& target = *pressed_;
        bool inside = over == &target;
        if (released) {
            pressed_ = nullptr;
            if (inside) {
                showButtonState(target, ButtonVisual::Over);
                buttonTransition(target, swf::kOverDownToOverUp, swf::kEventRelease, "onRelease", 3);
            } else {
                showButtonState(target, ButtonVisual::Up);
                buttonTransition(target, swf::kOutDownToIdle, swf::kEventReleaseOutside, "onReleaseOutside", -1);
                hovered_ = nullptr;
            }
        } else if (over != hovered_ && over != &target && hovered_ != &target && tracksAsMenu(target)) {
            // A menu pressed on lets the others react as the pointer
            // drags across them.
            if (hovered_ != nullptr)
                buttonTransition(*hovered_, swf::kOverDownToOutDown, swf::kEventDragOut, "onDragOut", -1);
            hovered_ = over;
            if (over != nullptr)
                buttonTransition(*over, swf::kOutDownToOverDown, swf::kEventDragOver, "onDragOver", -1);
        } else if (inside && hovered_ != &target) {
            if (hovered_ != nullptr)  // a menu's other item the pointer left
                buttonTransition(*hovered_, swf::kOverDownToOutDown, swf::kEventDragOut, "onDragOut", -1);
            hovered_ = &target;
            showButtonState(target, ButtonVisual::Down);
            buttonTransition(target, swf::kOutDownToOverDown, swf::kEventDragOver, "onDragOver", -1);
        } else if (!inside && hovered_ == &target) {
            hovered_ = nullptr;
            showButtonState(target, ButtonVisual::Over);
            buttonTransition(target, swf::kOverDownToOutDown, swf::kEventDragOut, "onDragOut", -1);
            if (over != nullptr && tracksAsMenu(target)) {
                hovered_ = over;
                buttonTransition(*over, swf::kOutDownToOverDown, swf::kEventDragOver, "onDragOver", -1);
            }
        }
        runQueue();
        if (!released)
            return;
        over = pointerTarget();
        if (over != nullptr && over != hovered_ && !pointerEnabled(*over))
            over = nullptr;
    }
    if (over != hovered_) {
        if (hovered_ != nullptr) {
            DisplayObject& old = *hovered_;
            hovered_ = nullptr;
            showButtonState(old, ButtonVisual::Up);
            buttonTransition(old, swf::kOverUpToIdle, swf::kEventRollOut, "onRollOut", 0);
        }
        if (over != nullptr) {
            hovered_ = over;
            showButtonState(*over, ButtonVisual::Over);
            buttonTransition(*over, swf::kIdleToOverUp, swf::kEventRollOver, "onRollOver", 1);
        }
    }
    if (pressed && hovered_ != nullptr && pointerEnabled(*hovered_)) {
        pressed_ = hovered_;
        showButtonState(*pressed_, ButtonVisual::Down);
        buttonTransition(*pressed_, swf::kOverUpToOverDown, swf::kEventPress, "onPress", 2);
    }
    runQueue();
}

DisplayObject* ScriptStage::dropTargetIn(DisplayObject& from, const DisplayObject* skip, int depth)
{
    if (&from == skip || !from.placement.visible || depth > 64)
        return nullptr;
    if (from.clip && buttonOf(from) == nullptr) {
        auto& list = from.clip->displayList();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (DisplayObject* found = dropTargetIn(it->second, skip, depth + 1))
                return found;
        // Under its children, what a script drew in the clip.
        auto drawn = from.clip->drawing().bounds();
        if (!drawn || from.object == nullptr)
            return nullptr;
        double px = mouseX_, py = mouseY_;
        globalToLocal(from.object, px, py);
        return insideRect(*drawn, px * 20.0, py * 20.0) ? &from : nullptr;
    }
    if (buttonOf(from) != nullptr)
        return hits(from, mouseX_, mouseY_) ? &from : nullptr;
    // A shape or text: what it is dropped on is the clip holding it.
    if (from.parent == nullptr || from.character == nullptr)
        return nullptr;
    DisplayObject* holder = from.parent->owner();
    if (holder == nullptr || holder->object == nullptr)
        return nullptr;
    double px = mouseX_, py = mouseY_;
    globalToLocal(holder->object, px, py);
    swf::Matrix inv = from.placement.matrix.inverted();
    px *= 20.0;
    py *= 20.0;
    if (!characterHit(from.character, context_.dictionary, inv.a * px + inv.c * py + inv.tx,
                      inv.b * px + inv.d * py + inv.ty, 0))
        return nullptr;
    return holder;
}

DisplayObject* ScriptStage::topmostUnderPointer(const DisplayObject* skip)
{
    // Higher levels lie on top of lower ones.
    DisplayObject* found = nullptr;
    for (auto it = levels_.rbegin(); it != levels_.rend() && found == nullptr; ++it)
        if (it->second && it->second.get() != &root_)
            found = dropTargetIn(*it->second, skip, 0);
    return found != nullptr ? found : dropTargetIn(root_, skip, 0);
}

void ScriptStage::updateDropTarget()
{
    if (dragged_ == nullptr)
        return;
    dropOwner_ = dragged_;
    dropTarget_.clear();
    DisplayObject* found = topmostUnderPointer(dragged_);
    if (found != nullptr && found->parent != nullptr && found->object != nullptr)
        dropTarget_ = vm_->targetPath(found->object, true);
}

avm1::Value ScriptStage::dropTargetOf(const DisplayObject& object)
{
    if (&object == dragged_)
        updateDropTarget();
    return Value(&object == dropOwner_ ? dropTarget_ : std::string());
}

bool ScriptStage::isButton(avm1::ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    return object != nullptr && buttonOf(*object) != nullptr;
}

}  // namespace player::display
