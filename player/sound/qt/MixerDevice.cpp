#include "player/sound/qt/MixerDevice.h"

#include <cstring>
#include <vector>

namespace player::sound {

namespace {
constexpr qint64 kFrameBytes = 4;
}

MixerDevice::MixerDevice(SoundEngine& engine, QObject* parent) : QIODevice(parent), engine_(engine) {}

qint64 MixerDevice::bytesAvailable() const
{
    // The mix never runs dry: silence is a valid answer.
    return 44100 * kFrameBytes + QIODevice::bytesAvailable();
}

qint64 MixerDevice::readData(char* data, qint64 maxSize)
{
    const qint64 frames = maxSize / kFrameBytes;
    if (frames <= 0)
        return 0;
    // The sink's buffer need not be aligned for 16-bit access.
    std::vector<std::int16_t> mixed(static_cast<std::size_t>(frames) * 2);
    engine_.mix(mixed.data(), static_cast<std::size_t>(frames));
    std::memcpy(data, mixed.data(), static_cast<std::size_t>(frames * kFrameBytes));
    return frames * kFrameBytes;
}

qint64 MixerDevice::writeData(const char*, qint64) { return -1; }

}  // namespace player::sound
