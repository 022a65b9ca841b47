// Whole movie files: containers, header, tag splitting, refusals, damage.
#include <gtest/gtest.h>

#include <zlib.h>

#include "player/swf/ByteWriter.h"
#include "player/swf/EngineVersion.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"
#include "player/swf/SwfError.h"

using namespace player::swf;

namespace {

DefineShape square(std::uint16_t id)
{
    DefineShape def;
    def.id = id;
    def.bounds = {0, 200, 0, 200};
    FillStyle fill;
    fill.color = {255, 0, 0, 255};
    def.shape.styles.fills = {fill};
    StyleChange start;
    start.moveX = 0;
    start.moveY = 0;
    start.fill1 = 1;
    def.shape.records = {start, StraightEdge{200, 0}, StraightEdge{0, 200}, StraightEdge{-200, 0},
                         StraightEdge{0, -200}};
    return def;
}

PlaceObject place(std::uint16_t depth, std::uint16_t id)
{
    PlaceObject p;
    p.depth = depth;
    p.characterId = id;
    p.matrix = Matrix{};
    return p;
}

// Two frames, a shape, a sprite with its own frames, a label.
TagWriter sampleTags()
{
    TagWriter tags;
    tags.setBackgroundColor({0, 0, 255, 255});
    tags.defineShape(square(1));
    TagWriter inner;
    inner.placeObject(place(1, 1));
    inner.showFrame();
    inner.removeObject({1, std::nullopt});
    inner.showFrame();
    tags.defineSprite(2, 2, inner);
    tags.placeObject(place(1, 2));
    tags.frameLabel("start");
    tags.showFrame();
    tags.removeObject({1, 2});
    tags.showFrame();
    return tags;
}

}  // namespace

TEST(SwfMovie, EveryContainerReadsBackTheSameMovie)
{
    MovieWriterHeader header;
    header.version = 9;
    header.stage = {0, 4000, 0, 3000};
    header.frameRate = 12.5;
    for (auto compression : {Compression::None, Compression::Zlib, Compression::Lzma}) {
        header.compression = compression;
        auto file = writeMovie(header, sampleTags());
        Movie movie = parseMovie(file);
        EXPECT_TRUE(movie.problems.empty()) << movie.problems.front();
        EXPECT_EQ(movie.header.compression, compression);
        EXPECT_EQ(movie.header.version, 9);
        EXPECT_EQ(movie.header.stage, header.stage);
        EXPECT_DOUBLE_EQ(movie.header.frameRate, 12.5);
        EXPECT_EQ(movie.header.frameCount, 2);
        ASSERT_EQ(movie.timeline.frames.size(), 2u);
        EXPECT_EQ(movie.timeline.frames[0].labels, std::vector<std::string>{"start"});
        EXPECT_EQ(movie.timeline.frames[0].tags.size(), 2u);  // background, place
        ASSERT_NE(movie.character(1), nullptr);
        EXPECT_EQ(std::get<DefineShape>(*movie.character(1)), square(1));
        const auto& sprite = std::get<DefineSprite>(*movie.character(2));
        EXPECT_EQ(sprite.frameCount, 2);
        ASSERT_EQ(sprite.timeline.frames.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<RemoveObject>(sprite.timeline.frames[1].tags[0]));
    }
}

// The main timeline plays as the file loads: a frame cannot show a
// character defined after it, while a sprite's frames may.
TEST(SwfMovie, MainTimelinePlacesOnlyCharactersAlreadyDefined)
{
    TagWriter tags;
    tags.placeObject(place(1, 1));  // shape 1 is not defined yet: dropped
    PlaceObject move = place(2, 1);
    move.move = true;               // a move keeps its other changes
    tags.placeObject(move);
    TagWriter inner;
    inner.placeObject(place(1, 3));  // sprite frames see the whole file
    inner.showFrame();
    tags.defineSprite(2, 1, inner);
    tags.showFrame();
    tags.defineShape(square(1));
    tags.defineShape(square(3));
    tags.placeObject(place(3, 1));
    tags.showFrame();
    MovieWriterHeader header;
    header.version = 8;
    header.stage = {0, 4000, 0, 3000};
    Movie movie = parseMovie(writeMovie(header, tags));
    ASSERT_EQ(movie.timeline.frames.size(), 2u);
    ASSERT_EQ(movie.timeline.frames[0].tags.size(), 1u);
    const auto& kept = std::get<PlaceObject>(movie.timeline.frames[0].tags[0]);
    EXPECT_EQ(kept.depth, 2);
    EXPECT_FALSE(kept.characterId.has_value());
    EXPECT_TRUE(kept.matrix.has_value());
    ASSERT_EQ(movie.timeline.frames[1].tags.size(), 1u);
    EXPECT_EQ(std::get<PlaceObject>(movie.timeline.frames[1].tags[0]).characterId, 1);
    const auto& sprite = std::get<DefineSprite>(*movie.character(2));
    ASSERT_EQ(sprite.timeline.frames.size(), 1u);
    EXPECT_EQ(std::get<PlaceObject>(sprite.timeline.frames[0].tags[0]).characterId, 3);
}

