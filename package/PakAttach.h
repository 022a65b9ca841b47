#pragma once
// Placing a standalone package behind host content (a runtime executable):
// the package's bytes are appended unchanged except for PackageStart, which
// becomes the host's length, since every other position is relative to it.
#include <string>

// Writes host + package to `output` (replacing it), keeping the host's
// permission bits so an executable stays executable. Raises cError.
void AttachPackage(const std::string& hostPath, const std::string& packagePath,
                   const std::string& outputPath);
