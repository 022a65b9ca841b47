/*
 * Resolves a package text that may be a "<registry,KEY,VALUE>" reference by reading the named
 * value under HKEY_LOCAL_MACHINE through cRegistry, and trims every result to the caller's buffer
 * size.
 */
#include "package/ResolveRegistryRef.h"

#include <strings.h>
#include <vector>

#include "support/cRegistry.h"

namespace {

constexpr std::size_t kMaxPart = 255;

// Keeps at most size - 1 characters, leaving room for a terminator: size 4 turns "hello" into
// "hel", and size 0 gives an empty string.
std::string Cut(const std::string& s, std::uint32_t size) {
  return size == 0 ? std::string() : s.substr(0, size - 1);
}

}  // namespace

bool ResolveRegistryRef(const std::string& text, const std::string& fallback, std::string& output,
                        std::uint32_t size) {
  if (text.size() < 9 || ::strncasecmp(text.c_str(), "<registry", 9) != 0) {
    output = Cut(text, size);
    return true;
  }
  output = Cut(fallback, size);
  // The parts are found from the first comma on: "<registry,Software\App,Path>" gives the key path
  // "Software\App" and the value name "Path".
  const auto comma1 = text.find(',');
  if (comma1 == std::string::npos) return false;
  const auto comma2 = text.find(',', comma1 + 1);
  if (comma2 == std::string::npos) return false;
  const auto close = text.find('>', comma2 + 1);
  if (close == std::string::npos) return false;
  const std::string keyPath = text.substr(comma1 + 1, comma2 - comma1 - 1);
  const std::string valueName = text.substr(comma2 + 1, close - comma2 - 1);
  if (keyPath.size() > kMaxPart || valueName.size() > kMaxPart) return false;

  cRegistry key;
  if (!key.Open(HKEY_LOCAL_MACHINE, keyPath.c_str())) {
    key.Close();
    return false;
  }
  // Size 0 still gets a one-byte buffer; the assign below stops at the first zero byte.
  std::vector<char> buffer(size ? size : 1, '\0');
  const std::string fallbackCut = Cut(fallback, size);
  key.ReadText(valueName.c_str(), buffer.data(), size, fallbackCut.c_str());
  key.Close();
  output.assign(buffer.data());
  return true;
}
