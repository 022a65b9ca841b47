/*
 * Serialises a complete movie. writeMovie builds the uncompressed body: the stage rectangle, an
 * 8.8 frame rate, the frame count, the tag bytes and a closing End tag. It then writes a
 * three-letter signature picked by the compression setting, the version byte and a 32-bit length.
 * The body follows raw, zlib-compressed or LZMA-compressed. The two anonymous helpers do the
 * compression and throw std::runtime_error on failure; for LZMA, writeMovie must also add the
 * compressed length, which lzmaAll leaves out.
 */
#include "player/swf/MovieWriter.h"

#include <lzma.h>
#include <zlib.h>

#include <cmath>
#include <stdexcept>

#include "player/swf/ByteWriter.h"
#include "player/swf/RecordWriter.h"

namespace player::swf {

namespace {

std::vector<std::uint8_t> deflateAll(const std::vector<std::uint8_t>& data)
{
    // compressBound gives the worst-case output size, so one compress2 call at level 9 is enough.
    // size is then updated in place to the number of bytes actually produced.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

// Returns the 5 property bytes followed by the raw stream (no end marker:
// the reader knows the size from the file header).
std::vector<std::uint8_t> lzmaAll(const std::vector<std::uint8_t>& data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        throw std::runtime_error("lzma encoder failed");
    // The output buffer is sized once: the input, plus half of it, plus 1024 bytes of slack. If
    // the encoded stream does not fit, lzma_code stops short of LZMA_STREAM_END and the function
    // throws instead of growing the buffer.
    std::vector<std::uint8_t> out(data.size() + data.size() / 2 + 1024);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret status = lzma_code(&stream, LZMA_FINISH);
    std::size_t produced = out.size() - stream.avail_out;
    lzma_end(&stream);
    if (status != LZMA_STREAM_END)
        throw std::runtime_error("lzma compression failed");
    out.resize(produced);
    // Drop the 8-byte size field (unknown size) that follows the properties.
    out.erase(out.begin() + 5, out.begin() + 13);
    return out;
}

}  // namespace

std::vector<std::uint8_t> writeMovie(const MovieWriterHeader& header, const TagWriter& tags)
{
    ByteWriter body;
    write::rect(body, header.stage);
    // The frame rate is 8.8 fixed point: 24.0 becomes 6144, and 29.97 becomes lround(7672.32) =
    // 7672.
    body.u16(static_cast<std::uint16_t>(std::lround(header.frameRate * 256.0)));
    // A zero frameCount falls back to the number of frames the TagWriter counted.
    body.u16(header.frameCount != 0 ? header.frameCount : tags.frames());
    body.bytes(tags.bytes());
    body.u16(0);  // End

    ByteWriter file;
    const char* signature = header.compression == Compression::Zlib   ? "CWS"
                            : header.compression == Compression::Lzma ? "ZWS"
                                                                      : "FWS";
    file.bytes({reinterpret_cast<const std::uint8_t*>(signature), 3});
    file.u8(header.version);
    // The length field counts the uncompressed body plus the 8 header bytes (signature, version
    // and this field), whatever compression follows.
    file.u32(static_cast<std::uint32_t>(body.size() + 8));
    switch (header.compression) {
    case Compression::None:
        file.bytes(body.data());
        break;
    case Compression::Zlib:
        file.bytes(deflateAll(body.data()));
        break;
    case Compression::Lzma: {
        auto packed = lzmaAll(body.data());
        // LZMA bodies carry an extra 32-bit field: the compressed size without the 5 property
        // bytes that lzmaAll puts in front.
        file.u32(static_cast<std::uint32_t>(packed.size() - 5));
        file.bytes(packed);
        break;
    }
    }
    return file.take();
}

}  // namespace player::swf
