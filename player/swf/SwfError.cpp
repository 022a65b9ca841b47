/*
 * Builds the exception text as an optional tag prefix, then the offset and the message: tag 2 at
 * offset 12 gives "tag 2 at offset 12: " plus the message.
 */
#include "player/swf/SwfError.h"

namespace player::swf {

namespace {

std::string describe(const std::string& message, std::size_t offset, int tagCode)
{
    std::string text;
    if (tagCode != SwfError::kNoTag)
        text = "tag " + std::to_string(tagCode) + " ";
    text += "at offset " + std::to_string(offset) + ": " + message;
    return text;
}

}  // namespace

SwfError::SwfError(const std::string& message, std::size_t offset, int tagCode)
    : std::runtime_error(describe(message, offset, tagCode)),
      message_(message),
      offset_(offset),
      tagCode_(tagCode)
{
}

SwfError SwfError::inTag(int tagCode) const
{
    // The first tag recorded wins, so outer handlers never overwrite it.
    if (tagCode_ != kNoTag)
        return *this;
    return SwfError(message_, offset_, tagCode);
}

}  // namespace player::swf
