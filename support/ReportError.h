#pragma once
// The "Error" box: prefix, the code's text and suffix, shown modally.
#include <functional>
#include <string>

#include "support/ErrorCodes.h"

// The text the box shows: prefix and a blank when the prefix is not empty,
// ErrorText(code), then a blank and the suffix when the suffix is not empty.
std::string ComposeErrorReport(err::Code code, const std::string& prefix,
                               const std::string& suffix);

// Shows the box owned by `owner` (an opaque window handle; 0 for none) and
// returns when it is closed. The user-interface layer installs the real box
// with SetErrorBoxShower; until then the text goes to standard error.
void ReportError(std::uintptr_t owner, err::Code code, const std::string& prefix = {},
                 const std::string& suffix = {});

using ErrorBoxShower =
    std::function<void(std::uintptr_t owner, const std::string& caption, const std::string& text)>;
void SetErrorBoxShower(ErrorBoxShower shower);
