/*
 * Streams 16-bit little-endian PCM to a WAVE file behind a 44-byte header. open writes the header
 * with a data size of 0, write converts samples and counts their bytes, and finish seeks back to
 * rewrite the header with the real sizes before closing. The destructor calls finish if the file
 * is still open and drops its result.
 */
#include "player/sound/WavWriter.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace player::sound {

namespace {

// A RIFF file's sizes are 32-bit: stop before they would overflow.
constexpr std::uint64_t kMaxData = 0xFFFFFFFFull - 36;

// Little-endian: 0x1234 is stored as 0x34 then 0x12.
void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

std::array<std::uint8_t, 44> header(int rate, int channels, std::uint32_t dataBytes)
{
    std::array<std::uint8_t, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1);  // integer PCM
    put16(h.data() + 22, static_cast<std::uint32_t>(channels));
    put32(h.data() + 24, static_cast<std::uint32_t>(rate));
    // Bytes per second and per frame: stereo at 44100 Hz gives 176400 and 4.
    put32(h.data() + 28, static_cast<std::uint32_t>(rate * channels * 2));
    put16(h.data() + 32, static_cast<std::uint32_t>(channels * 2));
    put16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, dataBytes);
    return h;
}

}  // namespace

WavWriter::~WavWriter()
{
    if (file_)
        finish();
}

bool WavWriter::fail(const std::string& what)
{
    // Keeps only the first error, with the system's text for errno.
    if (error_.empty())
        error_ = what + " " + path_ + ": " + std::strerror(errno);
    return false;
}

bool WavWriter::open(const std::string& path, int rate, int channels)
{
    path_ = path;
    error_.clear();
    dataBytes_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        return fail("cannot create");
    rate_ = rate;
    channels_ = channels;
    auto h = header(rate, channels, 0);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size())
        return fail("cannot write");
    return true;
}

bool WavWriter::write(std::span<const std::int16_t> samples)
{
    if (!file_)
        return false;
    // Checked before writing, so the file holds only what fits the 32-bit sizes; the file stays
    // open and finish still completes the header.
    if (dataBytes_ + samples.size() * 2 > kMaxData) {
        error_ = "too much sound for one WAVE file: " + path_;
        return false;
    }
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        return fail("cannot write");
    dataBytes_ += bytes.size();
    return true;
}

bool WavWriter::finish()
{
    if (!file_)
        return false;
    // An earlier error makes finish report false even when the header and close succeed.
    bool ok = error_.empty();
    auto h = header(rate_, channels_, static_cast<std::uint32_t>(dataBytes_));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size())
        ok = fail("cannot write");
    if (std::fclose(file_) != 0)
        ok = fail("cannot close");
    file_ = nullptr;
    return ok;
}

}  // namespace player::sound
