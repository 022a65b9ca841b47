#pragma once

#include <QObject>
#include <memory>

#include "player/sound/MovieSounds.h"
#include "player/sound/SoundEngine.h"
#include "player/sound/qt/QtAudioOutput.h"

namespace player::sound::qt {

// Live sound for one movie playing on screen: the engine, the movie's
// MovieSounds and the audio output, started at once. With no audio device
// the sound keeps time silently.
//
// Attach to a player in one call and keep the object while the player plays:
//
//     auto sound = std::make_unique<player::sound::qt::LiveOutput>(movie);
//     player.setSounds(&sound->sounds());
//
// Detach (setSounds(nullptr)) or destroy the player before this object goes.
// Lives in the user-interface thread (the output needs its event loop); the
// movie's frames run there too.
class LiveOutput : public QObject {
public:
    explicit LiveOutput(std::shared_ptr<const swf::Movie> movie, QObject* parent = nullptr);
    ~LiveOutput() override;

    MovieSounds& sounds() { return *sounds_; }
    SoundEngine& engine() { return engine_; }
    // True while a real device plays; false when silent.
    bool hasDevice() const { return output_->hasDevice(); }
    // Silences and restarts the device, e.g. while the saver is switched off.
    void pause();
    void resume();

private:
    SoundEngine engine_;
    std::unique_ptr<MovieSounds> sounds_;
    std::unique_ptr<QtAudioOutput> output_;
};

}  // namespace player::sound::qt
