#include "tools/swfsaver-reg/RegTool.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "support/cRegistryStore.h"

namespace {

constexpr const char* kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.";
constexpr const char* kDone = "The operation completed successfully.";

struct RootName {
  const char* spelled;
  RootKey root;
  const char* canonical;
};
constexpr RootName kRoots[] = {
    {"HKCU", RootKey::CurrentUser, "HKEY_CURRENT_USER"},
    {"HKEY_CURRENT_USER", RootKey::CurrentUser, "HKEY_CURRENT_USER"},
    {"HKLM", RootKey::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {"HKEY_LOCAL_MACHINE", RootKey::LocalMachine, "HKEY_LOCAL_MACHINE"},
};

bool SameNoCase(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) &&
         std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

struct ParsedKey {
  RootKey root;
  std::string canonicalRoot;
  std::string path;  // below the root, without a trailing "\"
};

std::optional<ParsedKey> ParseKey(const std::string& text) {
  const std::size_t slash = text.find('\\');
  const std::string rootText = text.substr(0, slash);
  std::string path = slash == std::string::npos ? std::string() : text.substr(slash + 1);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (!cRegistryStore::SplitKeyPath(path)) return std::nullopt;
  for (const auto& r : kRoots)
    if (SameNoCase(rootText, r.spelled)) return ParsedKey{r.root, r.canonical, path};
  return std::nullopt;
}

std::string FullKeyName(const ParsedKey& key) {
  return key.path.empty() ? key.canonicalRoot : key.canonicalRoot + "\\" + key.path;
}

std::string TypeName(std::uint32_t type) {
  if (type == REG_SZ) return "REG_SZ";
  if (type == REG_DWORD) return "REG_DWORD";
  char buf[32];
  std::snprintf(buf, sizeof buf, "REG_0x%" PRIX32, type);
  return buf;
}

std::string ShowData(const cRegistryStore::Value& value) {
  if (value.type == REG_SZ) {
    const auto end = std::find(value.data.begin(), value.data.end(), std::uint8_t{0});
    return std::string(value.data.begin(), end);
  }
  char buf[16];
  if (value.type == REG_DWORD && value.data.size() <= 4) {
    std::snprintf(buf, sizeof buf, "0x%" PRIx32,
                  static_cast<std::uint32_t>(regvalue::AsNumber(value, 0)));
    return buf;
  }
  std::string hex;
  for (std::uint8_t b : value.data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    hex += buf;
  }
  return hex;
}

void PrintValue(std::ostream& out, const cRegistryStore::Value& value) {
  out << "    " << (value.name.empty() ? "(Default)" : value.name) << "    "
      << TypeName(value.type) << "    " << ShowData(value) << "\n";
}

// Decimal, or hexadecimal after "0x"; the whole text must be a number that
// fits 32 bits.
std::optional<std::uint32_t> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  std::uint64_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * (hex ? 16u : 10u) + static_cast<std::uint64_t>(d);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

int Fail(std::ostream& err, const std::string& line) {
  err << line << "\n";
  return 1;
}

int Query(const RegRequest& request, const ParsedKey& key, std::ostream& out,
          std::ostream& err) {
  auto store = cRegistryStore::OpenRoot(key.root, false);
  if (!store) return Fail(err, kNotFound);
  const auto id = store->FindKey(key.path);
  if (!id) return Fail(err, kNotFound);
  if (request.value) {
    const auto value = store->ReadValue(*id, *request.value);
    if (!value) return Fail(err, kNotFound);
    out << FullKeyName(key) << "\n";
    PrintValue(out, *value);
    return 0;
  }
  const auto values = store->EnumValues(*id);
  const auto subKeys = store->EnumSubKeys(*id);
  if (!values || !subKeys) return Fail(err, "ERROR: The registry store could not be read.");
  out << FullKeyName(key) << "\n";
  for (const auto& value : *values) PrintValue(out, value);
  for (const auto& name : *subKeys) out << FullKeyName(key) << "\\" << name << "\n";
  return 0;
}

int Add(const RegRequest& request, const ParsedKey& key, std::ostream& out, std::ostream& err) {
  std::uint32_t type = REG_SZ;
  if (request.type) {
    if (SameNoCase(*request.type, "REG_SZ"))
      type = REG_SZ;
    else if (SameNoCase(*request.type, "REG_DWORD"))
      type = REG_DWORD;
    else
      return Fail(err, "ERROR: Invalid syntax: the type must be REG_SZ or REG_DWORD.");
  }
  std::vector<std::uint8_t> bytes;
  const std::string data = request.data.value_or("");
  if (type == REG_DWORD) {
    const auto number = request.data ? ParseNumber(data) : std::optional<std::uint32_t>(0);
    if (!number) return Fail(err, "ERROR: Invalid syntax: REG_DWORD data must be a 32-bit number.");
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(*number >> (8 * i)));
  } else {
    bytes.assign(data.begin(), data.end());
    bytes.push_back(0);
  }

  auto store = cRegistryStore::OpenRoot(key.root, true);
  if (!store) return Fail(err, "ERROR: The registry store could not be opened for writing.");
  const auto id = store->CreateKey(key.path);
  if (!id) return Fail(err, "ERROR: The key could not be created.");
  if (request.value &&
      !store->WriteValue(*id, *request.value, type, bytes.data(), bytes.size()))
    return Fail(err, "ERROR: The value could not be written.");
  out << kDone << "\n";
  return 0;
}

int Delete(const RegRequest& request, const ParsedKey& key, std::ostream& out,
           std::ostream& err) {
  if (!request.value && key.path.empty())
    return Fail(err, "ERROR: Invalid key name: a root key cannot be deleted.");
  auto store = cRegistryStore::OpenRoot(key.root, false);
  if (!store) return Fail(err, kNotFound);
  const auto id = store->FindKey(key.path);
  if (!id || (request.value && !store->ReadValue(*id, *request.value))) return Fail(err, kNotFound);
  if (store->ReadOnly()) return Fail(err, "ERROR: Access is denied.");
  const bool deleted =
      request.value ? store->DeleteValue(*id, *request.value) : store->DeleteKey(key.path);
  if (!deleted) return Fail(err, "ERROR: The registry store could not be written.");
  out << kDone << "\n";
  return 0;
}

}  // namespace

int RunRegRequest(const RegRequest& request, std::ostream& out, std::ostream& err) {
  const auto key = ParseKey(request.key);
  if (!key) return Fail(err, "ERROR: Invalid key name: " + request.key);
  switch (request.action) {
    case RegAction::Query:
      return Query(request, *key, out, err);
    case RegAction::Add:
      return Add(request, *key, out, err);
    case RegAction::Delete:
      return Delete(request, *key, out, err);
  }
  return 1;
}
