/*
 * Rewrites one key or section of .ini text and saves the result beside the file, then renames it
 * over the file. EditIniText works line by line: SplitLines drops line ends, SectionName and
 * KeyName recognise headers and key lines, and every other line is copied through unchanged.
 * WritePrivateProfileString reads the whole file and skips writing when the edit changes nothing.
 * Otherwise it writes a mkstemp file, syncs it and renames it over the path, so readers see either
 * the old text or the new one.
 */
#include "platform/ui/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/sys/LastError.h"

namespace win {
namespace {

// Only spaces and tabs are trimmed; an all-blank line gives an empty string.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Each byte is compared after tolower; names of different lengths never match.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// "[name]" -> name; nullopt-like empty flag through `isSection`.
bool SectionName(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  // A header needs '[' as its first non-blank character and a later ']'; text after the first ']'
  // is ignored, so "[a] x" names section a.
  if (t.size() < 2 || t.front() != '[') return false;
  const auto close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

bool KeyName(const std::string& line, std::string& name) {
  // A line without '=' is not a key line; the name is what precedes the first '=', trimmed, so " k
  // = v" names k.
  const auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  name = Trim(line.substr(0, eq));
  return true;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      // A CR before the LF is dropped, so a CRLF file is written back with LF endings.
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A last line without an LF is kept; an empty text gives no lines.
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

}  // namespace

std::string EditIniText(const std::string& text, const std::string& section, const char* key,
                        const char* value) {
  const std::vector<std::string> lines = SplitLines(text);
  std::vector<std::string> out;
  bool inSection = false;
  bool sectionSeen = false;
  bool keyDone = false;
  std::string name;

  // Runs before each new header and once at the end. The key goes before the section's trailing
  // blank lines, so the blank gap stays in front of the next header: "[s]", "a=1", "", "[t]"
  // becomes "[s]", "a=1", "k=v", "", "[t]".
  auto flushKey = [&] {
    // Leaving the wanted section without having met the key: add it there.
    if (inSection && key && value && !keyDone) {
      // Keep trailing blank lines after the new key.
      auto pos = out.end();
      while (pos != out.begin() && Trim(*(pos - 1)).empty()) --pos;
      out.insert(pos, std::string(key) + "=" + value);
      keyDone = true;
    }
  };

  for (const std::string& line : lines) {
    if (SectionName(line, name)) {
      flushKey();
      inSection = SameName(name, section);
      if (inSection) {
        sectionSeen = true;
        // With a null key the matching header is dropped here, and its body lines are skipped
        // below until the next header.
        if (!key) continue;  // the section goes, header and all
      }
      out.push_back(line);
      continue;
    }
    if (inSection) {
      if (!key) continue;
      // Only the first match is rewritten; later copies of the key in the section are dropped
      // because keyDone is already set. A null value drops every match.
      if (KeyName(line, name) && SameName(name, key)) {
        if (value && !keyDone) out.push_back(std::string(key) + "=" + value);
        keyDone = true;
        continue;
      }
    }
    out.push_back(line);
  }
  flushKey();
  // A section that was never seen is appended at the end, but only when there is a value to write;
  // deleting from a missing section changes nothing.
  if (!sectionSeen && key && value) {
    out.push_back("[" + section + "]");
    out.push_back(std::string(key) + "=" + value);
  }
  std::string result;
  // Every line gets an LF, so a file without a final newline differs from its edit and is
  // rewritten even when no key changed.
  for (const std::string& l : out) result += l + "\n";
  return result;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path) {
  if (!section || path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string text;
  bool exists = false;
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      exists = true;
      std::ostringstream ss;
      ss << in.rdbuf();
      text = ss.str();
    }
  }
  const std::string edited = EditIniText(text, section, key, value);
  // No write when the edit changes nothing. A missing file stays missing when the edit yields
  // empty text, for example when a key is deleted from it.
  if (exists && edited == text) return true;
  if (!exists && edited.empty()) return true;  // nothing to delete, nothing to create

  // The temporary file sits in the same folder as path, so the rename replaces the file in one
  // step.
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    SetLastErrorFromErrno();
    return false;
  }
  bool ok = true;
  const char* p = edited.data();
  std::size_t left = edited.size();
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, p, left);
    // EINTR retries the same chunk, and a short write advances p and writes the rest; a return of
    // zero or any other error stops the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else {
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  // 0644 replaces mkstemp's 0600 so the new file has ordinary permissions; fsync runs before the
  // rename so the data is on disk before the name points at it.
  if (ok) ok = ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  if (!ok) SetLastErrorFromErrno();
  ::close(fd);
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    SetLastErrorFromErrno();
    ok = false;
  }
  // On any failure the temporary file is removed and the original file is left as it was.
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace win
