#pragma once
// One open key of the persistent key/value store that takes the Windows
// registry's place (SQLite databases, one per root; see cRegistryStore).
// Reads return the caller's default on any failure, writes return false;
// nothing raises.
#include <cstdint>
#include <memory>
#include <string>

// Root keys. The values are ours; only the two roots the system uses exist.
enum class RootKey : std::uint32_t { CurrentUser = 1, LocalMachine = 2 };
inline constexpr RootKey HKEY_CURRENT_USER = RootKey::CurrentUser;
inline constexpr RootKey HKEY_LOCAL_MACHINE = RootKey::LocalMachine;

class cRegistryStore;  // the open database behind a key (support/cRegistryStore.h)

class cRegistry {
 public:
  // The longest joined key path Open and Create accept.
  static constexpr std::size_t kMaxPath = 255;

  cRegistry();
  cRegistry(const cRegistry&) = delete;
  cRegistry& operator=(const cRegistry&) = delete;
  ~cRegistry();  // releases the database connection of a key left open

  // Joins keyPath and, when subPath is given (non-null), "\" + subPath; a
  // joined path longer than kMaxPath is refused. Never creates the key.
  bool Open(RootKey root, const char* keyPath, const char* subPath = nullptr);
  // As Open, creating the key and its missing parents.
  bool Create(RootKey root, const char* keyPath, const char* subPath = nullptr);
  // A stored value of at most 4 bytes as a little-endian number (missing
  // bytes zero, type not checked); otherwise the default.
  std::int32_t ReadNumber(const char* name, std::int32_t defaultValue);
  // Copies the stored text (terminator included) into buffer when it fits in
  // bufferSize bytes and returns the stored size; otherwise copies
  // defaultText (cut to the buffer) and returns 0.
  std::uint32_t ReadText(const char* name, char* buffer, std::uint32_t bufferSize,
                         const char* defaultText);
  // A 4-byte number value.
  bool WriteNumber(const char* name, std::int32_t value);
  // A text value, stored with its terminator.
  bool WriteText(const char* name, const char* value);
  void Close();
  bool IsOpen() const { return key_ != 0; }

 private:
  bool OpenJoined(RootKey root, const char* keyPath, const char* subPath, bool create);

  std::unique_ptr<cRegistryStore> store_;
  std::int64_t key_ = 0;  // id of the open key in the store; 0 when none
};
