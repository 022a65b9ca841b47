#pragma once

#include <QIODevice>

#include "player/sound/SoundEngine.h"

namespace player::sound {

// A read-only device whose bytes are the engine's mix, 16-bit stereo frames,
// made on demand for the audio sink that pulls them.
class MixerDevice : public QIODevice {
public:
    explicit MixerDevice(SoundEngine& engine, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    SoundEngine& engine_;
};

}  // namespace player::sound
