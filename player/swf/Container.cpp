/*
 * Takes the 8-byte header off a movie file and uses the signature's first letter to choose how the
 * rest becomes Container::body: a plain copy, zlib inflation, or LZMA decoding. Output stops at
 * declaredLength minus the header. Both decoders loop in the same way: fill the room Sink offers,
 * commit the unused tail, and stop on stream end, on a decoder error, or when input runs out while
 * room is left. A short or broken stream is recorded in truncated/truncation instead of thrown.
 * Only a too-short file, an unknown signature, a declared length over the limit, or a failed
 * decoder initialisation throws.
 */
#include "player/swf/Container.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>

#include "player/swf/ByteCursor.h"
#include "player/swf/SwfError.h"

namespace player::swf {

namespace {

// Three signature bytes, one version byte and a 4-byte declared length.
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kChunk = 64 * 1024;

// Grows the output a chunk at a time so memory follows what the stream
// really produces, not what the header claims.
class Sink {
public:
    explicit Sink(std::size_t wanted) : wanted_(wanted) {}
    bool full() const { return out.size() >= wanted_; }
    // Room for the next write, never past the wanted size.
    std::span<std::uint8_t> room()
    {
        std::size_t used = out.size();
        // Only called while !full(), so wanted_ - used cannot underflow; e.g. wanted 100000 with
        // 65536 already used grows by 34464, not by a whole chunk.
        std::size_t grow = std::min(kChunk, wanted_ - used);
        out.resize(used + grow);
        return {out.data() + used, grow};
    }
    // unused is the decoder's avail_out after the call, so this trims the part of the last chunk
    // the decoder did not write.
    void commit(std::size_t unused) { out.resize(out.size() - unused); }

    std::vector<std::uint8_t> out;

private:
    std::size_t wanted_;
};

void inflateZlib(std::span<const std::uint8_t> input, Container& result, std::size_t wanted)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw SwfError("zlib initialisation failed", kHeaderSize);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    Sink sink(wanted);
    int status = Z_OK;
    // A stream that produces more than wanted is cut off here; only the declared length is ever
    // kept.
    while (!sink.full()) {
        auto room = sink.room();
        stream.next_out = room.data();
        stream.avail_out = static_cast<uInt>(room.size());
        status = inflate(&stream, Z_NO_FLUSH);
        sink.commit(stream.avail_out);
        if (status == Z_STREAM_END)
            break;
        if (status != Z_OK) {
            result.truncated = true;
            result.truncation = stream.msg != nullptr ? stream.msg : "zlib data broken";
            break;
        }
        // All input has been consumed but output room remains, so no further call can produce
        // bytes.
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            result.truncated = true;
            result.truncation = "compressed data ends early";
            break;
        }
    }
    inflateEnd(&stream);
    // A Z_STREAM_END reached before the sink filled also lands here, so a stream that ends short
    // counts as truncated.
    if (!result.truncated && !sink.full()) {
        result.truncated = true;
        result.truncation = "compressed data ends before the declared length";
    }
    result.body = std::move(sink.out);
}

