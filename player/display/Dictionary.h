#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "player/swf/Movie.h"

namespace player::display {

// The characters of one movie by id; keeps the movie alive. Movies loaded
// while it plays join under fresh ids, so every timeline keeps finding its
// characters through this one dictionary.
class Dictionary {
public:
    explicit Dictionary(std::shared_ptr<const swf::Movie> movie) : movie_(std::move(movie)) {}

    const swf::Character* find(std::uint16_t id) const;
    const swf::Movie& movie() const { return *movie_; }
    // The movie as played, with what it imports (for drawing it).
    const std::shared_ptr<const swf::Movie>& shared() const { return movie_; }

    // Adds a loaded movie's characters under fresh ids and returns its main
    // timeline with the ids it refers to changed to match; a movie loaded
    // again under the same key is added once. Nothing when the ids run out.
    const swf::Timeline* adopt(const std::string& key, const std::shared_ptr<const swf::Movie>& loaded) const;
    // The linkage names of the movie adopted as `timeline`, under the ids it
    // was given here; the main movie's own for any other timeline.
    const std::map<std::string, std::uint16_t>& exportsOf(const swf::Timeline* timeline) const;
    // Visits (name, id) for every linkage name of the main movie and of the
    // adopted ones.
    template <class Visit>
    void forEachExport(Visit visit) const
    {
        for (const auto& entry : movie_->exports)
            visit(entry.first, entry.second);
        for (const auto& [timeline, names] : exports_)
            for (const auto& entry : names)
                visit(entry.first, entry.second);
    }

private:
    std::uint16_t freshId() const;

    std::shared_ptr<const swf::Movie> movie_;
    // Loading does not change what the movie is, only what it can show.
    mutable std::map<std::uint16_t, std::shared_ptr<const swf::Character>> added_;
    mutable std::map<std::string, std::shared_ptr<const swf::Timeline>> adopted_;
    mutable std::map<const swf::Timeline*, std::map<std::string, std::uint16_t>> exports_;
    mutable std::uint16_t nextFresh_ = 0xFFFE;
};

}  // namespace player::display
