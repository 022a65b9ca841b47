#pragma once

#include <cstdint>

#include "player/avm1/Object.h"

namespace player::avm1 {

// Arrays keep their elements as ordinary properties "0", "1", ...; only
// the length is special: it grows with stores past the end and cuts the
// elements off when made smaller.
class ArrayObject : public Object {
public:
    ArrayObject(Heap& heap, Object* proto) : Object(heap, proto, ObjectKind::Array) {}

    std::uint32_t length = 0;
};

// Index for a name that is a canonical array index ("0", "17"), or -1.
std::int64_t arrayIndex(std::string_view name);

}  // namespace player::avm1
