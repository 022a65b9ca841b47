// Typing into the input field that has the focus, and the editing keys.
#include "player/display/FieldEditor.h"
#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"
#include "player/display/TextFieldState.h"

namespace player::display {

using avm1::Value;

DisplayObject* ScriptStage::focusedInputField()
{
    Value selection = vm_->getMember(Value(vm_->global()), "Selection");
    Value focusPath = vm_->callMethod(selection, "getFocus", {});
    if (!focusPath.isString() || level(0) == nullptr)
        return nullptr;
    DisplayObject* object = objectOf(vm_->resolveTarget(level(0), focusPath.asString()));
    if (object == nullptr || object->editText() == nullptr || !fieldState(*object).input)
        return nullptr;
    return object;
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
    DisplayObject* field = focusedInputField();
    if (field != nullptr && FieldEditor(fieldState(*field)).type(text))
        fieldEdited(*field);
}

void ScriptStage::editText(TextControl key)
{
    DisplayObject* field = focusedInputField();
    if (field != nullptr && FieldEditor(fieldState(*field)).control(key, TextFieldState::decode(clipboard_)))
        fieldEdited(*field);
}

}  // namespace player::display
