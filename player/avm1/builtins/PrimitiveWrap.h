#pragma once

#include <optional>

#include "player/avm1/Value.h"

namespace player::avm1 {

class Vm;

// A text, number or boolean becomes an object through the global class of
// its type as that is at the moment (String, Number, Boolean): a script may
// have replaced the class, put it behind a getter or removed it. Nothing
// when the class is still the built-in one, which the caller wraps the fast
// way; otherwise what constructing the class gave, undefined when there is
// no class or it refused.
std::optional<Value> wrapThroughReplacedClass(Vm& vm, const Value& primitive);

}  // namespace player::avm1
