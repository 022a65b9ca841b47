#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "player/swf/Movie.h"

namespace player::display {

// Resolves a movie's ImportAssets: each named movie is read from the
// movie's folder (see LocalFiles.h), and each character it exports under an
// imported name is copied in under the importing id, together with
// everything it refers to (under fresh ids) and the init scripts of the
// sprites copied, which run where the import tag stood. Sources that cannot
// be read and names nobody exports are noted in the movie's problems; the
// movie plays on without them.
class AssetImporter {
public:
    explicit AssetImporter(std::string baseDirectory, int nesting = 0);

    // The movie itself when it imports nothing, else a copy with the imports.
    std::shared_ptr<const swf::Movie> resolve(std::shared_ptr<const swf::Movie> movie);

private:
    std::shared_ptr<const swf::Movie> source(const std::string& url, std::string& problem);
    std::uint16_t freshId();
    void copyExport(const swf::Movie& from, std::uint16_t fromId, std::uint16_t toId,
                    std::map<std::uint16_t, std::uint16_t>& ids, std::size_t frame);

    std::string baseDirectory_;
    int nesting_;
    swf::Movie* target_ = nullptr;
    std::set<std::uint16_t> used_;
    std::uint16_t nextFresh_ = 0xFFFE;
    std::map<std::string, std::shared_ptr<const swf::Movie>> sources_;
    // Init scripts of copied sprites per frame of the importer, in order.
    std::map<std::size_t, std::vector<swf::DoInitAction>> inits_;
};

}  // namespace player::display
