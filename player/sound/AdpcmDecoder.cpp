/*
 * Decodes the movie format's ADPCM into interleaved 16-bit samples. Bits reads the data most
 * significant bit first. decode reads the code size once. Then, for each packet, it takes each
 * channel's literal sample and step index and passes every later code to step, which updates that
 * channel's sample and index from the tables. Output ends at maxFrames, or when the bits left
 * cannot hold the next frame.
 */
#include "player/sound/AdpcmDecoder.h"

#include <algorithm>
#include <array>

namespace player::sound {

namespace {

constexpr std::array<int, 89> kStepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Index moves per magnitude, for 2, 3, 4 and 5 bits per code: small
// magnitudes shrink the step, large ones grow it.
constexpr int kIndexMoves2[] = {-1, 2};
constexpr int kIndexMoves3[] = {-1, -1, 2, 4};
constexpr int kIndexMoves4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndexMoves5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
constexpr const int* kIndexMoves[] = {kIndexMoves2, kIndexMoves3, kIndexMoves4, kIndexMoves5};

// Most-significant-bit-first reader bounded by its span.
class Bits {
public:
    explicit Bits(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t left() const { return data_.size() * 8 - pos_; }
    // Callers check left() before each read. Bits come out most significant first, so reading the
    // three bits 1, 0, 1 gives 5.
    unsigned read(unsigned count)
    {
        unsigned value = 0;
        for (unsigned i = 0; i < count; ++i, ++pos_)
            value = (value << 1) | ((data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u);
        return value;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

struct ChannelState {
    int sample = 0;
    int index = 0;
};

// Worked example with 4-bit codes at index 0 (step 7) and code 0101. diff starts at 7>>3 = 0. The
// 4 bit adds 7, the 2 bit adds nothing (part 3), and the 1 bit adds 1, so diff = 8. The sign bit
// is clear, so the sample rises by 8, and moves[5] = 4 raises the index to 4.
void step(ChannelState& state, unsigned code, unsigned bits, const int* moves)
{
    const int size = kStepSizes[static_cast<std::size_t>(state.index)];
    const unsigned signBit = 1u << (bits - 1);
    int diff = size >> (bits - 1);
    int part = size;
    for (unsigned mask = signBit >> 1; mask != 0; mask >>= 1, part >>= 1)
        if (code & mask)
            diff += part;
    state.sample = std::clamp((code & signBit) ? state.sample - diff : state.sample + diff, -32768, 32767);
    // The index stays within 0..88, the 89 entries of kStepSizes.
    state.index = std::clamp(state.index + moves[code & (signBit - 1)], 0, 88);
}

}  // namespace

bool AdpcmDecoder::decode(std::span<const std::uint8_t> data, int channels, PcmBuffer& out,
                          std::size_t maxFrames)
{
    Bits in(data);
    if (in.left() < 2 || channels < 1 || channels > 2)
        return false;
    // The 2-bit field gives 2 to 5 bits per code and also picks the move table.
    const unsigned bits = in.read(2) + 2;
    const int* moves = kIndexMoves[bits - 2];
    const auto chans = static_cast<std::size_t>(channels);
    std::array<ChannelState, 2> state{};
    std::size_t produced = 0;

    // Each packet opens with 22 bits per channel (a 16-bit sample and a 6-bit index). With fewer
    // than that left, only padding remains.
    while (produced < maxFrames && in.left() >= 22 * chans) {
        for (std::size_t c = 0; c < chans; ++c) {
            // The int16_t cast sign-extends the 16 raw bits, so 0xFFFF becomes -1. The 6-bit index
            // is at most 63, which is inside the table.
            state[c].sample = static_cast<std::int16_t>(in.read(16));
            state[c].index = static_cast<int>(in.read(6));
            out.samples.push_back(static_cast<std::int16_t>(state[c].sample));
        }
        ++produced;
        // Counting starts at 1 because the header sample was frame 0 of the packet. Within each
        // frame, the channels' codes alternate.
        for (std::size_t i = 1; i < kFramesPerPacket && produced < maxFrames; ++i) {
            if (in.left() < bits * chans)
                return true;
            for (std::size_t c = 0; c < chans; ++c) {
                step(state[c], in.read(bits), bits, moves);
                out.samples.push_back(static_cast<std::int16_t>(state[c].sample));
            }
            ++produced;
        }
    }
    return true;
}

}  // namespace player::sound
