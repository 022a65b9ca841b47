/*
 * Collects the GetURL actions of a raw action block whose address starts with the command prefix,
 * without executing anything. Short actions are a single code byte. Long ones carry a
 * little-endian 16-bit length that is used to skip their body. A truncated length or body ends the
 * scan, and whatever was found up to then is kept.
 */
#include "moviehost/FrameCommands.h"

#include <strings.h>

#include <cstddef>

namespace {

constexpr std::uint8_t kActionEnd = 0x00;
constexpr std::uint8_t kActionGetUrl = 0x83;
// Codes from here up carry a 16-bit length and that many bytes.
constexpr std::uint8_t kFirstLongAction = 0x80;
constexpr char kPrefix[] = "FSCommand:";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;

// A zero-terminated text inside [pos, end); false when it is not terminated.
bool TextAt(std::span<const std::uint8_t> data, std::size_t& pos, std::size_t end,
            std::string& out) {
  // On success pos ends just past the terminator, so a second call reads the next string. On
  // failure pos equals end.
  out.clear();
  while (pos < end) {
    const char c = static_cast<char>(data[pos++]);
    if (c == '\0') return true;
    out += c;
  }
  return false;
}

}  // namespace

std::vector<cFrameCommand> FrameCommandsOf(std::span<const std::uint8_t> actions) {
  std::vector<cFrameCommand> found;
  std::size_t pos = 0;
  while (pos < actions.size()) {
    const std::uint8_t code = actions[pos++];
    if (code == kActionEnd) break;
    if (code < kFirstLongAction) continue;
    // Comparing the remaining size, rather than pos + 2 against the size, keeps the check from
    // overflowing.
    if (actions.size() - pos < 2) break;
    // The bytes 0x05 0x01 give a length of 5 + 256 = 261.
    const std::size_t length = actions[pos] | (static_cast<std::size_t>(actions[pos + 1]) << 8);
    pos += 2;
    if (actions.size() - pos < length) break;
    const std::size_t end = pos + length;
    if (code == kActionGetUrl) {
      std::size_t at = pos;
      std::string url, target;
      // The prefix match ignores case and the prefix is cut off: address "fscommand:quit" with
      // target "x" gives command "quit" and args "x".
      if (TextAt(actions, at, end, url) && TextAt(actions, at, end, target) &&
          url.size() >= kPrefixLength && strncasecmp(url.c_str(), kPrefix, kPrefixLength) == 0)
        found.push_back({url.substr(kPrefixLength), target});
    }
    pos = end;
  }
  return found;
}
