/*
 * Merges characters from other movies into a copy of the importing movie. resolve() seeds the set
 * of taken ids and fetches each source once through source(). For every imported name it calls
 * copyExport(), which copies the exported character and, breadth first, everything it refers to,
 * drawing new ids from freshId() counting down from 0xFFFE. Init scripts of copied sprites are
 * collected per frame and put at the front of that frame's tags at the end. target_ points at the
 * copy only while resolve() runs, and each source is resolved by a nested importer one level
 * deeper.
 */
#include "player/display/AssetImporter.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "player/display/LocalFiles.h"
#include "player/swf/CharacterIds.h"
#include "player/swf/SwfError.h"

namespace player::display {

namespace {

// A shared library movie is small; this bounds what a hostile name can pull in.
constexpr std::size_t kMaxSourceBytes = 64u << 20;
// Library movies may import from further libraries, up to this deep (and
// never from themselves forever).
constexpr int kMaxNesting = 4;

}  // namespace

AssetImporter::AssetImporter(std::string baseDirectory, int nesting)
    : baseDirectory_(std::move(baseDirectory)), nesting_(nesting)
{
}

std::shared_ptr<const swf::Movie> AssetImporter::source(const std::string& url, std::string& problem)
{
    auto known = sources_.find(url);
    if (known != sources_.end()) {
        // A remembered failure reports this text whatever made the first attempt fail.
        if (!known->second)
            problem = "could not be read";
        return known->second;
    }
    std::shared_ptr<const swf::Movie> movie;
    std::string bytes;
    if (!readLocalFile(baseDirectory_, url, bytes, kMaxSourceBytes)) {
        problem = "could not be read";
    } else {
        try {
            auto parsed = std::make_shared<const swf::Movie>(swf::parseMovie(
                {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
            // Nesting 0 resolves its sources at levels 1, 2 and 3; sources read at level 3 are
            // used as parsed, which also ends a chain of movies importing each other.
            movie = nesting_ + 1 < kMaxNesting ? AssetImporter(baseDirectory_, nesting_ + 1).resolve(parsed)
                                               : parsed;
        } catch (const swf::SwfError& error) {
            problem = error.what();
        }
    }
    // Failures are stored as null, so each url is read at most once.
    sources_[url] = movie;
    return movie;
}

std::uint16_t AssetImporter::freshId()
{
    // Fresh ids come from the top of the range, far from the ids movies use.
    while (nextFresh_ > 0 && used_.count(nextFresh_) != 0)
        --nextFresh_;
    // Zero is never handed out; once every id down to 1 is taken, the copy ends with an error.
    if (nextFresh_ == 0)
        throw swf::SwfError("no character ids left for imported characters", 0);
    used_.insert(nextFresh_);
    return nextFresh_;
}

void AssetImporter::copyExport(const swf::Movie& from, std::uint16_t fromId, std::uint16_t toId,
                               std::map<std::uint16_t, std::uint16_t>& ids, std::size_t frame)
{
    std::deque<std::pair<std::uint16_t, std::uint16_t>> pending{{fromId, toId}};
    // The export itself keeps the importing id, so a reference back to it maps there.
    ids.try_emplace(fromId, toId);
    auto map = [&](std::uint16_t id) {
        // An id seen for the first time gets a fresh id and is queued; seen again, it reuses the
        // earlier mapping, and because ids are shared per source this holds across imports too.
        auto [it, added] = ids.try_emplace(id, 0);
        if (added) {
            it->second = freshId();
            pending.emplace_back(id, it->second);
        }
        return it->second;
    };
    while (!pending.empty()) {
        auto [oldId, newId] = pending.front();
        pending.pop_front();
        const swf::Character* character = from.character(oldId);
        // A reference the source never defined keeps its new id but gets no character.
        if (character == nullptr)
            continue;
        target_->characters.try_emplace(
            newId, std::make_shared<const swf::Character>(swf::withMappedIds(*character, newId, map)));
        // Init scripts are kept only for sprites; every DoInitAction of the source naming this
        // sprite is taken, under the sprite's new id.
        if (!std::holds_alternative<swf::DefineSprite>(*character))
            continue;
        for (const auto& sourceFrame : from.timeline.frames)
            for (const auto& tag : sourceFrame.tags)
                if (const auto* init = std::get_if<swf::DoInitAction>(&tag); init && init->spriteId == oldId)
                    inits_[frame].push_back({newId, init->actions});
    }
}

std::shared_ptr<const swf::Movie> AssetImporter::resolve(std::shared_ptr<const swf::Movie> movie)
{
    if (!movie || movie->imports.empty())
        return movie;
    auto merged = std::make_shared<swf::Movie>(*movie);
    target_ = merged.get();
    for (const auto& [id, character] : merged->characters)
        used_.insert(id);
    for (const auto& import : merged->imports)
        for (const auto& [id, name] : import.names)
            used_.insert(id);
    used_.insert(0xFFFF);
    // Ids already given to a source's characters, so two imports from one
    // movie share what both refer to.
    std::map<const swf::Movie*, std::map<std::uint16_t, std::uint16_t>> idsBySource;
    for (const auto& import : movie->imports) {
        std::string problem;
        auto from = source(import.url, problem);
        if (!from) {
            merged->problems.push_back("imports from \"" + import.url + "\" skipped: " + problem);
            continue;
        }
        if (merged->jpegTables.empty())
            merged->jpegTables = from->jpegTables;
        // Init scripts land at the import's frame, clamped to the last frame: frame 7 of a
        // three-frame movie gives 2.
        std::size_t frame = std::min(import.frame, merged->timeline.frames.empty()
                                                       ? std::size_t{0}
                                                       : merged->timeline.frames.size() - 1);
        for (const auto& [id, name] : import.names) {
            auto exported = from->exports.find(name);
            if (exported == from->exports.end()) {
                merged->problems.push_back("\"" + import.url + "\" exports no \"" + name + "\"");
                continue;
            }
            try {
                copyExport(*from, exported->second, id, idsBySource[from.get()], frame);
                // Scripts attach an imported symbol by the name it was imported under.
                merged->exports.try_emplace(name, id);
            } catch (const swf::SwfError& error) {
                merged->problems.emplace_back(error.what());
            }
        }
    }
    // Init scripts of the imported sprites run as the import is met, before
    // the frame's own tags.
    for (auto& [frame, inits] : inits_) {
        // A movie without frames gets one, since the clamp above gave frame 0.
        if (merged->timeline.frames.empty())
            merged->timeline.frames.emplace_back();
        auto& tags = merged->timeline.frames[frame].tags;
        tags.insert(tags.begin(), inits.begin(), inits.end());
    }
    target_ = nullptr;
    return merged;
}

}  // namespace player::display
