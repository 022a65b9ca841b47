#include "player/display/LocalFiles.h"

#include <fstream>
#include <system_error>
#include <filesystem>

namespace player::display {

std::optional<std::string> localFilePath(const std::string& baseDirectory, const std::string& url)
{
    if (baseDirectory.empty() || url.empty() || url.find("..") != std::string::npos || url[0] == '/' ||
        url.find(':') != std::string::npos || url.find('\\') != std::string::npos)
        return std::nullopt;
    std::string path = url.substr(0, url.find('?'));
    if (path.empty())
        return std::nullopt;
    return baseDirectory + "/" + path;
}

bool readLocalFile(const std::string& baseDirectory, const std::string& url, std::string& out,
                   std::size_t maxBytes)
{
    auto path = localFilePath(baseDirectory, url);
    if (!path)
        return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(*path, error))
        return false;
    auto size = std::filesystem::file_size(*path, error);
    if (error || size > maxBytes)
        return false;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return false;
    out.resize(static_cast<std::size_t>(size));
    in.read(out.data(), static_cast<std::streamsize>(size));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

}  // namespace player::display
