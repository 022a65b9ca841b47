#pragma once

#include <cstdint>
#include <memory>

#include "player/swf/Movie.h"

namespace player::display {

// The characters of one movie by id; keeps the movie alive.
class Dictionary {
public:
    explicit Dictionary(std::shared_ptr<const swf::Movie> movie) : movie_(std::move(movie)) {}

    const swf::Character* find(std::uint16_t id) const { return movie_->character(id); }
    const swf::Movie& movie() const { return *movie_; }
    // The movie as played, with what it imports (for drawing it).
    const std::shared_ptr<const swf::Movie>& shared() const { return movie_; }

private:
    std::shared_ptr<const swf::Movie> movie_;
};

}  // namespace player::display
