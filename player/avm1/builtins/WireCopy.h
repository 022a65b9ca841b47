#pragma once

#include "player/avm1/Value.h"

namespace player::avm1 {

class Vm;

// A value as another movie receives it over a LocalConnection: numbers,
// strings, booleans, dates, arrays and plain objects arrive as copies (an
// object sent twice arrives as one copy), XML documents as documents
// re-read from their text, functions as empty objects and clips as
// undefined.
Value wireCopy(Vm& vm, const Value& value);

}  // namespace player::avm1
