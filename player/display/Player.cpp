#include "player/display/Player.h"

namespace player::display {

Player::Player(std::shared_ptr<const swf::Movie> movie)
    : dictionary_(std::move(movie)),
      context_(dictionary_),
      root_(context_, dictionary_.movie().timeline)
{
}

void Player::tick()
{
    if (!started_) {
        started_ = true;
        root_.enter();
        return;
    }
    root_.advance();
}

}  // namespace player::display