void decodeLzma(std::span<const std::uint8_t> input, Container& result, std::size_t wanted,
                std::uint64_t memoryLimit)
{
    // Layout after the file header: 4-byte compressed length, 5 property
    // bytes, then the raw stream. The decoder wants the classic stand-alone
    // header instead: the properties followed by the 64-bit unpacked size.
    ByteCursor in(input, kHeaderSize);
    // The stored compressed length is skipped; the decoder works from the data itself.
    in.u32();
    auto props = in.bytes(5);
    std::array<std::uint8_t, 13> head{};
    std::copy(props.begin(), props.end(), head.begin());
    std::uint64_t size = wanted;
    // The unpacked size goes in little-endian, low byte first; e.g. wanted 0x1234 gives 34 12 00
    // 00 00 00 00 00.
    for (int i = 0; i < 8; ++i)
        head[5 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));

    lzma_stream stream = LZMA_STREAM_INIT;
    // memoryLimit makes lzma_code return LZMA_MEMLIMIT_ERROR when the stream's dictionary needs
    // more, which is reported below.
    if (lzma_alone_decoder(&stream, memoryLimit) != LZMA_OK)
        throw SwfError("lzma initialisation failed", kHeaderSize);
    Sink sink(wanted);
    auto rest = in.rest();
    bool headerFed = false;
    lzma_ret status = LZMA_OK;
    while (!sink.full()) {
        // The 13 rebuilt header bytes are fed first, then the whole raw stream in one piece; after
        // that, nothing more is given.
        if (stream.avail_in == 0) {
            if (!headerFed) {
                stream.next_in = head.data();
                stream.avail_in = head.size();
                headerFed = true;
            } else if (!rest.empty()) {
                stream.next_in = rest.data();
                stream.avail_in = rest.size();
                rest = {};
            }
        }
        auto room = sink.room();
        stream.next_out = room.data();
        stream.avail_out = room.size();
        bool lastInput = headerFed && rest.empty();
        status = lzma_code(&stream, LZMA_RUN);
        sink.commit(stream.avail_out);
        if (status == LZMA_STREAM_END)
            break;
        if (status != LZMA_OK) {
            result.truncated = true;
            result.truncation = status == LZMA_MEMLIMIT_ERROR ? "lzma dictionary too large"
                                                              : "lzma data broken";
            break;
        }
        // The early-end test only applies once every input piece has been handed over, because a
        // drained header buffer alone still has the stream to follow.
        if (lastInput && stream.avail_in == 0 && stream.avail_out != 0) {
            result.truncated = true;
            result.truncation = "compressed data ends early";
            break;
        }
    }
    lzma_end(&stream);
    if (!result.truncated && !sink.full()) {
        result.truncated = true;
        result.truncation = "compressed data ends before the declared length";
    }
    result.body = std::move(sink.out);
}

}  // namespace

Container openContainer(std::span<const std::uint8_t> file, const ContainerLimits& limits)
{
    ByteCursor in(file);
    // Checked before any read, so the fixed header fields below are always present.
    if (file.size() < kHeaderSize)
        throw SwfError("not a movie file: too short", 0);
    auto signature = in.bytes(3);
    Container result;
    if (signature[1] != 'W' || signature[2] != 'S')
        throw SwfError("not a movie file: unknown signature", 0);
    switch (signature[0]) {
    case 'F': result.compression = Compression::None; break;
    case 'C': result.compression = Compression::Zlib; break;
    case 'Z': result.compression = Compression::Lzma; break;
    default: throw SwfError("not a movie file: unknown signature", 0);
    }
    result.version = in.u8();
    result.declaredLength = in.u32();
    // Refused before anything is allocated for the body.
    if (result.declaredLength > limits.maxUncompressed)
        throw SwfError("movie claims " + std::to_string(result.declaredLength) +
                           " bytes, more than the limit of " +
                           std::to_string(limits.maxUncompressed),
                       4);
    // A declared length of 8 or less leaves an empty body; e.g. declared 1000 wants 992 body
    // bytes.
    std::size_t wanted =
        result.declaredLength > kHeaderSize ? result.declaredLength - kHeaderSize : 0;
    auto payload = in.rest();
    switch (result.compression) {
    case Compression::None: {
        // Uncompressed bytes past the declared length are dropped; fewer bytes than declared marks
        // the container as truncated.
        std::size_t take = std::min(wanted, payload.size());
        result.body.assign(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(take));
        if (take < wanted) {
            result.truncated = true;
            result.truncation = "file ends before its declared length";
        }
        break;
    }
    case Compression::Zlib:
        inflateZlib(payload, result, wanted);
        break;
    case Compression::Lzma:
        decodeLzma(payload, result, wanted, limits.maxLzmaMemory);
        break;
    }
    return result;
}

}  // namespace player::swf
