/*
 * Opens a web address in the desktop's browser, trying three ways in turn: ShellExecute with
 * "open", then with no verb, then the browser's own command started directly. For the last try it
 * answers class-key questions from the XDG MIME defaults. The lists name the desktop entry for
 * text/html, and that entry's Exec line becomes a command with a "%1" placeholder, which
 * BrowserCommandLine replaces with the address.
 */
#include "platform/ui/WebOpen.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/sys/LastError.h"
#include "platform/ui/Shell.h"
#include "support/ReportError.h"

namespace win {
namespace {

// The count includes the terminating byte, so a fallback line may hold at most 1023 characters.
constexpr std::size_t kCommandLineRoom = 1024;

std::string Env(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // An unset variable and an empty one both give the fallback.
  return (v && *v) ? std::string(v) : fallback;
}

// Empty pieces are dropped: "a::b:" gives {"a", "b"}.
std::vector<std::string> SplitList(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    if (c == sep) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

std::string Home() { return Env("HOME", "/tmp"); }

std::vector<std::string> ConfigDirs() {
  // The user's own directory comes first, so its files win in the searches below.
  std::vector<std::string> dirs{Env("XDG_CONFIG_HOME", Home() + "/.config")};
  for (const auto& d : SplitList(Env("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) dirs.push_back(d);
  return dirs;
}

std::vector<std::string> DataDirs() {
  std::vector<std::string> dirs{Env("XDG_DATA_HOME", Home() + "/.local/share")};
  for (const auto& d : SplitList(Env("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
    dirs.push_back(d);
  return dirs;
}

// The value of `key` in group `group` of a desktop-style file.
std::string ReadKey(const std::string& path, const std::string& group, const std::string& key) {
  // A file that cannot be opened, a missing group or key, and an empty value all give an empty
  // string. The first matching line in the group wins.
  std::ifstream in(path);
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inGroup = line == "[" + group + "]";
      continue;
    }
    if (!inGroup) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string k = line.substr(0, eq);
    while (!k.empty() && k.back() == ' ') k.pop_back();
    if (k != key) continue;
    std::string v = line.substr(eq + 1);
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    return v;
  }
  return {};
}

std::string DesktopFile(const std::string& id) {
  // An id with a slash is refused, so the lookup stays inside the applications directories.
  if (id.empty() || id.find('/') != std::string::npos) return {};
  for (const auto& d : DataDirs()) {
    const std::string path = d + "/applications/" + id;
    if (std::ifstream(path)) return path;
  }
  return {};
}

std::string DefaultHandler(const std::string& mimeType) {
  std::vector<std::string> lists;
  for (const auto& d : ConfigDirs()) lists.push_back(d + "/mimeapps.list");
  for (const auto& d : DataDirs()) lists.push_back(d + "/applications/mimeapps.list");
  for (const auto& d : DataDirs()) lists.push_back(d + "/applications/defaults.list");
  for (const auto& list : lists) {
    // Lists are tried in order, and each value's ids from left to right. With
    // "a.desktop;b.desktop" and only b installed, the answer is b.
    for (const auto& id : SplitList(ReadKey(list, "Default Applications", mimeType), ';'))
      if (!DesktopFile(id).empty()) return id;
  }
  return {};
}

// A desktop entry's Exec line with its first URL/file code as "%1" and the
// other field codes removed.
std::string ExecAsCommand(const std::string& exec) {
  std::string out;
  bool placed = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    // A '%' at the very end has no code after it and is kept as it stands.
    if (exec[i] != '%' || i + 1 >= exec.size()) {
      out += exec[i];
      continue;
    }
    const char code = exec[++i];
    if (code == '%') {
      out += '%';
    } else if (code == 'u' || code == 'U' || code == 'f' || code == 'F') {
      if (!placed) out += "%1";
      placed = true;
    }
  }
  return out;
}

}  // namespace

std::uint32_t ReadClassDefault(const std::string& keyPath, std::string& text) {
  if (keyPath == ".htm" || keyPath == ".html") {
    const std::string id = DefaultHandler("text/html");
    if (id.empty()) return ERROR_FILE_NOT_FOUND;
    text = id;
    return 0;
  }
  static const std::string kSuffix = "\\shell\\open\\command";
  // The path must be longer than the suffix, so an empty entry id is never looked up.
  if (keyPath.size() > kSuffix.size() &&
      keyPath.compare(keyPath.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
    const std::string path = DesktopFile(keyPath.substr(0, keyPath.size() - kSuffix.size()));
    if (path.empty()) return ERROR_FILE_NOT_FOUND;
    const std::string exec = ReadKey(path, "Desktop Entry", "Exec");
    if (exec.empty()) return ERROR_FILE_NOT_FOUND;
    text = ExecAsCommand(exec);
    return 0;
  }
  return ERROR_FILE_NOT_FOUND;
}

std::string BrowserCommandLine(const std::string& command, const std::string& address) {
  std::string line = command;
  std::size_t cut = line.find("\"%1\"");
  if (cut == std::string::npos) cut = line.find("%1");
  if (cut != std::string::npos) line.resize(cut);
  line += " " + address;
  if (line.size() + 1 > kCommandLineRoom) return {};
  return line;
}

std::uint32_t OpenWebAddress(const std::string& address) {
  if (ShellExecute("open", address, "") > 32) return 0;
  // This result is kept as the error to return when the fallback lookup fails.
  const std::intptr_t second = ShellExecute(nullptr, address, "");
  if (second > 32) return 0;
  std::string cls;
  std::string command;
  if (ReadClassDefault(".htm", cls) != 0 ||
      ReadClassDefault(cls + "\\shell\\open\\command", command) != 0)
    return static_cast<std::uint32_t>(second);
  const std::string line = BrowserCommandLine(command, address);
  if (line.empty()) {
    // Set so that callers reading the last error see the same code as the return value.
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return ERROR_FILENAME_EXCED_RANGE;
  }
  return CreateProcess(line);
}

void OpenWebSite(std::uintptr_t owner, const std::string& address) {
  const std::uint32_t code = OpenWebAddress(address);
  if (code != 0)
    ReportError(owner, code,
                "An error occurred while opening web site in default browser. Your computer may "
                "not be configured for Internet access.",
                address);
}

}  // namespace win
