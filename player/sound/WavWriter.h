#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace player::sound {

// Writes 16-bit PCM into a RIFF WAVE file as it comes; the sizes in the
// header are filled in by finish(). Errors are reported, never thrown.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, int rate = 44100, int channels = 2);
    bool write(std::span<const std::int16_t> samples);
    // Completes the header and closes the file. True when everything was written.
    bool finish();

    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);

    std::FILE* file_ = nullptr;
    std::uint64_t dataBytes_ = 0;
    std::string error_;
    std::string path_;
    int rate_ = 44100;
    int channels_ = 2;
};

}  // namespace player::sound
