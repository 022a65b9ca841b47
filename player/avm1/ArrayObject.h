#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "player/avm1/Object.h"

namespace player::avm1 {

// Arrays keep their elements as ordinary properties "0", "1", ...; only
// the length is special: it grows with stores past the end and cuts the
// elements off when made smaller. Scripts see it as a signed 32-bit number:
// a store at index 2147483647 makes the length negative.
class ArrayObject : public Object {
public:
    ArrayObject(Heap& heap, Object* proto) : Object(heap, proto, ObjectKind::Array) {}

    std::uint32_t length = 0;

    std::int32_t signedLength() const { return static_cast<std::int32_t>(length); }
    // The number of elements the built-in methods walk: none while negative.
    std::uint32_t walkLength() const { return signedLength() < 0 ? 0 : length; }
};

// Index for a name that is a canonical array index ("0", "17"), or -1.
std::int64_t arrayIndex(std::string_view name);

// The index a store under this name counts as for the length: any run of
// decimal digits without a leading zero, optionally negative, taken modulo
// 2^32 as a signed number ("4294967295" is -1); nothing for other names.
std::optional<std::int32_t> arrayLengthIndex(std::string_view name);

}  // namespace player::avm1
