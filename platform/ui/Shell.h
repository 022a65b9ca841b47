#pragma once
// Starting programs and opening documents. Programs are always started from
// an argument vector, never through a shell, and never waited for.
#include <cstdint>
#include <string>
#include <vector>

namespace win {

// Splits a command line into arguments by the conventions of the platform the
// saver's texts come from: blanks and tabs separate; double quotes group;
// backslashes are literal except before a double quote, where 2n give n and
// a quote, 2n+1 give n and a literal quote; "" inside quotes is one quote.
// The first argument (the program) ends at the first blank outside quotes
// and takes no backslash escapes.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts the command line as a new process; 0 or an error code (also set as
// the last error).
std::uint32_t CreateProcess(const std::string& commandLine);

// Opens `file`: an executable file is started with `parameters` split into
// arguments; anything else (document, web address) is handed to the desktop's
// opener (xdg-open). The verb is accepted for the caller's sake; the opener
// knows only "open". Returns a value above 32 on success, otherwise a small
// error number, with the last error set.
std::intptr_t ShellExecute(const char* verb, const std::string& file,
                           const std::string& parameters);

}  // namespace win
