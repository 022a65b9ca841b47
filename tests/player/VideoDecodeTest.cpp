// Embedded video: colour conversion, frame kinds, and decoding a stream
// forwards and backwards.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <cstdlib>
#include <vector>

#include "player/swf/CharacterTypes.h"
#include "player/video/FrameKind.h"
#include "player/video/VideoDecoder.h"
#include "player/video/VideoPlayback.h"
#include "player/video/YuvConverter.h"

using namespace player;

namespace {

struct Yuv {
    std::uint8_t y, u, v;
};

// A width x height picture whose 2x2 blocks take their chroma from
// `chroma` in turn and whose luma is `luma` everywhere.
struct Planes {
    int width, height;
    std::vector<std::uint8_t> y, u, v, a;
    video::YuvPicture picture() const
    {
        video::YuvPicture p;
        p.width = width;
        p.height = height;
        p.y = y.data();
        p.u = u.data();
        p.v = v.data();
        p.a = a.empty() ? nullptr : a.data();
        p.yStride = width;
        p.uStride = p.vStride = (width + 1) / 2;
        p.aStride = width;
        return p;
    }
};

Planes flat(int width, int height, Yuv colour)
{
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    return {width, height, std::vector<std::uint8_t>(width * height, colour.y),
            std::vector<std::uint8_t>(cw * ch, colour.u), std::vector<std::uint8_t>(cw * ch, colour.v), {}};
}

int channel(std::uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

// Values as the recorded pictures show them for studio-range BT.601.
TEST(VideoColour, ConvertsStudioRange)
{
    struct Case {
        Yuv in;
        std::uint32_t out;
    };
    const Case cases[] = {
        {{16, 128, 128}, 0xFF000000},  {{235, 128, 128}, 0xFFFFFFFF}, {{78, 128, 128}, 0xFF484848},
        {{0, 128, 128}, 0xFF000000},   {{255, 128, 128}, 0xFFFFFFFF}, {{81, 90, 240}, 0xFFFF0000},
        {{145, 54, 34}, 0xFF00FF00},   {{41, 240, 110}, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        bitmap::Bitmap out;
        video::YuvConverter::convert(flat(1, 1, c.in).picture(), out);
        ASSERT_EQ(out.pixels.size(), 1u);
        for (int shift : {24, 16, 8, 0})
            EXPECT_NEAR(channel(out.pixels[0], shift), channel(c.out, shift), 1)
                << int(c.in.y) << "," << int(c.in.u) << "," << int(c.in.v) << " shift " << shift;
    }
}

// Each chroma sample covers its 2x2 block exactly, also in the odd last
// column; colour with alpha is premultiplied already and only cut to the
// alpha.
TEST(VideoColour, ChromaBlocksAndAlpha)
{
    Planes p = flat(3, 2, {235, 128, 128});
    p.v = {240, 128};  // red on the left block, grey on the right one
    p.a = {255, 255, 128, 0, 255, 200};
    p.y[5] = 78;  // grey 72
    bitmap::Bitmap out;
    video::YuvConverter::convert(p.picture(), out);
    ASSERT_EQ(out.width, 3);
    ASSERT_EQ(out.height, 2);
    // White luma: the red-tinted block keeps R and B at full and takes G
    // down; the grey one stays white, cut to its alpha.
    const std::uint32_t expected[] = {0xFFFFA4FFu, 0xFFFFA4FFu, 0x80808080u,
                                      0x00000000u, 0xFFFFA4FFu, 0xC8484848u};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out.pixels[i], expected[i]) << i;
}

TEST(VideoFrameKind, ReadsCodecHeaders)
{
    struct Case {
        swf::VideoCodec codec;
        std::vector<std::uint8_t> payload;
        bool key;
    };
    const Case cases[] = {
        // Start code, version 0, reference 0, size code 2 (352x288), then
        // the type: 0 intra, 1 inter.
        {swf::VideoCodec::SorensonH263, {0x00, 0x00, 0x84, 0x01, 0x00, 0x00}, true},
        {swf::VideoCodec::SorensonH263, {0x00, 0x00, 0x84, 0x01, 0x20, 0x00}, false},
        // A custom 8-bit size (code 0, 32x32) pushes the type 16 bits further.
        {swf::VideoCodec::SorensonH263, {0x00, 0x00, 0x84, 0x00, 0x10, 0x10, 0x00}, true},
        {swf::VideoCodec::SorensonH263, {0x00, 0x00, 0x84, 0x00, 0x10, 0x10, 0x20}, false},
        {swf::VideoCodec::SorensonH263, {0x12, 0x34, 0x56, 0x00}, false},
        {swf::VideoCodec::SorensonH263, {0x00, 0x00}, false},
        {swf::VideoCodec::Vp6, {0x00, 0x46}, true},
        {swf::VideoCodec::Vp6, {0x80, 0x46}, false},
        {swf::VideoCodec::Vp6, {}, false},
        {swf::VideoCodec::Vp6Alpha, {0x00, 0x00, 0x10, 0x00}, true},
        {swf::VideoCodec::Vp6Alpha, {0x00, 0x00, 0x10, 0x80}, false},
        {swf::VideoCodec::Vp6Alpha, {0x00, 0x00, 0x10}, false},
        {swf::VideoCodec::ScreenVideo, {0x00, 0x00}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(video::isKeyframe(static_cast<std::uint8_t>(c.codec), c.payload), c.key)
            << int(c.codec) << " size " << c.payload.size();
}

// Frames of one flat colour each, encoded with the library's H.263 encoder:
// the first intra, the rest predicted from it.
std::vector<swf::VideoFrame> encodeFlat(const std::vector<Yuv>& colours, int width, int height)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLV1);
    if (codec == nullptr)
        return {};
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = {1, 25};
    ctx->gop_size = 100;
    ctx->max_b_frames = 0;
    ctx->qmin = ctx->qmax = 2;
    // Whole-picture colour changes would otherwise count as scene cuts.
    av_opt_set_int(ctx, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
    std::vector<swf::VideoFrame> frames;
    if (avcodec_open2(ctx, codec, nullptr) == 0) {
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        av_frame_get_buffer(frame, 0);
        AVPacket* packet = av_packet_alloc();
        for (std::size_t i = 0; i < colours.size(); ++i) {
            av_frame_make_writable(frame);
            for (int plane = 0; plane < 3; ++plane) {
                const std::uint8_t value = plane == 0 ? colours[i].y : plane == 1 ? colours[i].u : colours[i].v;
                const int rows = plane == 0 ? height : height / 2;
                for (int r = 0; r < rows; ++r)
                    std::fill_n(frame->data[plane] + r * frame->linesize[plane], plane == 0 ? width : width / 2,
                                value);
            }
            frame->pts = static_cast<std::int64_t>(i);
            avcodec_send_frame(ctx, frame);
            while (avcodec_receive_packet(ctx, packet) == 0) {
                frames.push_back({static_cast<std::uint16_t>(frames.size()),
                                  std::vector<std::uint8_t>(packet->data, packet->data + packet->size)});
                av_packet_unref(packet);
            }
        }
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
    avcodec_free_context(&ctx);
    return frames;
}

std::uint32_t centre(const bitmap::Bitmap& b) { return b.pixels[(b.height / 2) * b.width + b.width / 2]; }

void expectColour(const bitmap::Bitmap* picture, std::uint32_t rgb, const char* what)
{
    ASSERT_NE(picture, nullptr) << what;
    ASSERT_EQ(picture->width, 32) << what;
    ASSERT_EQ(picture->height, 32) << what;
    const std::uint32_t got = centre(*picture);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(channel(got, shift), channel(rgb, shift), 3) << what << " shift " << shift;
    EXPECT_EQ(channel(got, 24), 255) << what;
}

TEST(VideoPlayback, SeeksForwardAndBack)
{
    const std::vector<Yuv> colours = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}};
    swf::DefineVideoStream stream;
    stream.id = 1;
    stream.codec = static_cast<std::uint8_t>(swf::VideoCodec::SorensonH263);
    stream.frames = encodeFlat(colours, 32, 32);
    if (stream.frames.size() != 3)
        GTEST_SKIP() << "no H.263 encoder in this libavcodec";
    ASSERT_TRUE(video::isKeyframe(stream.codec, stream.frames[0].data));
    ASSERT_FALSE(video::isKeyframe(stream.codec, stream.frames[2].data));
    // Frame numbers need not be dense: ratio 5 shows the last frame, 3.
    stream.frames[1].frame = 2;
    stream.frames[2].frame = 3;

    video::VideoPlayback playback(stream);
    expectColour(playback.show(0), 0xFF0000, "first");
    expectColour(playback.show(1), 0xFF0000, "between frames");
    expectColour(playback.show(5), 0x0000FF, "past the end");
    expectColour(playback.show(2), 0x00FF00, "back");
    EXPECT_TRUE(playback.problems().empty());
}

TEST(VideoPlayback, BrokenFramesAreReported)
{
    swf::DefineVideoStream stream;
    stream.id = 3;
    stream.codec = static_cast<std::uint8_t>(swf::VideoCodec::SorensonH263);
    stream.frames = {{0, {0xDE, 0xAD, 0xBE, 0xEF}}, {1, std::vector<std::uint8_t>(64, 0xFF)}};
    video::VideoPlayback playback(stream);
    EXPECT_EQ(playback.show(1), nullptr);
    EXPECT_FALSE(playback.problems().empty());

    swf::DefineVideoStream unknown = stream;
    unknown.codec = 99;
    video::VideoPlayback none(unknown);
    EXPECT_EQ(none.show(0), nullptr);
    ASSERT_EQ(none.problems().size(), 1u);
    EXPECT_NE(none.problems()[0].find("codec 99"), std::string::npos);
}

}  // namespace
