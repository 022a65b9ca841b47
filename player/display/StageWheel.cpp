// The mouse wheel: Mouse listeners hear each turn, and the text field under
// the pointer scrolls by it.
#include <algorithm>

#include "player/display/FieldScroll.h"
#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"
#include "player/display/TextFieldState.h"

namespace player::display {

using avm1::Value;

void ScriptStage::mouseWheel(int lines)
{
    if (lines == 0)
        return;
    // Listeners get the lines as the wheel gave them and the topmost clip
    // under the pointer, which a listener scrolling things of its own needs.
    DisplayObject* under = pointerKnown_ ? topmostUnderPointer(nullptr) : nullptr;
    Value told[] = {Value(lines), under != nullptr && under->object != nullptr
                                      ? Value(static_cast<avm1::Object*>(under->object))
                                      : Value()};
    vm_->broadcast("Mouse", "onMouseWheel", told);
    runQueue();
    // The field is looked up after the listeners ran: one may have moved or
    // removed what was under the pointer. The wheel goes where a click would.
    DisplayObject* field = pointerKnown_ ? clickableFieldIn(root_, 0) : nullptr;
    if (field == nullptr || field->object == nullptr || field->object->removed)
        return;
    TextFieldState& f = fieldState(*field);
    if (!f.mouseWheelEnabled)
        return;
    double room = 0;
    const auto shown = fieldLines(*field, room);
    const int most = FieldScroll::maxScroll(shown, room);
    const int to = FieldScroll::byWheel(f.scroll, lines, most);
    if (to == std::clamp(f.scroll, 1, most))
        return;
    f.scroll = to;
    // A field is the first of its own listeners; without the broadcast
    // methods only its own handler runs.
    Value self(static_cast<avm1::Object*>(field->object));
    if (vm_->getMember(self, "broadcastMessage").isObject()) {
        Value scrolled[] = {Value("onScroller"), self};
        vm_->callMethod(self, "broadcastMessage", scrolled);
    } else if (vm_->getMember(self, "onScroller").isObject()) {
        vm_->callMethod(self, "onScroller", std::span<const Value>(&self, 1));
    }
    runQueue();
}

}  // namespace player::display
