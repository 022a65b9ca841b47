/*
 * Decodes embedded video payloads with libavcodec and turns each picture into a bitmap. open()
 * maps the stream's codec byte to a library codec, then allocates and opens the context, frame and
 * packet; a failure at any step yields no decoder, and the destructor frees whatever was
 * allocated. decode() takes one whole frame payload per call: it sends it, receives the picture at
 * once and converts it by pixel format into the output bitmap.
 */
#include "player/video/AvcodecDecoder.h"

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "player/swf/CharacterTypes.h"
#include "player/video/FrameKind.h"
#include "player/video/YuvConverter.h"

namespace player::video {

namespace {

// Codec bytes outside the five listed values fall through to AV_CODEC_ID_NONE, for which no
// decoder is found, so start() fails.
AVCodecID libraryCodec(std::uint8_t codec)
{
    switch (static_cast<swf::VideoCodec>(codec)) {
    case swf::VideoCodec::SorensonH263:
        return AV_CODEC_ID_FLV1;
    case swf::VideoCodec::ScreenVideo:
        return AV_CODEC_ID_FLASHSV;
    case swf::VideoCodec::Vp6:
        return AV_CODEC_ID_VP6F;
    case swf::VideoCodec::Vp6Alpha:
        return AV_CODEC_ID_VP6A;
    case swf::VideoCodec::ScreenVideo2:
        return AV_CODEC_ID_FLASHSV2;
    }
    return AV_CODEC_ID_NONE;
}

// Broken frames are reported through decode()'s result; the library's own
// messages would only fill the terminal.
void quietLibrary()
{
    // call_once sets the process-wide log level a single time even when decoders open on several
    // threads.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Packed blue-green-red rows, as screen video decodes.
void convertBgr(const AVFrame& frame, bitmap::Bitmap& out)
{
    out.width = frame.width;
    out.height = frame.height;
    // The bitmap holds width*height pixels packed as 0xAARRGGBB, always fully opaque.
    out.pixels.assign(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height), 0);
    for (int row = 0; row < frame.height; ++row) {
        // Source rows start linesize bytes apart, which can exceed width*3, so each row's start is
        // computed instead of continuing from the previous row.
        const std::uint8_t* src = frame.data[0] + static_cast<std::ptrdiff_t>(row) * frame.linesize[0];
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(row) * frame.width;
        // Source bytes come blue, green, red: bytes 0x10, 0x20, 0x30 become 0xFF302010.
        for (int col = 0; col < frame.width; ++col, src += 3)
            dst[col] = 0xFF000000u | static_cast<std::uint32_t>(src[2]) << 16 |
                       static_cast<std::uint32_t>(src[1]) << 8 | src[0];
    }
}

}  // namespace

std::unique_ptr<AvcodecDecoder> AvcodecDecoder::open(std::uint8_t codec)
{
    quietLibrary();
    // If start() fails, destroying the unique_ptr runs stop() on whatever start() managed to
    // allocate.
    std::unique_ptr<AvcodecDecoder> decoder(new AvcodecDecoder(codec));
    if (!decoder->start())
        return nullptr;
    return decoder;
}

AvcodecDecoder::~AvcodecDecoder() { stop(); }

bool AvcodecDecoder::start()
{
    const AVCodec* codec = avcodec_find_decoder(libraryCodec(codec_));
    if (codec == nullptr)
        return false;
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    // A failed allocation leaves its pointer null; the library's free calls in stop() accept null,
    // so a partial setup is still released.
    if (context_ == nullptr || frame_ == nullptr || packet_ == nullptr)
        return false;
    // Pictures larger than a bitmap may be are refused before the library
    // takes memory for them; one thread keeps decoding beside the drawing.
    context_->max_pixels = static_cast<std::int64_t>(bitmap::kMaxPixels);
    context_->thread_count = 1;
    // Only a successful open counts; otherwise open() discards the decoder.
    return avcodec_open2(context_, codec, nullptr) == 0;
}

void AvcodecDecoder::stop()
{
    // Each free call also sets its pointer to null, so stop() can run more than once.
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

void AvcodecDecoder::reset()
{
    // Flushing drops the reference pictures and buffered state, so the next payload decodes as if
    // the stream started there.
    if (context_ != nullptr)
        avcodec_flush_buffers(context_);
}

bool AvcodecDecoder::isKeyframe(std::span<const std::uint8_t> payload) const
{
    // Decided from the payload bytes alone, so it needs no open library context.
    return video::isKeyframe(codec_, payload);
}

std::optional<std::string> AvcodecDecoder::decode(std::span<const std::uint8_t> payload,
                                                  bitmap::Bitmap& out)
{
    if (context_ == nullptr)
        return "no decoder";
    // The limit keeps the payload size plus padding within an int, the packet's size type.
    if (payload.empty() || payload.size() > static_cast<std::size_t>(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE)
        return "bad frame size";
    // The library may read past a packet's end, so the copy is followed by zeroed padding; padded_
    // keeps its capacity between calls.
    padded_.assign(payload.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(padded_.data(), payload.data(), payload.size());
    // Unref clears anything left in the packet before it is pointed at padded_, which the packet
    // does not own.
    av_packet_unref(packet_);
    packet_->data = padded_.data();
    packet_->size = static_cast<int>(payload.size());
    int sent = avcodec_send_packet(context_, packet_);
    // Clearing the borrowed pointer keeps the packet from referring to padded_ after this call.
    packet_->data = nullptr;
    packet_->size = 0;
    if (sent < 0)
        return "undecodable frame: " + errorText(sent);
    // These codecs have no frame delay: each packet gives its picture now.
    int received = avcodec_receive_frame(context_, frame_);
    if (received < 0)
        return "undecodable frame: " + errorText(received);
    // convert() reads frame_'s planes, so the frame is released only afterwards; unref readies it
    // for the next receive.
    auto problem = convert(out);
    av_frame_unref(frame_);
    return problem;
}

std::optional<std::string> AvcodecDecoder::convert(bitmap::Bitmap& out) const
{
    const AVFrame& f = *frame_;
    // Dimensions are checked before anything is written to out; the product is taken in 64 bits so
    // a large width times height cannot overflow before the comparison.
    if (f.width <= 0 || f.height <= 0 || f.width > bitmap::kMaxSide || f.height > bitmap::kMaxSide ||
        static_cast<std::int64_t>(f.width) * f.height > bitmap::kMaxPixels)
        return "picture size out of range";
    switch (f.format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    // The three 4:2:0 planar formats share one path; only YUVA420P adds its fourth plane as alpha.
    case AV_PIX_FMT_YUVA420P: {
        YuvPicture picture;
        picture.width = f.width;
        picture.height = f.height;
        picture.y = f.data[0];
        picture.u = f.data[1];
        picture.v = f.data[2];
        picture.yStride = f.linesize[0];
        picture.uStride = f.linesize[1];
        picture.vStride = f.linesize[2];
        if (f.format == AV_PIX_FMT_YUVA420P) {
            picture.a = f.data[3];
            picture.aStride = f.linesize[3];
        }
        YuvConverter::convert(picture, out);
        return std::nullopt;
    }
    case AV_PIX_FMT_BGR24:
        convertBgr(f, out);
        return std::nullopt;
    // Any other format returns an error string and leaves out unchanged.
    default:
        return "unsupported picture format";
    }
}

std::unique_ptr<VideoDecoder> makeVideoDecoder(std::uint8_t codec, std::uint8_t deblocking)
{
    // Only the filters inside the codecs run (VP6's loop filter); the
    // stream's post-decoding deblocking levels are not applied yet, which
    // leaves edges of coarsely quantised H.263 blocks a few levels sharper
    // than recorded pictures show them.
    (void)deblocking;
    // Returns null when the codec byte is unknown or the library cannot open it; the
    // AvcodecDecoder pointer converts to the VideoDecoder interface.
    return AvcodecDecoder::open(codec);
}

}  // namespace player::video