TEST(SwfMovie, RefusesWhatItCannotPlay)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    MovieWriterHeader header;
    TagWriter as3;
    as3.fileAttributes(0x08);
    as3.showFrame();
    TagWriter abc;
    abc.raw(82, std::vector<std::uint8_t>{1, 2, 3});
    MovieWriterHeader future = header;
    future.version = kHighestSwfVersion + 1;
    std::vector<std::uint8_t> huge{'C', 'W', 'S', 10, 0, 0, 0, 0x40, 0x78, 0x9C};
    const Case cases[] = {
        {"ActionScript 3 flag", writeMovie(header, as3)},
        {"bytecode tag", writeMovie(header, abc)},
        {"newer version", writeMovie(future, TagWriter{})},
        {"not a movie", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"too short", {'F', 'W', 'S'}},
        {"claims 1 GiB", huge},
        {"header cut inside the stage rectangle", {'F', 'W', 'S', 8, 9, 0, 0, 0, 0xFF}},
    };
    for (const auto& c : cases)
        EXPECT_THROW(parseMovie(c.file), SwfError) << c.what;

    // The refusal says why, and a movie with the flag off plays.
    try {
        parseMovie(writeMovie(header, as3));
    } catch (const SwfError& error) {
        EXPECT_NE(std::string(error.what()).find("ActionScript 3"), std::string::npos);
        EXPECT_EQ(error.tagCode(), 69);
    }
    TagWriter as2;
    as2.fileAttributes(0x01);
    as2.showFrame();
    EXPECT_NO_THROW(parseMovie(writeMovie(header, as2)));

    // The version we report names the newest file version we accept.
    MovieWriterHeader newest = header;
    newest.version = static_cast<std::uint8_t>(engineVersion() >> 16);
    EXPECT_NO_THROW(parseMovie(writeMovie(newest, as2)));
}

TEST(SwfMovie, DamagedMoviesPlayWhatCouldBeRead)
{
    MovieWriterHeader header;
    header.compression = Compression::Zlib;
    auto full = writeMovie(header, sampleTags());

    // Cut the compressed stream: the frames before the cut survive.
    auto cut = full;
    cut.resize(cut.size() - 12);
    Movie partial = parseMovie(cut);
    EXPECT_FALSE(partial.problems.empty());
    EXPECT_NE(partial.character(1), nullptr);

    // Corrupt one tag: the error names the tag and its offset, the rest plays.
    TagWriter tags;
    tags.raw(TagCode::DefineShape, std::vector<std::uint8_t>{5, 0, 0x00, 1, 0x99});
    tags.defineShape(square(2));
    tags.showFrame();
    header.compression = Compression::None;
    Movie movie = parseMovie(writeMovie(header, tags));
    ASSERT_EQ(movie.problems.size(), 1u);
    EXPECT_NE(movie.problems[0].find("tag 2 "), std::string::npos) << movie.problems[0];
    EXPECT_EQ(movie.character(5), nullptr);
    EXPECT_NE(movie.character(2), nullptr);

    // A tag whose length runs past the end stops the reading there.
    TagWriter plain;
    plain.showFrame();
    auto good = writeMovie(header, plain);
    good.resize(good.size() - 2);  // drop End
    ByteWriter bogus;
    bogus.u16(static_cast<std::uint16_t>((2 << 6) | 0x3F));
    bogus.u32(0x7FFFFFFF);
    good.insert(good.end(), bogus.data().begin(), bogus.data().end());
    auto length = static_cast<std::uint32_t>(good.size());
    for (std::size_t i = 0; i < 4; ++i)
        good[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    Movie truncated = parseMovie(good);
    EXPECT_EQ(truncated.timeline.frames.size(), 1u);
    ASSERT_EQ(truncated.problems.size(), 1u);
    EXPECT_NE(truncated.problems[0].find("runs past the end"), std::string::npos);
    EXPECT_EQ(truncated.header.availableLength, length);

    // A file shorter than it claims says how much of it there is.
    auto claimsMore = writeMovie(header, plain);
    const auto real = static_cast<std::uint32_t>(claimsMore.size());
    claimsMore[4] = static_cast<std::uint8_t>(real + 400);
    claimsMore[5] = static_cast<std::uint8_t>((real + 400) >> 8);
    Movie shortFile = parseMovie(claimsMore);
    EXPECT_EQ(shortFile.header.declaredLength, real + 400);
    EXPECT_EQ(shortFile.header.availableLength, real);
}

TEST(SwfMovie, ClaimedSizeIsCheckedWhileInflating)
{
    // A tiny zlib stream of a few zeros claiming 200 MB: memory follows the data.
    std::vector<std::uint8_t> zeros(100, 0);
    uLongf size = compressBound(static_cast<uLong>(zeros.size()));
    std::vector<std::uint8_t> packed(size);
    compress2(packed.data(), &size, zeros.data(), static_cast<uLong>(zeros.size()), 9);
    packed.resize(size);
    ByteWriter file;
    file.bytes(std::vector<std::uint8_t>{'C', 'W', 'S', 8});
    file.u32(200u << 20);
    file.bytes(packed);
    Container container = openContainer(file.data());
    EXPECT_TRUE(container.truncated);
    EXPECT_EQ(container.body.size(), 100u);

    // And a lower limit refuses the claim outright.
    ContainerLimits small;
    small.maxUncompressed = 1u << 20;
    EXPECT_THROW(openContainer(file.data(), small), SwfError);
}
