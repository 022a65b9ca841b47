// DefineBits and DefineBitsJPEG2/3/4 of BitmapDecoder.h, through libjpeg.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "player/bitmap/BitmapDecoder.h"
#include "player/bitmap/Inflate.h"

namespace player::bitmap {

namespace {

// Extends libjpeg's error manager; onError recovers the whole struct from info->err, which works
// because base is the first member.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    // Returns control to the setjmp in decompress(); libjpeg's default error_exit would end the
    // process.
    std::longjmp(manager->jump, 1);
}

// Warnings are dropped rather than printed.
void onMessage(j_common_ptr, int) {}

// Joins tables and image into one stream. Movies often carry stray
// end-of-image/start-of-image pairs (FF D9 FF D8) between the parts; inside
// entropy-coded data FF is never followed by D9, so every such pair can go.
std::vector<std::uint8_t> joinedStream(std::span<const std::uint8_t> tables,
                                       std::span<const std::uint8_t> image)
{
    std::vector<std::uint8_t> all(tables.begin(), tables.end());
    all.insert(all.end(), image.begin(), image.end());
    std::vector<std::uint8_t> out;
    out.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i + 3 < all.size() && all[i] == 0xFF && all[i + 1] == 0xD9 && all[i + 2] == 0xFF &&
            all[i + 3] == 0xD8) {
            // Skips all four bytes: three here plus the loop's increment. For example, tables FF
            // D8 … FF D9 followed by image FF D8 … FF D9 become a single FF D8 … FF D9 stream.
            i += 3;
            continue;
        }
        out.push_back(all[i]);
    }
    // A stream that now lost its leading start marker gets it back.
    if (out.size() >= 2 && !(out[0] == 0xFF && out[1] == 0xD8))
        out.insert(out.begin(), {0xFF, 0xD8});
    return out;
}

// Plain C-style body: nothing with a destructor is created after setjmp, so
// an error's longjmp skips no clean-up.
bool decompress(const std::uint8_t* data, std::size_t size, Bitmap& out, char* error)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.message[0] = '\0';
    // setjmp returns non-zero when onError jumps back, and the message it formatted is handed to
    // the caller.
    if (setjmp(errors.jump)) {
        std::memcpy(error, errors.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Asks for three samples per pixel whatever the source colour space; the row buffer and the
    // packing below assume this.
    info.out_color_space = JCS_RGB;
    // Checked after the header but before jpeg_start_decompress and any pixel allocation, so an
    // oversized claim fails cheaply.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide ||
        info.image_height > kMaxSide ||
        std::int64_t{info.image_width} * info.image_height > kMaxPixels) {
        std::strcpy(error, "JPEG size out of range");
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.pixels.resize(std::size_t{info.output_width} * info.output_height);
    // Row memory from libjpeg's own pool, released by jpeg_destroy even
    // after an error jumps out.
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * 3, 1);
    // The single row buffer is reused for every scanline.
    const JSAMPLE* row = rows[0];
    while (info.output_scanline < info.output_height) {
        // The target row is taken before reading, since jpeg_read_scanlines advances
        // output_scanline.
        std::uint32_t* dst = out.pixels.data() + std::size_t{info.output_scanline} * info.output_width;
        jpeg_read_scanlines(&info, rows, 1);
        // JPEG has no alpha, so each pixel is opaque: R, G and B come from the three samples under
        // alpha FF.
        for (std::size_t x = 0; x < info.output_width; ++x)
            dst[x] = 0xFF000000u | (std::uint32_t{row[3 * x]} << 16) |
                     (std::uint32_t{row[3 * x + 1]} << 8) | row[3 * x + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool startsWith(const std::vector<std::uint8_t>& data, std::initializer_list<std::uint8_t> magic)
{
    return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
}

}  // namespace

Bitmap decodeJpeg(const swf::DefineBitsJpeg& def, std::span<const std::uint8_t> jpegTables)
{
    // PNG and GIF payloads are refused here; BitmapCache sends them to its image decoder when one
    // is set.
    if (startsWith(def.imageData, {0x89, 'P', 'N', 'G'}) || startsWith(def.imageData, {'G', 'I', 'F'}))
        throw BitmapError("PNG and GIF bitmap data is not supported yet");
    std::span<const std::uint8_t> tables;
    // Later versions are decoded from imageData alone.
    if (def.version == 1)
        tables = jpegTables;
    std::vector<std::uint8_t> stream = joinedStream(tables, def.imageData);
    Bitmap out;
    char error[JMSG_LENGTH_MAX] = {};
    if (!decompress(stream.data(), stream.size(), out, error))
        throw BitmapError(std::string("JPEG: ") + error);
    // Versions 3 and up may carry a zlib alpha plane of one byte per pixel; it must inflate to
    // exactly width times height bytes or decoding fails.
    if (def.version >= 3 && !def.alphaData.empty()) {
        auto alpha = inflateExactly(def.alphaData, out.pixels.size());
        for (std::size_t i = 0; i < out.pixels.size(); ++i) {
            std::uint32_t a = alpha[i];
            std::uint32_t p = out.pixels[i];
            // Premultiplies with rounding: colour 200 under alpha 128 gives (25600 + 127) / 255 =
            // 100.
            auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            out.pixels[i] = (a << 24) | (scale((p >> 16) & 0xFF) << 16) |
                            (scale((p >> 8) & 0xFF) << 8) | scale(p & 0xFF);
        }
    }
    return out;
}

}  // namespace player::bitmap
