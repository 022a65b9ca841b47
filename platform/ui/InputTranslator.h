#pragma once
// Turns the toolkit's input events into the window messages the saver's
// window rules handle. Events without a counterpart give nothing.
#include <optional>

#include "platform/ui/WinUser.h"

class QEvent;

namespace win {

std::optional<TMessage> TranslateInputEvent(const QEvent& event);

}  // namespace win
