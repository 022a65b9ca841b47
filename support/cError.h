#pragma once
// The error exception: raised by the file, package and image layers, carrying
// one message text and no code.
#include <stdexcept>
#include <string>

#include "support/ErrorCodes.h"

class cError : public std::runtime_error {
 public:
  explicit cError(const std::string& message) : std::runtime_error(message) {}

  // ErrorText(code), then one blank and the subject when a subject is given.
  static cError FromCode(err::Code code, const std::string& subject = {});
  // LastErrorText(), then one blank and the subject when a subject is given.
  static cError FromLastError(const std::string& subject = {});
};
