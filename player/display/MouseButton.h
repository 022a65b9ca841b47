#pragma once

namespace player::display {

// The pointer's buttons, numbered as Key.isDown sees them: scripts may ask
// for a mouse button by the same codes they use for keys.
enum class MouseButton { Left = 1, Right = 2, Middle = 4 };

}  // namespace player::display
