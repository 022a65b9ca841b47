/*
 * Wraps one open key of the store for reading and writing. Open and Create both go through
 * OpenJoined, which joins the path, opens the root's database and finds or creates the key,
 * keeping the store and key id only on success. Later reads and writes use that id; with no key
 * open, reads give the default and writes give false. Null names and texts are treated as empty
 * strings.
 */
#include "support/cRegistry.h"

#include <cstring>

#include "support/cRegistryStore.h"

cRegistry::cRegistry() = default;
cRegistry::~cRegistry() = default;

bool cRegistry::OpenJoined(RootKey root, const char* keyPath, const char* subPath, bool create) {
  Close();
  std::string path = keyPath ? keyPath : "";
  if (subPath) {
    path += '\\';
    path += subPath;
  }
  // A joined path of exactly 255 characters passes, while 256 is refused before any database file
  // is touched.
  if (path.size() > kMaxPath) return false;
  auto store = cRegistryStore::OpenRoot(root, create);
  if (!store) return false;
  const auto id = create ? store->CreateKey(path) : store->FindKey(path);
  if (!id) return false;
  store_ = std::move(store);
  key_ = *id;
  return true;
}

bool cRegistry::Open(RootKey root, const char* keyPath, const char* subPath) {
  return OpenJoined(root, keyPath, subPath, false);
}

bool cRegistry::Create(RootKey root, const char* keyPath, const char* subPath) {
  return OpenJoined(root, keyPath, subPath, true);
}

std::int32_t cRegistry::ReadNumber(const char* name, std::int32_t defaultValue) {
  if (!store_) return defaultValue;
  return regvalue::AsNumber(store_->ReadValue(key_, name ? name : ""), defaultValue);
}

std::uint32_t cRegistry::ReadText(const char* name, char* buffer, std::uint32_t bufferSize,
                                  const char* defaultText) {
  std::optional<cRegistryStore::Value> value;
  if (store_) value = store_->ReadValue(key_, name ? name : "");
  return regvalue::CopyText(value, buffer, bufferSize, defaultText);
}

bool cRegistry::WriteNumber(const char* name, std::int32_t value) {
  if (!store_) return false;
  // The bytes are stored little-endian whatever the host order, so -2 becomes FE FF FF FF, which
  // AsNumber reads back as -2.
  const auto bits = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
      static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
  return store_->WriteValue(key_, name ? name : "", REG_DWORD, bytes, sizeof bytes);
}

bool cRegistry::WriteText(const char* name, const char* value) {
  if (!store_) return false;
  const char* text = value ? value : "";
  // The length counts the terminator, so "ab" is stored as 3 bytes.
  return store_->WriteValue(key_, name ? name : "", REG_SZ, text, std::strlen(text) + 1);
}

void cRegistry::Close() {
  store_.reset();
  key_ = 0;
}
