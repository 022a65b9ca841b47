// Tags that carry scripts and sounds: buttons, clip actions, exports and the
// sound tags kept for the sound system.
#include <gtest/gtest.h>

#include "player/swf/ClipActions.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"
#include "player/swf/SwfError.h"

using namespace player::swf;

namespace {

// Wraps the tags in a complete movie with the given header version, 8 by default, and parses it
// the way a file would be parsed. Callers check movie.problems themselves.
Movie roundTrip(const TagWriter& tags, std::uint8_t version = 8)
{
    MovieWriterHeader header;
    header.version = version;
    auto bytes = writeMovie(header, tags);
    return parseMovie(bytes);
}

// Builds a button with one record for the up and over states and one for hit testing. Version 2
// adds a record colour transform, menu tracking and two more actions, one keyed by key code 37
// rather than by state transition.
DefineButton sampleButton(int version)
{
    DefineButton button;
    button.id = 3;
    button.version = version;
    ButtonRecord up;
    up.states = kButtonUp | kButtonOver;
    up.characterId = 1;
    up.depth = 1;
    ButtonRecord hit = up;
    hit.states = kButtonHitTest;
    hit.depth = 2;
    if (version == 2)
        hit.colorTransform.rAdd = 10;
    button.records = {up, hit};
    button.actions.push_back({kOverDownToOverUp, 0, {0x07, 0x00}});  // stop, end
    if (version == 2) {
        button.trackAsMenu = true;
        button.actions.push_back({kIdleToOverUp | kOverUpToIdle, 0, {0x06, 0x00}});
        button.actions.push_back({0, 37, {0x04, 0x00}});  // key press: left arrow
    }
    return button;
}

}  // namespace

TEST(SwfScriptTags, ButtonsReadBackWithRecordsAndActions)
{
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        TagWriter tags;
        DefineButton button = sampleButton(version);
        if (version == 2) {
            // Button-level colour transform and sound data are set only for version 2, and
            // sampleButton sets neither.
            button.colorTransform = ColorTransform{};
            button.colorTransform->rMul = 0.5;
            button.soundBody = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        }
        tags.defineButton(button);
        tags.showFrame();
        Movie movie = roundTrip(tags);
        // gtest evaluates the streamed message only when the assertion fails, so front() is never
        // called on an empty list.
        ASSERT_TRUE(movie.problems.empty()) << movie.problems.front();
        // get_if yields null both when id 3 is missing and when it holds another character type,
        // and the ASSERT covers both cases.
        const auto* read = std::get_if<DefineButton>(movie.character(3));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(*read, button);
    }
}

TEST(SwfScriptTags, ButtonActionOffsetOutsideTheTagIsReported)
{
    TagWriter tags;
    // A raw DefineButton2 body whose action offset points past the end of the tag.
    tags.raw(TagCode::DefineButton2, std::vector<std::uint8_t>{4, 0, 0, 0x40, 0x00, 0});
    tags.showFrame();
    Movie movie = roundTrip(tags);
    // The broken button is not stored, and the movie reports exactly one problem rather than
    // failing to parse.
    EXPECT_EQ(movie.character(4), nullptr);
    ASSERT_EQ(movie.problems.size(), 1u);
    EXPECT_NE(movie.problems[0].find("34"), std::string::npos) << movie.problems[0];
}

TEST(SwfScriptTags, ClipActionsDecodeByVersion)
{
    std::vector<ClipAction> actions = {
        {kEventLoad | kEventEnterFrame, 0, {0x06, 0x00}},
        {kEventKeyPress | kEventRelease, 65, {0x07, 0x00}},
    };
    for (int version : {5, 6}) {
        SCOPED_TRACE(version);
        // The 8-byte difference is four event fields of two extra bytes each: the union, one field
        // per action and the end marker.
        auto bytes = encodeClipActions(actions, version);
        // Narrow events are two bytes shorter per field than wide ones.
        EXPECT_EQ(bytes.size(), version == 5 ? 23u : 31u);
    }
    // Version 6 decoding must give back the same list.
    EXPECT_EQ(decodeClipActions(encodeClipActions(actions, 6), 6), actions);
    // A version-5 movie only has 16 event bits: the key press bit is lost.
    auto narrow = decodeClipActions(encodeClipActions(actions, 5), 5);
    EXPECT_EQ(narrow[1].events, kEventRelease);
    // Events missing from the list's union never fire.
    auto masked = encodeClipActions(actions, 6);
    // Rewrites the list's event union so that only the load event remains. Decoding masks each
    // action's events by it, so the second action keeps its key code but fires on nothing.
    masked[2] = static_cast<std::uint8_t>(kEventLoad);  // union: load only
    masked[3] = 0;
    masked[4] = 0;
    auto decoded = decodeClipActions(masked, 6);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].events, kEventLoad);
    EXPECT_EQ(decoded[1].events, 0u);
    EXPECT_EQ(decoded[1].keyCode, 65);
}

