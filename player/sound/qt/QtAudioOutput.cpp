/*
 * Feeds the engine's mix to a Qt audio sink or, if there is none, to a timer that pulls the mix at
 * real-time pace and throws it away. start() always calls stop() first, then tries the default
 * output with the mix's rate, its channel count and 16-bit samples. If the device refuses at once
 * or fails later, the sink is dropped and the silent clock takes over. The MixerDevice belongs to
 * this object: each start() opens it and stop() closes it.
 */
#include "player/sound/qt/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include "player/sound/qt/MixerDevice.h"

namespace player::sound {

QtAudioOutput::QtAudioOutput(SoundEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine), device_(std::make_unique<MixerDevice>(engine))
{
    clock_.setInterval(20);
    // The 20 ms tick only triggers a catch-up. pullSilently() counts frames from elapsed time, so
    // a late tick loses nothing.
    connect(&clock_, &QTimer::timeout, this, [this] { pullSilently(); });
}

QtAudioOutput::~QtAudioOutput() { stop(); }

void QtAudioOutput::start()
{
    stop();
    device_->open(QIODevice::ReadOnly);
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(Mixer::kRate);
    format.setChannelCount(Mixer::kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format)) {
        startSilentClock();
        return;
    }
    sink_ = std::make_unique<QAudioSink>(device, format);
    // A tenth of a second between the mix and the speaker.
    sink_->setBufferSize(Mixer::kRate / 10 * Mixer::kChannels * 2);
    connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError)
            QTimer::singleShot(0, this, [this] {
                sink_.reset();
                startSilentClock();
            });
    });
    sink_->start(device_.get());
    // Covers a sink that refuses to start at once, before any state change arrives.
    if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
        sink_.reset();
        startSilentClock();
    }
}

void QtAudioOutput::stop()
{
    clock_.stop();
    if (sink_) {
        // Disconnecting first keeps this deliberate stop from looking like a device failure, which
        // would start the silent clock.
        sink_->disconnect(this);
        sink_->stop();
        sink_.reset();
    }
    if (device_->isOpen())
        device_->close();
}

void QtAudioOutput::startSilentClock()
{
    silentFrames_ = 0;
    elapsed_.start();
    clock_.start();
}

void QtAudioOutput::pullSilently()
{
    // Frames due since the clock started: after 50 ms at 44100 frames a second, due is 2205. Only
    // the frames beyond those already mixed are pulled.
    auto due = static_cast<std::uint64_t>(elapsed_.elapsed()) * Mixer::kRate / 1000u;
    if (due <= silentFrames_)
        return;
    auto frames = static_cast<std::size_t>(due - silentFrames_);
    scratch_.resize(frames * Mixer::kChannels);
    engine_.mix(scratch_.data(), frames);
    silentFrames_ = due;
}

}  // namespace player::sound
