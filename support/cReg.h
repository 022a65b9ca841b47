#pragma once
// The read-only registry key of the password check: paths of any length, the
// sub-path joined only when it is not empty.
#include <cstdint>
#include <memory>
#include <string>

#include "support/cRegistry.h"

class cReg {
 public:
  cReg();
  cReg(const cReg&) = delete;
  cReg& operator=(const cReg&) = delete;
  ~cReg();  // releases the database connection of a key left open

  bool Open(RootKey root, const std::string& keyPath, const std::string& subPath);
  std::int32_t ReadNumber(const std::string& name, std::int32_t defaultValue);
  std::uint32_t ReadText(const std::string& name, char* buffer, std::uint32_t bufferSize,
                         const std::string& defaultText);
  void Close();
  bool IsOpen() const { return key_ != 0; }

 private:
  std::unique_ptr<cRegistryStore> store_;
  std::int64_t key_ = 0;
};
