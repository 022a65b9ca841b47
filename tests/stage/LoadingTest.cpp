// Movies that use other files: assets imported from a library movie and
// movies loaded into levels and clips, all written into a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Assembler.h"
#include "player/display/Player.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"

using namespace player;
using avm1test::assemble;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

swf::DoAction script(const std::string& source) { return swf::DoAction{assemble(source)}; }

std::string traceOf(const std::string& text) { return "Push \"" + text + "\"\nTrace\n"; }

swf::PlaceObject place(std::uint16_t depth, std::uint16_t id, const std::string& name)
{
    swf::PlaceObject p;
    p.depth = depth;
    p.characterId = id;
    p.matrix = swf::Matrix{};
    p.name = name;
    return p;
}

class Loading : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() /
                  ("swfsaver-loading-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "inner");
    }
    void TearDown() override { fs::remove_all(folder_); }

    void write(const std::string& name, const swf::TagWriter& tags, int version = 8)
    {
        swf::MovieWriterHeader header;
        header.version = static_cast<std::uint8_t>(version);
        header.frameRate = 10;
        auto bytes = swf::writeMovie(header, tags);
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Plays inner/<name>: its own folder is where it loads from, so "../x"
    // would reach the test folder if it were allowed.
    void play(const swf::TagWriter& tags, int frames)
    {
        swf::MovieWriterHeader header;
        header.version = 8;
        header.frameRate = 10;
        auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, tags)));
        player_ = std::make_unique<display::Player>(
            movie, display::PlayerOptions{.baseDirectory = (folder_ / "inner").string()});
        player_->useVirtualClock(981173106000.0, 0);
        player_->setTraceHandler([this](const std::string& line) { lines_.push_back(line); });
        for (int i = 0; i < frames; ++i)
            player_->tick();
    }

    fs::path folder_;
    std::unique_ptr<display::Player> player_;
    Lines lines_;
};

const display::DisplayObject* named(const display::MovieClip& clip, const std::string& name)
{
    for (const auto& [depth, object] : clip.displayList())
        if (object.placement.name == name)
            return &object;
    return nullptr;
}

// A library exporting sprite 1 as "lib": the sprite shows a text field in
// font 2 and traces on its frame; its init script defines a function on
// _global that the importer then calls.
swf::TagWriter libraryMovie()
{
    swf::TagWriter tags;
    swf::DefineFont font;
    font.id = 2;
    font.version = 2;
    font.name = "LibFont";
    tags.defineFont(font);
    swf::DefineEditText field;
    field.id = 3;
    field.fontId = 2;
    field.fontHeight = 240;
    field.initialText = "hello";
    tags.defineEditText(field);
    swf::TagWriter sprite;
    sprite.placeObject(place(1, 3, "field"));
    sprite.doAction(script(traceOf("lib frame")));
    sprite.showFrame();
    tags.defineSprite(1, 1, sprite);
    tags.exportAssets({{1, "lib"}});
    tags.doInitAction({1, assemble("Push \"_global\"\nGetVariable\nPush \"greet\"\n"
                                   "DefineFunction - {\n" + traceOf("greeted") + "}\nSetMember\n" +
                                   traceOf("lib init"))});
    tags.showFrame();
    return tags;
}

}  // namespace

TEST_F(Loading, ImportedSpriteBringsItsDependenciesAndInitScriptAndRefusedImportsAreSkipped)
{
    write("inner/lib.swf", libraryMovie());
    write("lib.swf", libraryMovie());  // reachable only through "../"
    swf::TagWriter tags;
    tags.importAssets("lib.swf", {{7, "lib"}, {9, "nobody"}});
    tags.importAssets("../lib.swf", {{8, "lib"}}, true);
    tags.placeObject(place(1, 7, "a"));
    tags.doAction(script(traceOf("main") + "Push 0, \"greet\"\nCallFunction\nPop\n"));
    tags.showFrame();
    play(tags, 2);

    // Init first (as the import is met), then the frame scripts; the
    // function the init script defined is there for the importer.
    ASSERT_GE(lines_.size(), 3u);
    EXPECT_EQ(lines_[0], "lib init");
    EXPECT_NE(std::find(lines_.begin(), lines_.end(), "lib frame"), lines_.end());
    EXPECT_NE(std::find(lines_.begin(), lines_.end(), "greeted"), lines_.end());

    // The imported sprite's field keeps its font, under the importer's ids.
    const auto* clip = named(player_->root(), "a");
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->clip, nullptr);
    const auto* field = named(*clip->clip, "field");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->editText(), nullptr);
    ASSERT_TRUE(field->editText()->fontId.has_value());
    const auto* font = std::get_if<swf::DefineFont>(player_->dictionary().find(*field->editText()->fontId));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name, "LibFont");

    // "../lib.swf" is never read, an unknown name is skipped, and both say so.
    EXPECT_EQ(player_->dictionary().find(8), nullptr);
    EXPECT_EQ(player_->dictionary().find(9), nullptr);
    const auto& problems = player_->movie().problems;
    auto mentions = [&](const std::string& text) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("../lib.swf"));
    EXPECT_TRUE(mentions("nobody"));
}

