#pragma once
// Opening web addresses in the desktop's browser, with the registered
// browser's own command as the last resort.
#include <cstdint>
#include <string>

namespace win {

// 0 on success, otherwise an error code.
std::uint32_t OpenWebAddress(const std::string& address);

// OpenWebAddress; a failure is reported in the "Error" box owned by `owner`.
void OpenWebSite(std::uintptr_t owner, const std::string& address);

// The default value of a class key, answered from the desktop's MIME
// defaults: ".htm"/".html" give the desktop entry that handles text/html;
// "<entry>\shell\open\command" gives that entry's command line with its URL
// or file placeholder written as "%1". 0 and the text, or an error code.
std::uint32_t ReadClassDefault(const std::string& keyPath, std::string& text);

// The command line of the fallback: `command` cut at its "%1" placeholder
// (at the opening quote of a quoted one), then " " and the address. Empty
// when the result would not fit 1024 bytes.
std::string BrowserCommandLine(const std::string& command, const std::string& address);

}  // namespace win
