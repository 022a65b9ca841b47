#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

#include "player/sound/SoundEngine.h"

class QAudioSink;

namespace player::sound {

class MixerDevice;

// Plays the engine's mix on the default audio device, which pulls it. With
// no device, or when the device fails, the mix is still pulled at the pace of
// the clock and thrown away: sounds and streams keep time, silently. Lives
// in a thread with an event loop (the user-interface thread).
class QtAudioOutput : public QObject {
public:
    explicit QtAudioOutput(SoundEngine& engine, QObject* parent = nullptr);
    ~QtAudioOutput() override;

    void start();
    void stop();
    // True while a real device plays; false when silent.
    bool hasDevice() const { return sink_ != nullptr; }

private:
    void startSilentClock();
    void pullSilently();

    SoundEngine& engine_;
    std::unique_ptr<MixerDevice> device_;
    std::unique_ptr<QAudioSink> sink_;
    QTimer clock_;
    QElapsedTimer elapsed_;
    std::uint64_t silentFrames_ = 0;
    std::vector<std::int16_t> scratch_;
};

}  // namespace player::sound
