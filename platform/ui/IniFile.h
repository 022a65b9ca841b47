#pragma once
// Our .ini writer: sections of "key=value" lines. Other sections and keys are
// kept as they are; section and key names match without regard to case.
#include <string>

namespace win {

// Sets `key` of `section` to `value`. A null key deletes the whole section, a
// null value deletes the key. The file is replaced atomically (written beside
// itself, then renamed over); a missing file is created only when something
// is to be written. Returns false, with the last error set, on failure.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path);

// The edit itself, on the file's text: what WritePrivateProfileString writes.
std::string EditIniText(const std::string& text, const std::string& section, const char* key,
                        const char* value);

}  // namespace win
