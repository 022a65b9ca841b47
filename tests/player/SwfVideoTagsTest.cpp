// Embedded video tags: stream definitions and the frames gathered for them.
#include <gtest/gtest.h>

#include "player/swf/ByteWriter.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"

using namespace player::swf;

namespace {

// Builds a raw stream definition: four 16-bit fields, then one flags byte and one codec byte, 10
// bytes in all.
std::vector<std::uint8_t> streamBody(std::uint16_t id, std::uint16_t frames, std::uint16_t width,
                                     std::uint16_t height, std::uint8_t flags, std::uint8_t codec)
{
    ByteWriter w;
    w.u16(id);
    w.u16(frames);
    w.u16(width);
    w.u16(height);
    w.u8(flags);
    w.u8(codec);
    return w.take();
}

// Builds a raw frame tag: stream id, frame number, then the payload bytes as given, which may be
// none.
std::vector<std::uint8_t> frameBody(std::uint16_t stream, std::uint16_t frame, std::vector<std::uint8_t> data)
{
    ByteWriter w;
    w.u16(stream);
    w.u16(frame);
    for (auto b : data)
        w.u8(b);
    return w.take();
}

// Null when the id is missing or names something other than a video stream.
const DefineVideoStream* videoOf(const Movie& movie, std::uint16_t id)
{
    return std::get_if<DefineVideoStream>(movie.character(id));
}

}  // namespace

TEST(SwfVideoTags, StreamFieldsAndFlags)
{
    struct Case {
        std::uint8_t flags;
        std::uint8_t deblocking;
        bool smoothing;
    };
    // The cases fit smoothing in bit 0 and deblocking in bits 1 to 3. For example, 0x0B gives 5
    // and true, and 0xF4's upper bits are ignored, leaving 2.
    for (const Case& c : {Case{0x00, 0, false}, Case{0x01, 0, true}, Case{0x02, 1, false},
                          Case{0x0B, 5, true}, Case{0xF4, 2, false}}) {
        TagWriter tags;
        tags.raw(TagCode::DefineVideoStream, streamBody(7, 3, 320, 240, c.flags, 4));
        // A default header and no shown frame: the definition is still registered.
        Movie movie = parseMovie(writeMovie({}, tags));
        const auto* video = videoOf(movie, 7);
        ASSERT_NE(video, nullptr) << int(c.flags);
        EXPECT_EQ(video->frameCount, 3);
        EXPECT_EQ(video->width, 320);
        EXPECT_EQ(video->height, 240);
        EXPECT_EQ(video->codec, 4);
        EXPECT_EQ(video->deblocking, c.deblocking) << int(c.flags);
        EXPECT_EQ(video->smoothing, c.smoothing) << int(c.flags);
        // No frame tags were written, so the stream starts with no frames.
        EXPECT_TRUE(video->frames.empty());
    }
}

// Frames come from any timeline, in frame order, the first payload of a
// number winning; frames of an unknown id or of a non-video are dropped.
TEST(SwfVideoTags, FramesGatheredPerStream)
{
    TagWriter tags;
    tags.raw(TagCode::DefineVideoStream, streamBody(1, 4, 16, 16, 0, 2));
    // Frame 2 is written twice: the first payload, 0xC2, must win over 0xEE.
    tags.raw(TagCode::VideoFrame, frameBody(1, 2, {0xC2}));
    tags.raw(TagCode::VideoFrame, frameBody(1, 0, {0xC0}));
    tags.raw(TagCode::VideoFrame, frameBody(1, 2, {0xEE}));
    // Id 9 was never defined, so this frame is dropped.
    tags.raw(TagCode::VideoFrame, frameBody(9, 0, {0x99}));
    tags.raw(TagCode::DefineSound, std::vector<std::uint8_t>{5, 0, 0, 0, 0, 0, 0, 0});
    // Id 5 is a sound, so this frame is dropped too.
    tags.raw(TagCode::VideoFrame, frameBody(5, 0, {0x55}));
    TagWriter inner;
    // Frame 1 comes only from inside the sprite, so gathering must walk nested timelines.
    inner.raw(TagCode::VideoFrame, frameBody(1, 1, {0xC1, 0x01}));
    inner.showFrame();
    tags.defineSprite(3, 1, inner);
    tags.showFrame();
    Movie movie = parseMovie(writeMovie({}, tags));
    const auto* video = videoOf(movie, 1);
    ASSERT_NE(video, nullptr);
    // Three frames sorted by number, although the tags arrived as 2, 0, 2 and then 1 from the
    // sprite.
    ASSERT_EQ(video->frames.size(), 3u);
    EXPECT_EQ(video->frames[0], (VideoFrame{0, {0xC0}}));
    EXPECT_EQ(video->frames[1], (VideoFrame{1, {0xC1, 0x01}}));
    EXPECT_EQ(video->frames[2], (VideoFrame{2, {0xC2}}));
    EXPECT_EQ(videoOf(movie, 5), nullptr);
    // Dropped frames are not reported as problems.
    EXPECT_TRUE(movie.problems.empty());
}

// Short tags are reported and skipped; the rest of the movie stays.
TEST(SwfVideoTags, TruncatedTagsAreProblems)
{
    TagWriter tags;
    auto shortStream = streamBody(2, 1, 8, 8, 0, 2);
    // Cuts the 10-byte body to 9, losing the codec byte, so stream 2 is refused.
    shortStream.resize(9);
    tags.raw(TagCode::DefineVideoStream, shortStream);
    tags.raw(TagCode::DefineVideoStream, streamBody(4, 1, 8, 8, 0, 2));
    // An empty payload is refused here. With the 3-byte frame below and the short stream, that
    // makes the three problems, and only frame 1 is kept.
    tags.raw(TagCode::VideoFrame, frameBody(4, 0, {}));
    tags.raw(TagCode::VideoFrame, std::vector<std::uint8_t>{4, 0, 0});
    tags.raw(TagCode::VideoFrame, frameBody(4, 1, {0xAB}));
    tags.showFrame();
    Movie movie = parseMovie(writeMovie({}, tags));
    EXPECT_EQ(movie.character(2), nullptr);
    EXPECT_EQ(movie.problems.size(), 3u);
    const auto* video = videoOf(movie, 4);
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->frames.size(), 1u);
    EXPECT_EQ(video->frames[0].frame, 1);
}