namespace {

// Frame 1 of a loaded movie names itself; its frame 2 says it is still playing.
swf::TagWriter childMovie()
{
    swf::TagWriter tags;
    tags.doAction(script("Push \"child \"\nPush \"this\"\nGetVariable\nAdd2\nTrace\n"));
    tags.showFrame();
    tags.doAction(script("Push \"child 2 \"\nPush \"this\"\nGetVariable\nAdd2\nTrace\nStop\n"));
    tags.showFrame();
    return tags;
}

std::string makeHolder(const std::string& name, int depth)
{
    return "Push " + std::to_string(depth) + ", \"" + name + "\", 2\nPush \"this\"\nGetVariable\n"
           "Push \"createEmptyMovieClip\"\nCallMethod\nPop\n";
}

}  // namespace

TEST_F(Loading, MoviesArriveTheNextFrameInALevelAndInAClipThatKeepsItsPlace)
{
    write("inner/child.swf", childMovie());
    swf::TagWriter tags;
    tags.doAction(script(makeHolder("holder", 3) +
                         "Push \"holder\"\nGetVariable\nPush \"_x\", 40\nSetMember\n"
                         "Push \"holder\"\nGetVariable\nPush \"kept\", 1\nSetMember\n"
                         "Push \"child.swf\", \"holder\"\nGetURL2 64\n"
                         "GetURL \"child.swf\" \"_level1\"\n" +
                         traceOf("main 1")));
    tags.showFrame();
    tags.doAction(script(traceOf("main 2") +
                         "Push \"holder\"\nGetVariable\nPush \"_x\"\nGetMember\nTrace\n"
                         "Push \"holder\"\nGetVariable\nPush \"kept\"\nGetMember\nTrace\n"
                         "Push \"holder\"\nGetVariable\nPush \"_url\"\nGetMember\nTrace\n"
                         "GetURL \"\" \"_level1\"\n"));
    tags.showFrame();
    tags.doAction(script("Push \"_level1\"\nGetVariable\nTypeOf\nTrace\nStop\n"));
    tags.showFrame();
    // Frame by frame: the loaded movies start a frame later and then play
    // on; the holder keeps its place and transform but not the old
    // content's variables; unloading level 1 takes it away the frame after.
    play(tags, 1);
    EXPECT_EQ(lines_, (Lines{"main 1"}));
    lines_.clear();
    player_->tick();
    std::sort(lines_.begin(), lines_.end());
    EXPECT_EQ(lines_,
              (Lines{"40", "child _level0.holder", "child _level1", "file:///child.swf", "main 2", "undefined"}));
    ASSERT_EQ(player_->levels().size(), 1u);
    EXPECT_EQ(player_->levels().begin()->first, 1);
    lines_.clear();
    player_->tick();
    EXPECT_EQ(lines_, (Lines{"child 2 _level0.holder", "undefined"}));
    const auto* holder = named(player_->root(), "holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->depth, 3 + display::kScriptDepthOffset);
    ASSERT_NE(holder->clip, nullptr);
    EXPECT_EQ(holder->clip->frameCount(), 2);
    EXPECT_TRUE(player_->levels().empty());
}

TEST_F(Loading, MissingAndRefusedFilesReachTheLoaderAsErrors)
{
    write("child.swf", childMovie());  // beside the folder: only "../" reaches it
    swf::TagWriter tags;
    tags.doAction(script(makeHolder("holder", 1) +
                         "Push \"loader\", 0, \"MovieClipLoader\"\nNewObject\nSetVariable\n"
                         "Push \"loader\"\nGetVariable\nPush \"onLoadError\"\n"
                         "DefineFunction - t e {\nPush \"error \"\nPush \"t\"\nGetVariable\nAdd2\n"
                         "Push \" \"\nAdd2\nPush \"e\"\nGetVariable\nAdd2\nTrace\n}\nSetMember\n"
                         "Push \"loader\"\nGetVariable\nPush \"onLoadStart\"\n"
                         "DefineFunction - t {\n" + traceOf("started") + "}\nSetMember\n"
                         "Push \"holder\", \"missing.swf\", 2, \"loader\"\nGetVariable\nPush \"loadClip\"\n"
                         "CallMethod\nTrace\n"
                         "Push 2, \"../child.swf\", 2, \"loader\"\nGetVariable\nPush \"loadClip\"\n"
                         "CallMethod\nTrace\n"));
    tags.showFrame();
    tags.showFrame();
    play(tags, 2);
    EXPECT_EQ(lines_, (Lines{"true", "true", "error _level0.holder URLNotFound", "error 2 URLNotFound"}));
    EXPECT_TRUE(player_->levels().empty());
}

TEST_F(Loading, TheQueryOfAMoviesUrlBecomesItsVariablesBeforeItsFirstFrame)
{
    swf::TagWriter child;
    child.doAction(script("Push \"greeting\"\nGetVariable\nTrace\nPush \"n\"\nGetVariable\nTrace\nStop\n"));
    child.showFrame();
    write("inner/child.swf", child);
    swf::TagWriter tags;
    tags.doAction(script(makeHolder("holder", 1) +
                         "Push \"child.swf?greeting=hi%20there&n=2\", \"holder\"\nGetURL2 64\nStop\n"));
    tags.showFrame();
    play(tags, 2);
    EXPECT_EQ(lines_, (Lines{"hi there", "2"}));
}

TEST_F(Loading, PicturesLoadAsAClipOfTheirSizeAndBrokenOnesLeaveItEmpty)
{
    // Only the headers matter for the size: a JPEG frame header of 3 x 2,
    // a GIF screen of 5 x 4, and a JPEG whose markers run off its end.
    const std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x11,
                                         0x08, 0x00, 0x02, 0x00, 0x03, 0x03, 0xFF, 0xD9};
    const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 5, 0, 4, 0, 0, 0, 0, ';'};
    const std::vector<std::uint8_t> broken{0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF, 0x00};
    for (const auto& [name, bytes] : {std::pair{"a.jpg", jpeg}, std::pair{"b.gif", gif}, std::pair{"c.jpg", broken}})
        std::ofstream(folder_ / "inner" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string load, measure;
    for (const std::string name : {"a", "b", "c"}) {
        const std::string ext = name == "b" ? ".gif" : ".jpg";
        load += makeHolder(name, name[0] - 'a' + 1) + "Push \"" + name + ext + "\", \"" + name + "\"\nGetURL2 64\n";
        measure += "Push \"" + name + "\"\nGetVariable\nPush \"_width\"\nGetMember\nTrace\n"
                   "Push \"" + name + "\"\nGetVariable\nPush \"_height\"\nGetMember\nTrace\n";
    }
    swf::TagWriter tags;
    tags.doAction(script(load));
    tags.showFrame();
    tags.doAction(script(measure + "Stop\n"));
    tags.showFrame();
    play(tags, 2);
    EXPECT_EQ(lines_, (Lines{"3", "2", "5", "4", "0", "0"}));
}

