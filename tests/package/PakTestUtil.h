/*
 * Test helpers for packages: RaisedText runs a call and returns the text of any cError it throws,
 * and HeaderOf copies the fixed-size header stored in the last bytes of a package file.
 */
#pragma once
#include <cstring>
#include <functional>
#include <string>

#include "package/PakFormat.h"
#include "support/cError.h"

inline std::string RaisedText(const std::function<void()>& f) {
  try {
    f();
  } catch (const cError& e) {
    return e.what();
  }
  return "<nothing raised>";
}

inline PakHeader HeaderOf(const std::vector<unsigned char>& file) {
  PakHeader h{};
  std::memcpy(&h, file.data() + file.size() - kPakHeaderSize, kPakHeaderSize);
  return h;
}
