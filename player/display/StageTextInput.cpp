// Typing into the input field that has the focus, and the editing keys.
#include "player/avm1/builtins/SelectionFocus.h"
#include "player/display/FieldEditor.h"
#include "player/display/FieldLayout.h"
#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"
#include "player/display/TextFieldState.h"

namespace player::display {

using avm1::Value;

namespace {

// Whether a shown button somewhere below listens for the key press code.
bool buttonListens(const DisplayObject& from, int code, int depth)
{
    if (!from.placement.visible || depth > PlayerContext::kMaxNesting)
        return false;
    if (const auto* button = from.character ? std::get_if<swf::DefineButton>(from.character) : nullptr)
        for (const auto& action : button->actions)
            if (action.keyCode != 0 && action.keyCode == code)
                return true;
    if (from.clip)
        for (const auto& [at, child] : from.clip->displayList())
            if (buttonListens(child, code, depth + 1))
                return true;
    return false;
}

}  // namespace

DisplayObject* ScriptStage::focusedInputField()
{
    DisplayObject* object = focusedObject();
    if (object == nullptr || object->editText() == nullptr || !fieldState(*object).input)
        return nullptr;
    return object;
}

DisplayObject* ScriptStage::clickableFieldIn(DisplayObject& from, int depth)
{
    if (!from.placement.visible || depth > 64)
        return nullptr;
    if (from.clip) {
        if (from.character && std::holds_alternative<swf::DefineButton>(*from.character))
            return nullptr;
        auto& list = from.clip->displayList();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (DisplayObject* found = clickableFieldIn(it->second, depth + 1))
                return found;
        return nullptr;
    }
    if (from.editText() == nullptr || makeObject(from) == nullptr)
        return nullptr;
    const TextFieldState& state = fieldState(from);
    if (!state.input && !state.selectable)
        return nullptr;
    return coversStagePoint(from.object, mouseX_, mouseY_) ? &from : nullptr;
}

void ScriptStage::clickFocus()
{
    // A click puts the focus on the field clicked, or takes it from where it
    // was when it lands anywhere else.
    DisplayObject* field = clickableFieldIn(root_, 0);
    Value selection = vm_->getMember(Value(vm_->global()), "Selection");
    Value focusPath = vm_->callMethod(selection, "getFocus", {});
    if (field == nullptr) {
        if (focusPath.isNullish())
            return;
        Value none = Value::null();
        setFocusFromStage(none);
    } else {
        if (!(focusPath.isString() && focusPath.asString() == vm_->targetPath(field->object))) {
            Value target(static_cast<avm1::Object*>(field->object));
            setFocusFromStage(target);
        }
        // The click puts the caret at the character boundary nearest to it,
        // in what the field shows now, scrolled as it is.
        if (field->object != nullptr && !field->object->removed && field->editText() != nullptr) {
            TextFieldState& f = fieldState(*field);
            const std::size_t at = indexAtPointer(*field);
            f.hasSelection = true;
            f.selectionBegin = f.selectionEnd = f.caret = at;
            selectingText_ = true;
        }
    }
    runQueue();
}

std::size_t ScriptStage::indexAtPointer(DisplayObject& field)
{
    TextFieldState& f = fieldState(field);
    const swf::DefineEditText* edit = field.editText();
    if (edit == nullptr || field.object == nullptr)
        return 0;
    double x = mouseX_, y = mouseY_;
    globalToLocal(field.object, x, y);
    double room = 0.0;
    const auto lines = fieldLines(field, room);
    const bool embedded = f.embedFonts && embeddedFont(f.formatAt(0)) != nullptr;
    const std::size_t at = FieldLayout::indexAt(
        f, lines, edit->bounds.xMax - edit->bounds.xMin,
        [this](const TextFormatSpec& format) { return embeddedFont(format); },
        embedded ? FieldLayout::Glyphs::Embedded : FieldLayout::Glyphs::System, x * 20.0 - edit->bounds.xMin,
        y * 20.0 - edit->bounds.yMin);
    return std::min(at, f.text.size());
}

void ScriptStage::dragSelect()
{
    // The field the click went to holds the focus still, unless a script
    // moved it, which ends the selecting.
    avm1::ClipObject* focus = avm1::selectionFocus(*vm_);
    DisplayObject* field = focus != nullptr && !focus->removed ? objectOf(focus) : nullptr;
    if (field == nullptr || field->editText() == nullptr) {
        selectingText_ = false;
        return;
    }
    TextFieldState& f = fieldState(*field);
    if (!f.hasSelection)
        return;
    const std::size_t anchor = f.caret == f.selectionEnd ? f.selectionBegin : f.selectionEnd;
    const std::size_t at = indexAtPointer(*field);
    f.selectionBegin = std::min(anchor, at);
    f.selectionEnd = std::max(anchor, at);
    f.caret = at;
}

// The text changed by typing: the field shows it, its variable follows,
// and the field and its listeners hear of it.
void ScriptStage::fieldEdited(DisplayObject& field)
{
    fieldChanged(field, true);
    Value self(static_cast<avm1::Object*>(field.object));
    // A field is the first of its own listeners; without the broadcast
    // methods only its own handler runs.
    if (vm_->getMember(self, "broadcastMessage").isObject()) {
        Value told[] = {Value("onChanged"), self};
        vm_->callMethod(self, "broadcastMessage", told);
    } else if (vm_->getMember(self, "onChanged").isObject()) {
        Value args[] = {self};
        vm_->callMethod(self, "onChanged", args);
    }
    runQueue();
}

void ScriptStage::typeText(std::u32string_view text)
{
    // A character a button listens for is its key press and types nothing;
    // what comes before it is typed first. Key press codes name printable
    // characters up to 127 only; the space was heard with its key.
    std::size_t start = 0;
    auto typeUpTo = [&](std::size_t end) {
        if (end > start) {
            DisplayObject* field = focusedInputField();
            if (field != nullptr && FieldEditor(fieldState(*field)).type(text.substr(start, end - start)))
                fieldEdited(*field);
        }
        start = end;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] <= 32 || text[i] > 127 || !buttonListens(root_, static_cast<int>(text[i]), 0))
            continue;
        typeUpTo(i);
        if (buttonKeyPress(static_cast<int>(text[i])))
            start = i + 1;
    }
    typeUpTo(text.size());
}

void ScriptStage::editText(TextControl key)
{
    DisplayObject* field = focusedInputField();
    if (field != nullptr && FieldEditor(fieldState(*field)).control(key, TextFieldState::decode(clipboard_)))
        fieldEdited(*field);
}

}  // namespace player::display