// getSWFVersion answers the version of the movie a clip came from: the
// main movie's, or that of the movie loaded into it.
TEST_F(Loading, AClipTellsTheVersionOfItsOwnMovie)
{
    swf::TagWriter child;
    child.showFrame();
    write("inner/child.swf", child, 6);
    const std::string ask = "Push 0, \"holder\"\nGetVariable\nPush \"getSWFVersion\"\nCallMethod\nTrace\n";
    swf::TagWriter tags;
    tags.doAction(script(makeHolder("holder", 3) + ask + "Push \"child.swf\", \"holder\"\nGetURL2 64\n"));
    tags.showFrame();
    tags.doAction(script(ask + "Stop\n"));
    tags.showFrame();
    play(tags, 2);
    EXPECT_EQ(lines_, (Lines{"8", "6"}));
}

TEST_F(Loading, AClipAndItsLoaderCountTheBytesOfWhatItPlays)
{
    swf::MovieWriterHeader header;
    header.version = 8;
    header.frameRate = 10;
    const auto unpacked = swf::writeMovie(header, childMovie()).size();
    header.compression = swf::Compression::Zlib;
    auto childBytes = swf::writeMovie(header, childMovie());
    ASSERT_NE(childBytes.size(), unpacked);
    std::ofstream(folder_ / "inner" / "child.swf", std::ios::binary)
        .write(reinterpret_cast<const char*>(childBytes.data()), static_cast<std::streamsize>(childBytes.size()));
    auto ask = [](const std::string& clip, const std::string& method) {
        return "Push 0, \"" + clip + "\"\nGetVariable\nPush \"" + method + "\"\nCallMethod\nTrace\n";
    };
    const std::string progress = "Push \"holder\"\nGetVariable\nPush 1, 0, \"MovieClipLoader\"\nNewObject\n"
                                 "Push \"getProgress\"\nCallMethod\nPush \"bytesTotal\"\nGetMember\nTrace\n";
    swf::TagWriter tags;
    swf::TagWriter inner;
    inner.showFrame();
    tags.defineSprite(1, 1, inner);
    tags.placeObject(place(1, 1, "placed"));
    tags.doAction(script(makeHolder("holder", 3) + ask("placed", "getBytesTotal") + ask("holder", "getBytesTotal") +
                         "Push \"child.swf\", \"holder\"\nGetURL2 64\n"));
    tags.showFrame();
    tags.doAction(script(ask("holder", "getBytesLoaded") + ask("holder", "getBytesTotal") + progress + "Stop\n"));
    tags.showFrame();
    play(tags, 2);
    // The sprite's own tags: a frame's end and the list's end, two bytes each.
    ASSERT_EQ(lines_.size(), 6u);
    EXPECT_EQ(Lines(lines_.begin(), lines_.begin() + 2), (Lines{"4", "0"}));
    // The loaded child's first frame and the main movie's second run in the same tick.
    Lines later(lines_.begin() + 2, lines_.end());
    std::erase(later, "child _level0.holder");
    // A packed movie's clip counts the size it declares; its loader's
    // progress counts the file as stored.
    const std::string size = std::to_string(unpacked);
    EXPECT_EQ(later, (Lines{size, size, std::to_string(childBytes.size())}));
}
