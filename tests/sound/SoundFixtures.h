/*
 * Builders that return little-endian byte vectors in the layouts the sound parsers read.
 * formatByte packs a format byte, defineSound prepends the 7-byte DefineSound header, and
 * pcm16Bytes serialises samples. encodeAdpcm writes through BitWriter, most significant bit first,
 * and also returns its reference samples, so decoder tests can compare exactly. tone and
 * rmsDifference back the tolerance-based comparisons, and silentMp3Frames gives decodable MP3
 * without an encoder.
 */
#pragma once

// Sound data made in code for the tests: tones, tag bodies, an ADPCM
// encoder and silent MP3 frames.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace soundtest {

inline std::uint8_t formatByte(unsigned codec, unsigned rateCode, bool sixteen, bool stereo)
{
    // The codec goes in the top four bits and the rate code in bits 2–3, followed by the 16-bit
    // and stereo flags. For example, formatByte(2, 3, true, false) = 0x20 | 0x0C | 0x02 = 0x2E.
    return static_cast<std::uint8_t>((codec << 4) | (rateCode << 2) | (sixteen ? 2u : 0u) | (stereo ? 1u : 0u));
}

inline void put16(std::vector<std::uint8_t>& out, unsigned v)
{
    // Low byte first, so put16(out, 1152) appends 0x80 then 0x04. Bits above 16 are dropped.
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Low half first, so all 32 bits come out little-endian.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::vector<std::uint8_t> defineSound(std::uint16_t id, std::uint8_t format, std::uint32_t sampleCount,
                                             std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> body;
    // A 16-bit id, the format byte and a 32-bit sample count, then the data unchanged.
    put16(body, id);
    body.push_back(format);
    put32(body, sampleCount);
    body.insert(body.end(), data.begin(), data.end());
    return body;
}

// A sine, interleaved when stereo (the right channel a quarter period later).
inline std::vector<std::int16_t> tone(double hz, int rate, std::size_t frames, int channels, double amplitude = 12000)
{
    // Samples are frame-major and interleaved, each rounded to the nearest integer. The phase term
    // c·π/2 shifts only the right channel.
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<std::int16_t>(
                std::lround(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate + c * M_PI / 2))));
    return out;
}

inline std::vector<std::uint8_t> pcm16Bytes(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> out;
    for (auto s : samples)
        put16(out, static_cast<std::uint16_t>(s));
    return out;
}

// Packs values bit by bit, most significant bit first, into bytes filled from their top bit.
// Unused trailing bits of the last byte stay 0, so put(2, 2) on an empty writer gives the single
// byte 0x80.
class BitWriter {
public:
    void put(unsigned value, unsigned bits)
    {
        for (unsigned i = bits; i-- > 0;) {
            // A new zero byte is appended whenever the number of bits written reaches a multiple
            // of 8.
            if (used_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1u)
                bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (used_ % 8));
            ++used_;
        }
    }
    std::vector<std::uint8_t> bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t used_ = 0;
};

// ADPCM as the format defines it. `decoded` receives what a correct decoder
// must reproduce exactly.
inline std::vector<std::uint8_t> encodeAdpcm(const std::vector<std::int16_t>& in, int channels, unsigned bits,
                                             std::vector<std::int16_t>& decoded)
{
    // 89 step sizes. The index is clamped to 0..88 below, so every lookup stays in range.
    static const int steps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
        31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
        130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
        544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
        2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
        9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    // One row per code size from 2 to 5 bits, indexed by the code's magnitude bits without the
    // sign.
    static const std::vector<std::vector<int>> moves = {
        {-1, 2}, {-1, -1, 2, 4}, {-1, -1, -1, -1, 2, 4, 6, 8},
        {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}};
    BitWriter w;
    // The stream begins with a 2-bit field holding bits − 2.
    w.put(bits - 2, 2);
    const std::size_t frames = in.size() / static_cast<std::size_t>(channels);
    std::array<int, 2> pred{};
    std::array<int, 2> index{};
    const unsigned magBits = bits - 1;
    decoded.clear();
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            int x = in[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            // At frame 0 and every 4096 frames, each channel writes a 16-bit raw sample and its
            // 6-bit current index instead of a code. The index carries over from the previous
            // packet, and the sample itself becomes the predictor.
            if (f % 4096 == 0) {
                pred[c] = x;
                w.put(static_cast<std::uint16_t>(x), 16);
                w.put(static_cast<unsigned>(index[c]), 6);
            } else {
                int step = steps[index[c]];
                int d = x - pred[c];
                // The top bit of the code is the sign, and the magnitude bits are set greedily
                // against step, step/2, step/4 and so on. With 4 bits, step 7 and difference 10: 7
                // fits (bit 2), 3 fits (bit 1) and 1 does not, so the code is 6.
                unsigned code = d < 0 ? 1u << magBits : 0u;
                d = std::abs(d);
                int probe = step;
                for (unsigned k = magBits; k-- > 0; probe >>= 1)
                    if (d >= probe) {
                        code |= 1u << k;
                        d -= probe;
                    }
                // Rebuilds the difference from step >> magBits plus each probe whose bit is set:
                // for the example, 0 + 7 + 3 = 10. This rebuilt value, not the input, updates
                // pred.
                int diff = step >> magBits;
                probe = step;
                for (unsigned k = magBits; k-- > 0; probe >>= 1)
                    if (code & (1u << k))
                        diff += probe;
                pred[c] = std::clamp(code & (1u << magBits) ? pred[c] - diff : pred[c] + diff, -32768, 32767);
                // The index moves by the table entry for the magnitude (code 6 at 4 bits adds 6)
                // and is clamped to the table.
                index[c] = std::clamp(index[c] + moves[bits - 2][code & ((1u << magBits) - 1)], 0, 88);
                w.put(code, bits);
            }
            // Header samples are recorded as given, and coded samples as the reconstructed,
            // clamped predictor.
            decoded.push_back(static_cast<std::int16_t>(pred[c]));
        }
    }
    return w.bytes();
}

// MPEG-1 layer III frames, 128 kbit/s, 44.1 kHz, mono, with empty side
// information: each decodes to 1152 frames of silence.
inline std::vector<std::uint8_t> silentMp3Frames(int count)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i) {
        // Each frame is a four-byte header followed by zeros.
        std::vector<std::uint8_t> frame(417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        frame[3] = 0xC0;
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// Root-mean-square difference of two sample runs over their common length.
inline double rmsDifference(std::span<const std::int16_t> a, std::span<const std::int16_t> b)
{
    std::size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    // An empty comparison returns 1e9, so an upper-bound check fails instead of passing on
    // nothing.
    return n ? std::sqrt(sum / double(n)) : 1e9;
}

}  // namespace soundtest
