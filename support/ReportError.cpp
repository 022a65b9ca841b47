/*
 * Builds the error-box text and passes it to a replaceable shower. The shower is a function-local
 * static, so it exists on first use. After SetErrorBoxShower, every later ReportError goes to the
 * new shower; until then, a report prints "Error: text" to standard error.
 */
#include "support/ReportError.h"

#include <cstdio>
#include <utility>

namespace {

ErrorBoxShower& Shower() {
  static ErrorBoxShower shower = [](std::uintptr_t, const std::string& caption,
                                    const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  };
  return shower;
}

}  // namespace

std::string ComposeErrorReport(err::Code code, const std::string& prefix,
                               const std::string& suffix) {
  std::string text;
  if (!prefix.empty()) text += prefix + " ";
  text += ErrorText(code);
  if (!suffix.empty()) text += " " + suffix;
  return text;
}

void ReportError(std::uintptr_t owner, err::Code code, const std::string& prefix,
                 const std::string& suffix) {
  Shower()(owner, "Error", ComposeErrorReport(code, prefix, suffix));
}

void SetErrorBoxShower(ErrorBoxShower shower) { Shower() = std::move(shower); }
