#pragma once

#include <cstddef>
#include <cstdint>

#include "player/swf/ByteCursor.h"

namespace player::swf {

struct Tag {
    std::uint16_t code = 0;
    std::size_t offset = 0;  // of the tag header within the movie
    ByteCursor body;         // exactly the tag's own bytes
};

// Splits a tag stream. Each tag's body is a cursor bounded by its declared
// length, checked against the bytes that really remain.
class TagReader {
public:
    explicit TagReader(ByteCursor& stream) : stream_(stream) {}

    // False at the End tag or at the end of the data; throws SwfError when a
    // header or a body runs past the end.
    bool next(Tag& tag);

private:
    ByteCursor& stream_;
};

}  // namespace player::swf
