#pragma once
// The persistent key/value store behind cRegistry and cReg: one SQLite
// database per root key. Keys form a tree whose names compare without regard
// to (ASCII) case; "\" separates the names in a key path. Each value keeps
// its type code and its raw bytes.
//
// Several processes may use one database at once (a settings dialog and a
// running saver): every write is one transaction, and a busy database is
// waited for up to two seconds. Nothing here raises; failures are results.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/cRegistry.h"

struct sqlite3;

inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_DWORD = 4;

class cRegistryStore {
 public:
  // The root key's own row; every other key lies below it.
  static constexpr std::int64_t kRootKeyId = 1;

  struct Value {
    std::string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
  };

  // The database file of a root: SWFSAVER_HKCU / SWFSAVER_HKLM when set,
  // otherwise $XDG_CONFIG_HOME/swfsaver/registry.sqlite3 (by default under
  // ~/.config) and /etc/swfsaver/registry.sqlite3.
  static std::string PathFor(RootKey root);

  // Opens the database of a root. Without `create`, a missing file is a
  // failure (reading never creates anything) and a file we may not write is
  // opened read-only. With `create`, the file and its parent folders are
  // made when missing and the tables set up. Null on failure.
  static std::unique_ptr<cRegistryStore> OpenRoot(RootKey root, bool create);
  static std::unique_ptr<cRegistryStore> OpenFile(const std::string& path, bool create);

  ~cRegistryStore();
  cRegistryStore(const cRegistryStore&) = delete;
  cRegistryStore& operator=(const cRegistryStore&) = delete;

  bool ReadOnly() const { return readOnly_; }

  // Splits a key path at "\". An empty path names the root; a trailing "\"
  // is ignored; an empty name anywhere else makes the path invalid.
  static std::optional<std::vector<std::string>> SplitKeyPath(const std::string& path);

  // The id of an existing key, or nothing.
  std::optional<std::int64_t> FindKey(const std::string& path);
  // The id of the key, creating it and its missing parents in one
  // transaction; nothing on failure.
  std::optional<std::int64_t> CreateKey(const std::string& path);
  // Deletes the key with all its subkeys and values. False when the key does
  // not exist, is the root, or the write failed.
  bool DeleteKey(const std::string& path);

  std::optional<Value> ReadValue(std::int64_t key, const std::string& name);
  // Stores (or replaces) a value; false when the key no longer exists or the
  // write failed.
  bool WriteValue(std::int64_t key, const std::string& name, std::uint32_t type,
                  const void* data, std::size_t size);
  // False when there is no such value or the write failed.
  bool DeleteValue(std::int64_t key, const std::string& name);
  // All values of a key, ordered by name; nothing on failure.
  std::optional<std::vector<Value>> EnumValues(std::int64_t key);
  // The names of a key's direct subkeys, ordered; nothing on failure.
  std::optional<std::vector<std::string>> EnumSubKeys(std::int64_t key);

  // SQLite's own consistency check; "ok" when the file is sound.
  std::string IntegrityCheck();

 private:
  cRegistryStore(sqlite3* db, bool readOnly) : db_(db), readOnly_(readOnly) {}
  bool SetUpTables();
  std::optional<std::int64_t> ChildKey(std::int64_t parent, const std::string& name);
  // FindKey without a transaction of its own.
  std::optional<std::int64_t> WalkKeyPath(const std::string& path);

  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
  std::chrono::steady_clock::time_point busySince_;  // start of the current busy wait
};

// How cRegistry and cReg read stored bytes into the caller's types.
namespace regvalue {

// A value of at most 4 bytes as a little-endian number, missing high bytes
// zero; the type is not checked. Longer or absent values give the default.
std::int32_t AsNumber(const std::optional<cRegistryStore::Value>& value,
                      std::int32_t defaultValue);

// Copies a value of at most bufferSize bytes into the buffer and returns its
// stored size; text stored without a terminator is terminated, cut at the
// buffer's end when it fills it. Otherwise copies the default (cut to the
// buffer) and returns 0.
std::uint32_t CopyText(const std::optional<cRegistryStore::Value>& value, char* buffer,
                       std::uint32_t bufferSize, const char* defaultText);

}  // namespace regvalue
