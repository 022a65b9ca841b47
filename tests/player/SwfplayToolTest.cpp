// The swfplay command line: exit codes, stderr and the written picture.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "player/swf/MovieWriter.h"

namespace fs = std::filesystem;
using namespace player;

namespace {

// status stays -1 when the process did not exit normally.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built tool through the shell with Qt's offscreen platform and sends stdout and stderr
// to files in dir, so both can be checked after it exits.
ToolRun swfplay(const std::string& arguments, const fs::path& dir)
{
    fs::path out = dir / "stdout.txt";
    fs::path err = dir / "stderr.txt";
    std::string command = std::string("QT_QPA_PLATFORM=offscreen ") + SWFPLAY_PATH + " " + arguments +
                          " >" + out.string() + " 2>" + err.string();
    ToolRun run;
    int raw = std::system(command.c_str());
    // A run ended by a signal gives -1 rather than a code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

// The stream is a temporary, so the file is closed and flushed before the path is returned.
fs::path writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

class SwfplayTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps concurrent test runs from sharing a directory. TearDown removes it
        // along with every file the tests wrote.
        dir = fs::temp_directory_path() / ("swfplay-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(SwfplayTool, HeadlessRunWritesThePictureAndNothingOnStdout)
{
    swf::TagWriter tags;
    tags.setBackgroundColor({0, 128, 255, 255});
    tags.showFrame();
    tags.showFrame();
    swf::MovieWriterHeader header;
    // 64 by 32 pixels at 20 stage units per pixel, the size the picture is expected to have.
    header.stage = {0, 64 * 20, 0, 32 * 20};
    // Compressed, so the tool must decompress before parsing.
    header.compression = swf::Compression::Zlib;
    auto movie = writeFile(dir / "movie.swf", swf::writeMovie(header, tags));

    // Three frames for a two-frame movie, plus a date and a variable, with the picture written to
    // out.png.
    ToolRun run = swfplay("--headless --frames 3 --date 2001-02-03T04:05:06+05:45 --var a=b --png " +
                          (dir / "out.png").string() + " " + movie.string(),
                      dir);
    EXPECT_EQ(run.status, 0) << run.err;
    // A headless run prints nothing on stdout.
    EXPECT_EQ(run.out, "");
    QImage picture((dir / "out.png").string().c_str());
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(64, 32));
    // Any pixel shows the background colour.
    EXPECT_EQ(picture.pixel(10, 10), qRgb(0, 128, 255));

    // --size overrides the stage size: the picture is 100 by 20.
    run = swfplay("--headless --frames 1 --size 100x20 --png " + (dir / "wide.png").string() + " " +
                      movie.string(),
                  dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(QImage((dir / "wide.png").string().c_str()).size(), QSize(100, 20));
}

TEST_F(SwfplayTool, UnreadableOrRefusedMoviesFailWithOneLine)
{
    swf::TagWriter as3;
    as3.fileAttributes(0x08);
    as3.showFrame();
    // A text file, a movie built by the writer with file attributes 0x08, and an empty file must
    // all be refused.
    const std::pair<const char*, std::vector<std::uint8_t>> movies[] = {
        {"text.swf", {'h', 'e', 'l', 'l', 'o', '\n', 0, 0, 0}},
        {"as3.swf", swf::writeMovie({}, as3)},
        {"empty.swf", {}},
    };
    for (const auto& [name, bytes] : movies) {
        auto path = writeFile(dir / name, bytes);
        ToolRun run = swfplay("--headless --frames 1 " + path.string(), dir);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, "") << name;
        ASSERT_FALSE(run.err.empty()) << name;
        // The first newline is the last character, so the error is exactly one line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << name << ": " << run.err;
    }
    ToolRun missing = swfplay("--headless --frames 1 " + (dir / "nowhere.swf").string(), dir);
    EXPECT_EQ(missing.status, 1);
    // A zero width is refused with status 1.
    ToolRun badSize = swfplay("--headless --size 0x10 " + (dir / "as3.swf").string(), dir);
    EXPECT_EQ(badSize.status, 1);
}

namespace {

// Action bytes by hand: this test links no assembler.
void pushString(std::vector<std::uint8_t>& code, const std::string& text)
{
    // Counts the bytes written after the two length bytes: the zero before the text, the text and
    // its terminator. For "greeting" that is 10, written low byte first.
    auto length = static_cast<std::uint16_t>(text.size() + 2);
    code.insert(code.end(), {0x96, static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8), 0});
    code.insert(code.end(), text.begin(), text.end());
    code.push_back(0);
}

}  // namespace

TEST_F(SwfplayTool, TraceLinesGoToStdoutAndCommandsToStderr)
{
    std::vector<std::uint8_t> code;
    pushString(code, "greeting");
    code.push_back(0x1C);  // GetVariable
    code.push_back(0x26);  // Trace
    std::string url = "FSCommand:quit";
    std::string target = "now";
    // The two strings plus their two terminators: 14 + 3 + 2 = 19.
    auto length = static_cast<std::uint16_t>(url.size() + target.size() + 2);
    code.insert(code.end(), {0x83, static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)});
    code.insert(code.end(), url.begin(), url.end());
    code.push_back(0);
    code.insert(code.end(), target.begin(), target.end());
    code.push_back(0);
    code.push_back(0);  // End
    swf::TagWriter tags;
    tags.doAction(swf::DoAction{code});
    tags.showFrame();
    swf::MovieWriterHeader header;
    // A version-6 movie carrying one DoAction.
    header.version = 6;
    auto movie = writeFile(dir / "script.swf", swf::writeMovie(header, tags));

    ToolRun run = swfplay("--headless --frames 2 --var greeting=hello " + movie.string(), dir);
    EXPECT_EQ(run.status, 0) << run.err;
    // Frame 1 runs once: a one-frame movie does not loop its script.
    EXPECT_EQ(run.out, "hello\n");
    // The fscommand is reported on stderr, keeping stdout for trace output.
    EXPECT_NE(run.err.find("fscommand: quit now\n"), std::string::npos) << run.err;

    // --disasm lists the actions on stdout, with both string arguments quoted.
    ToolRun listing = swfplay("--disasm " + movie.string(), dir);
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find("GetURL \"FSCommand:quit\" \"now\""), std::string::npos) << listing.out;
}
