/*
 * Builds the logo chime as 16-bit PCM samples and plays it on the default audio output.
 * PlayResourceSound rebuilds the samples on each call and keeps the sink and its buffer in
 * function statics, so playback goes on after the call returns and a new call replaces the one
 * before.
 */
#include "platform/ui/Sound.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <cmath>
#include <memory>

namespace win {

std::vector<std::int16_t> LogoChimeSamples() {
  // Two bell-like notes a fifth apart, each with a quick attack and an
  // exponential decay; 0.6 s in all.
  constexpr double kPi = 3.14159265358979323846;
  const struct {
    double start, freq;
  } notes[] = {{0.0, 1046.5}, {0.15, 1568.0}};
  // 0.6 s at 22050 Hz gives 13230 samples.
  const int total = static_cast<int>(0.6 * kChimeRate);
  std::vector<std::int16_t> out(static_cast<std::size_t>(total));
  for (int i = 0; i < total; ++i) {
    const double t = static_cast<double>(i) / kChimeRate;
    double v = 0;
    for (const auto& n : notes) {
      const double u = t - n.start;
      if (u < 0) continue;
      // The attack ramps linearly over 5 ms (about 110 samples); exp(-7u) then leaves about 35%
      // after 0.15 s.
      const double env = std::min(1.0, u / 0.005) * std::exp(-u * 7.0);
      v += env * (std::sin(2 * kPi * n.freq * u) + 0.3 * std::sin(4 * kPi * n.freq * u));
    }
    // Each note peaks at 1.3 (1 plus the 0.3 harmonic), so two peaks together reach at most 0.6 of
    // full scale and stay inside int16.
    out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(v * 0.3 * 32767 / 1.3));
  }
  return out;
}

bool PlayResourceSound(const std::string& name) {
  if (name != "VorluLogoWave") return false;
  static std::unique_ptr<QAudioSink> sink;
  static std::unique_ptr<QBuffer> buffer;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return false;
  QAudioFormat format;
  format.setSampleRate(kChimeRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return false;

  const std::vector<std::int16_t> samples = LogoChimeSamples();
  // The old sink reads from the old buffer, so it is stopped before that buffer is replaced.
  if (sink) sink->stop();
  buffer = std::make_unique<QBuffer>();
  buffer->setData(reinterpret_cast<const char*>(samples.data()),
                  static_cast<int>(samples.size() * sizeof(std::int16_t)));
  buffer->open(QIODevice::ReadOnly);
  sink = std::make_unique<QAudioSink>(device, format);
  sink->start(buffer.get());
  return sink->error() == QAudio::NoError;
}

}  // namespace win
