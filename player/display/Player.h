#pragma once

#include <memory>

#include "player/display/Dictionary.h"
#include "player/display/MovieClip.h"
#include "player/display/PlayerContext.h"
#include "player/swf/Movie.h"

namespace player::display {

// A movie being played: the dictionary, the main timeline and the stage
// state. tick() runs one frame; the first tick shows frame 1.
class Player {
public:
    explicit Player(std::shared_ptr<const swf::Movie> movie);

    void tick();
    MovieClip& root() { return root_; }
    const MovieClip& root() const { return root_; }
    const swf::Movie& movie() const { return dictionary_.movie(); }
    const Dictionary& dictionary() const { return dictionary_; }
    swf::Rgba background() const { return context_.background; }
    std::size_t instanceCount() const { return context_.instances; }

private:
    Dictionary dictionary_;
    PlayerContext context_;
    MovieClip root_;
    bool started_ = false;
};

}  // namespace player::display
