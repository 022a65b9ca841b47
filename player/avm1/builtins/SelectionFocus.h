#pragma once

namespace player::avm1 {

class Vm;
class ClipObject;

// The clip or field holding the keyboard focus, read from the Selection
// object's own state without running any script; null for none.
ClipObject* selectionFocus(Vm& vm);

}  // namespace player::avm1