TEST(SwfScriptTags, ClipActionsThatOverrunTheirDataAreRefused)
{
    auto bytes = encodeClipActions({{kEventLoad, 0, {0x06, 0x00}}}, 6);
    // Byte 10 is overwritten with 0xFF.
    bytes[10] = 0xFF;  // record size far past the end
    EXPECT_THROW(decodeClipActions(bytes, 6), SwfError);
    // Without an end marker the list still ends with the data.
    auto clean = encodeClipActions({{kEventLoad, 0, {0x06, 0x00}}}, 6);
    // Drops the 4-byte end marker written in version 6.
    clean.resize(clean.size() - 4);
    EXPECT_EQ(decodeClipActions(clean, 6).size(), 1u);
    // Nor does an end marker cut short.
    clean.resize(clean.size() + 2, 0);
    EXPECT_EQ(decodeClipActions(clean, 6).size(), 1u);
}

TEST(SwfScriptTags, ExportsAndSoundTagsAreKept)
{
    TagWriter tags;
    // Kept byte for byte as the character's body.
    std::vector<std::uint8_t> soundBody = {7, 0, 0x3E, 4, 0, 0, 0, 1, 2, 3, 4};
    tags.raw(TagCode::DefineSound, soundBody);
    // Two export names for one id; both must map to 7.
    tags.exportAssets({{7, "Beep"}, {7, "beep-again"}});
    std::vector<std::uint8_t> head = {0x3E, 0x3E, 10, 0};
    tags.raw(TagCode::SoundStreamHead2, head);
    std::vector<std::uint8_t> start = {7, 0, 0};
    tags.raw(TagCode::StartSound, start);
    std::vector<std::uint8_t> start2 = {'B', 'e', 'e', 'p', 0, 0};
    tags.raw(TagCode::StartSound2, start2);
    std::vector<std::uint8_t> block = {1, 2, 3, 4};
    tags.raw(TagCode::SoundStreamBlock, block);
    tags.showFrame();
    Movie movie = roundTrip(tags);
    ASSERT_TRUE(movie.problems.empty());
    const auto* sound = std::get_if<DefineSound>(movie.character(7));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->body, soundBody);
    EXPECT_EQ(movie.exports.at("Beep"), 7);
    EXPECT_EQ(movie.exports.at("beep-again"), 7);
    ASSERT_EQ(movie.timeline.frames.size(), 1u);
    const auto& frameTags = movie.timeline.frames[0].tags;
    // Only the four sound tags are frame tags, in written order. The sound definition and the
    // exports are not.
    ASSERT_EQ(frameTags.size(), 4u);
    EXPECT_EQ(std::get<SoundStreamHead>(frameTags[0]).body, head);
    // The flag tells StartSound apart from StartSound2; both keep their bodies raw.
    EXPECT_EQ(std::get<StartSound>(frameTags[1]), (StartSound{false, start}));
    EXPECT_EQ(std::get<StartSound>(frameTags[2]), (StartSound{true, start2}));
    EXPECT_EQ(std::get<SoundStreamBlock>(frameTags[3]).body, block);
}

TEST(SwfScriptTags, FontInfoNamesAnEarlierFont)
{
    TagWriter tags;
    DefineFont font;
    font.id = 5;
    font.version = 1;
    // Two empty glyphs, matching the two codes the info tag supplies.
    font.glyphs.resize(2);
    tags.defineFont(font);
    // id, name "Serif", flags (bold, wide codes), codes 'A' and 'B'.
    std::vector<std::uint8_t> info = {5, 0, 5, 'S', 'e', 'r', 'i', 'f', 0x03, 'A', 0, 'B', 0};
    tags.raw(TagCode::DefineFontInfo, info);
    tags.showFrame();
    Movie movie = roundTrip(tags);
    // As above, the message is only built when the list is not empty.
    ASSERT_TRUE(movie.problems.empty()) << movie.problems.front();
    const auto* read = std::get_if<DefineFont>(movie.character(5));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name, "Serif");
    EXPECT_TRUE(read->bold);
    // The info tag updates the font already stored under id 5 rather than defining a new
    // character.
    EXPECT_EQ(read->codes, (std::vector<std::uint16_t>{'A', 'B'}));
}

TEST(SwfScriptTags, ScriptLimitsAreReadFromTheMainTimelineOnly)
{
    TagWriter tags;
    const std::uint8_t limits[] = {0x05, 0x00, 0x0a, 0x00};  // depth 5, 10 seconds
    tags.raw(TagCode::ScriptLimits, limits);
    tags.showFrame();
    Movie movie = roundTrip(tags);
    EXPECT_EQ(movie.scriptLimits.maxRecursion, 5);
    EXPECT_EQ(movie.scriptLimits.timeoutSeconds, 10);

    // A tag cut short is reported and leaves the defaults.
    TagWriter shortTags;
    const std::uint8_t cut[] = {0x05};
    shortTags.raw(TagCode::ScriptLimits, cut);
    shortTags.showFrame();
    Movie broken = roundTrip(shortTags);
    EXPECT_FALSE(broken.problems.empty());
    // The timeout stays at its default of 0 rather than taking a partly read value.
    EXPECT_EQ(broken.scriptLimits.timeoutSeconds, 0);
}
