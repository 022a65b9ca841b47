#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace player::display {

// Movies read other files (text, variables, movies) only by a plain
// relative name inside their own folder: no absolute paths, no parent
// folders, no schemes or drive letters, no backslashes. A query after '?'
// is dropped. Nothing when the URL is refused or no folder is set.
std::optional<std::string> localFilePath(const std::string& baseDirectory, const std::string& url);

// Reads such a file whole, up to maxBytes (longer files are refused);
// false when the URL is refused or the file cannot be read.
bool readLocalFile(const std::string& baseDirectory, const std::string& url, std::string& out,
                   std::size_t maxBytes);

}  // namespace player::display
