#include "player/sound/qt/LiveOutput.h"

namespace player::sound::qt {

LiveOutput::LiveOutput(std::shared_ptr<const swf::Movie> movie, QObject* parent)
    : QObject(parent),
      sounds_(std::make_unique<MovieSounds>(std::move(movie), engine_)),
      output_(std::make_unique<QtAudioOutput>(engine_))
{
    output_->start();
}

LiveOutput::~LiveOutput()
{
    // The device pulls from the engine on its own schedule: stop it first.
    output_->stop();
    output_.reset();
    sounds_.reset();
}

void LiveOutput::pause() { output_->stop(); }

void LiveOutput::resume() { output_->start(); }

}  // namespace player::sound::qt
