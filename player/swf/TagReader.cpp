/*
 * Cuts one tag at a time from the stream: the 16-bit header keeps the code in its top ten bits and
 * the length in its low six.
 */
#include "player/swf/TagReader.h"

#include "player/swf/SwfError.h"

namespace player::swf {

bool TagReader::next(Tag& tag)
{
    if (stream_.atEnd())
        return false;
    tag.offset = stream_.offset();
    std::uint16_t head = stream_.u16();
    tag.code = static_cast<std::uint16_t>(head >> 6);
    std::size_t length = head & 0x3Fu;
    // A length of 0x3F means a 32-bit length follows.
    if (length == 0x3F)
        length = stream_.u32();
    if (length > stream_.remaining())
        throw SwfError("tag length " + std::to_string(length) + " runs past the end of the data",
                       tag.offset, tag.code);
    tag.body = stream_.sub(length);
    return tag.code != 0;
}

}  // namespace player::swf
