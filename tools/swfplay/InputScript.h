#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/swfplay/HeadlessRun.h"

namespace swfplay {

// Reads a recorded input script: a JSON list of events such as
// {"type": "MouseDown", "pos": [x, y], "btn": "Left"},
// {"type": "KeyDown", "key": "Enter"} or {"key": {"Char": "a"}},
// {"type": "FocusLost"} / {"type": "FocusGained"} for the window, and
// {"type": "Wait"} between frames. Unknown event types are skipped; text
// that is not such a list gives nullopt and the reason.
std::optional<std::vector<InputEvent>> parseInputScript(const std::string& json, std::string& error);

}  // namespace swfplay
