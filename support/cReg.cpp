/*
 * Opens one existing key, never creating it, by joining keyPath with subPath when subPath is
 * non-empty, and reads numbers and text from that key. Reads fall back to the caller's defaults
 * when no key is open or the value is missing.
 */
#include "support/cReg.h"

#include "support/cRegistryStore.h"

cReg::cReg() = default;
cReg::~cReg() = default;

bool cReg::Open(RootKey root, const std::string& keyPath, const std::string& subPath) {
  // Closing first means a failed Open leaves the object closed rather than still on the previous
  // key.
  Close();
  const std::string path = subPath.empty() ? keyPath : keyPath + '\\' + subPath;
  auto store = cRegistryStore::OpenRoot(root, false);
  if (!store) return false;
  const auto id = store->FindKey(path);
  if (!id) return false;
  store_ = std::move(store);
  key_ = *id;
  return true;
}

std::int32_t cReg::ReadNumber(const std::string& name, std::int32_t defaultValue) {
  if (!store_) return defaultValue;
  return regvalue::AsNumber(store_->ReadValue(key_, name), defaultValue);
}

std::uint32_t cReg::ReadText(const std::string& name, char* buffer, std::uint32_t bufferSize,
                             const std::string& defaultText) {
  std::optional<cRegistryStore::Value> value;
  if (store_) value = store_->ReadValue(key_, name);
  return regvalue::CopyText(value, buffer, bufferSize, defaultText.c_str());
}

void cReg::Close() {
  store_.reset();
  key_ = 0;
}
