/*
 * Looks characters up first in the main movie, then among those added by adopt(). adopt() gives
 * each loaded movie's characters fresh ids counting down from 0xFFFE and rewrites its timeline and
 * linkage names to use them. Adopted timelines are cached by key, and their exports by timeline
 * pointer.
 */
#include "player/display/Dictionary.h"

#include <vector>

#include "player/swf/CharacterIds.h"

namespace player::display {

const swf::Character* Dictionary::find(std::uint16_t id) const
{
    if (const swf::Character* own = movie_->character(id))
        return own;
    auto it = added_.find(id);
    return it == added_.end() ? nullptr : it->second.get();
}

std::uint16_t Dictionary::freshId() const
{
    // An id is free when neither the movie nor an adopted movie defines it; 0 means none are left.
    while (nextFresh_ > 0 && find(nextFresh_) != nullptr)
        --nextFresh_;
    return nextFresh_ == 0 ? 0 : nextFresh_--;
}

const swf::Timeline* Dictionary::adopt(const std::string& key, const std::shared_ptr<const swf::Movie>& loaded) const
{
    // A key seen before returns the same timeline without adding anything.
    if (auto known = adopted_.find(key); known != adopted_.end())
        return known->second.get();
    // Ids are given out up front, so a character refers to ones not added yet.
    std::map<std::uint16_t, std::uint16_t> ids;
    bool exhausted = false;
    for (const auto& [id, character] : loaded->characters) {
        std::uint16_t fresh = freshId();
        if (fresh == 0) {
            exhausted = true;
            break;
        }
        ids[id] = fresh;
        // Held until filled in below, so freshId() skips it.
        added_[fresh] = character;
    }
    if (exhausted) {
        for (const auto& [old, fresh] : ids)
            added_.erase(fresh);
        return nullptr;
    }
    // A reference to an id the movie never defined finds nothing here either.
    auto map = [&](std::uint16_t id) -> std::uint16_t {
        auto it = ids.find(id);
        return it == ids.end() ? std::uint16_t{0} : it->second;
    };
    for (const auto& [id, character] : loaded->characters)
        added_[ids[id]] = std::make_shared<const swf::Character>(swf::withMappedIds(*character, ids[id], map));
    auto timeline = std::make_shared<const swf::Timeline>(swf::withMappedIds(loaded->timeline, map));
    adopted_[key] = timeline;
    auto& names = exports_[timeline.get()];
    for (const auto& [name, id] : loaded->exports)
        if (std::uint16_t fresh = map(id); fresh != 0)
            names.emplace(name, fresh);
    return timeline.get();
}

const std::map<std::string, std::uint16_t>& Dictionary::exportsOf(const swf::Timeline* timeline) const
{
    auto it = exports_.find(timeline);
    // Timelines not adopted here, the main one included, get the movie's own names.
    return it == exports_.end() ? movie_->exports : it->second;
}

}  // namespace player::display
