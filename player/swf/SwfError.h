#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace player::swf {

// Everything wrong with a movie file surfaces as this exception. It knows
// where in the (decompressed) movie it happened and, once a tag parser has
// seen it, which tag was being read, so a report can point at the culprit.
class SwfError : public std::runtime_error {
public:
    static constexpr int kNoTag = -1;

    SwfError(const std::string& message, std::size_t offset, int tagCode = kNoTag);

    const std::string& message() const { return message_; }
    std::size_t offset() const { return offset_; }
    int tagCode() const { return tagCode_; }

    // The same error attributed to a tag (kept as is if it already names one).
    SwfError inTag(int tagCode) const;

private:
    std::string message_;
    std::size_t offset_;
    int tagCode_;
};

}  // namespace player::swf
