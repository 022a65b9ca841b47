/*
 * Converts between a tag and its letters, lowest byte first: "AB" parses to 'A' | 'B' << 8, and
 * PakTagName stops at the first zero byte.
 */
#include "package/PakFormat.h"

std::string PakTagName(PakTag tag) {
  std::string name;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
    if (c == 0) break;
    name += c;
  }
  return name;
}

bool ParsePakTag(const std::string& text, PakTag& tag) {
  if (text.empty() || text.size() > 4) return false;
  tag = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    tag |= static_cast<PakTag>(static_cast<unsigned char>(text[i])) << (8 * i);
  return true;
}
