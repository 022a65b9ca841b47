// Runs the ActionScript movies of the shared corpus on the real player the
// way swfplay --headless does (same clock, same date, recorded input
// replayed). Prints how many match the recorded output and fails when a
// movie listed in passing.txt stops matching.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "player/display/Player.h"
#include "player/swf/Movie.h"
#include "player/swf/SwfError.h"
#include "tools/swfplay/HeadlessRun.h"
#include "tools/swfplay/HeadlessSound.h"
#include "tools/swfplay/InputScript.h"

namespace fs = std::filesystem;
using namespace player;

namespace {

// The corpus lives one level above the source tree in shared/corpus, and SWFSAVER_SOURCE_DIR must
// be defined when this file is compiled; without the corpus directory the main test skips rather
// than fails.
const fs::path kCorpus = fs::path(SWFSAVER_SOURCE_DIR) / ".." / "shared" / "corpus";

std::string readText(const fs::path& p)
{
    // Reads the whole file as raw bytes; if the file is missing, the stream just fails and the
    // result is an empty string, not an error.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Line ends normalised to \n, trailing empty lines dropped.
std::string normalise(std::string s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Example: "a\r\nb\rc\n\n" becomes "a\nb\nc", because \r\n counts as one break, a lone \r
        // becomes \n, and trailing newlines are cut, so outputs recorded on any platform compare
        // equal.
        if (s[i] == '\r') {
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

int framesToRun(const fs::path& dir)
{
    std::istringstream in(readText(dir / "test.toml"));
    std::string line;
    while (std::getline(in, line)) {
        // Uses the first line that starts with num_frames or num_ticks; "num_frames = 30" gives 30
        // because atoi skips the space after '='. With neither key, or no test.toml, one frame is
        // run.
        if (line.rfind("num_frames", 0) == 0 || line.rfind("num_ticks", 0) == 0) {
            auto eq = line.find('=');
            if (eq != std::string::npos) return std::atoi(line.c_str() + eq + 1);
        }
    }
    return 1;
}

// The window size a movie was recorded in (viewport_dimensions), as
// swfplay --size WxH would give it; 0 when the movie names none.
std::pair<int, int> viewportOf(const fs::path& dir)
{
    std::istringstream in(readText(dir / "test.toml"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("viewport_dimensions", 0) != 0) continue;
        // For "viewport_dimensions = { width = 640, height = 480 }", number("width") finds the
        // key, then the next '=', and gives 640. A key that is not on the line gives 0.
        auto number = [&line](const char* key) {
            auto at = line.find(key);
            auto eq = at == std::string::npos ? at : line.find('=', at);
            return eq == std::string::npos ? 0 : std::atoi(line.c_str() + eq + 1);
        };
        return {number("width"), number("height")};
    }
    return {0, 0};
}

struct Outcome {
    bool passed = false;
    std::string actual;
};

Outcome runOne(const fs::path& dir)
{
    Outcome o;
    std::string bytes = readText(dir / "test.swf");
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    try {
        // parseMovie throws SwfError for a movie it cannot read; the catch below stores that as
        // the output, so the movie fails without stopping the loop over the corpus.
        auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(data));
        // The same limits as swfplay, so a pass here is a pass there.
        auto [viewportWidth, viewportHeight] = viewportOf(dir);
        display::Player player(movie, display::PlayerOptions{.baseDirectory = dir.string(),
                                                             .movieFile = "test.swf",
                                                             .viewportWidth = viewportWidth,
                                                             .viewportHeight = viewportHeight});
        swfplay::HeadlessSound sound(player, movie);
        swfplay::HeadlessRun run;
        run.afterFrame = [&sound](int frame) { sound.mixFrame(frame); };
        run.frames = framesToRun(dir);
        // The clock starts at one fixed moment with a fixed offset, so scripts that print the date
        // give the same text on every run.
        run.clock = swfplay::parseClockStart("2001-02-03T04:05:06+05:45");
        run.trace = [&o](const std::string& line) { o.actual += line + "\n"; };
        if (fs::exists(dir / "input.json")) {
            std::string error;
            // An input script that fails to parse is ignored, its error text is dropped, and the
            // movie runs with no input.
            if (auto events = swfplay::parseInputScript(readText(dir / "input.json"), error))
                run.input = std::move(*events);
        }
        swfplay::playHeadless(player, run);
    } catch (const swf::SwfError& e) {
        o.actual = std::string("parse error: ") + e.what();
        return o;
    }
    // Only runs that got past parsing reach this comparison; both sides are normalised first.
    o.passed = normalise(o.actual) == normalise(readText(dir / "output.txt"));
    return o;
}

std::vector<fs::path> corpusTests()
{
    std::vector<fs::path> out;
    for (const char* category : {"avm1", "avm1_extra"}) {
        fs::path base = kCorpus / category;
        if (!fs::is_directory(base)) continue;
        // A directory counts as a test only when it holds both output.txt and test.swf.
        for (const auto& e : fs::directory_iterator(base))
            if (fs::exists(e.path() / "output.txt") && fs::exists(e.path() / "test.swf")) out.push_back(e.path());
    }
    // Sorting keeps the run order, verbose log and dump names the same on every filesystem.
    std::sort(out.begin(), out.end());
    return out;
}

std::string testName(const fs::path& dir)
{
    // .../corpus/avm1/foo gives "avm1/foo", the form that passing.txt lists and AVM1_CORPUS_ONE
    // takes.
    return dir.parent_path().filename().string() + "/" + dir.filename().string();
}

}  // namespace

TEST(Corpus, ActionScriptMoviesMatchTheirRecordedOutput)
{
    auto tests = corpusTests();
    if (tests.empty()) GTEST_SKIP() << "corpus not present at " << kCorpus;

    std::set<std::string> expectedPassing;
    std::istringstream list(readText(fs::path(SWFSAVER_SOURCE_DIR) / "tests/avm1/passing.txt"));
    // Skips empty lines and lines starting with '#'; other lines must match testName exactly,
    // since nothing is trimmed.
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') expectedPassing.insert(line);

    std::set<std::string> passed;
    // When AVM1_CORPUS_VERBOSE is set to any value, each movie's name is logged before it runs, so
    // a crash or hang points at that movie.
    bool verbose = std::getenv("AVM1_CORPUS_VERBOSE") != nullptr;
    for (const auto& dir : tests) {
        if (verbose) std::cerr << testName(dir) << std::endl;
        Outcome o = runOne(dir);
        if (verbose) std::cerr << (o.passed ? "  pass" : "  fail") << std::endl;
        if (o.passed) passed.insert(testName(dir));
        // AVM1_CORPUS_DUMP=DIR keeps each failing movie's output for study.
        if (const char* dump = std::getenv("AVM1_CORPUS_DUMP"); dump && !o.passed) {
            std::string flat = testName(dir);
            // Slashes become underscores, so avm1/foo is dumped as avm1_foo.txt directly in the
            // dump directory.
            std::replace(flat.begin(), flat.end(), '/', '_');
            std::ofstream(fs::path(dump) / (flat + ".txt")) << o.actual;
        }
    }
    // AVM1_CORPUS_PASSING names a file that receives the current passing set, sorted, one name per
    // line like passing.txt.
    if (const char* out = std::getenv("AVM1_CORPUS_PASSING")) {
        std::ofstream f(out);
        for (const auto& n : passed) f << n << "\n";
    }
    std::cout << "[corpus] ActionScript movies passing: " << passed.size() << " of " << tests.size() << "\n";
    // Only regressions fail the test; a newly passing movie that is not listed is counted but
    // causes no failure.
    for (const auto& name : expectedPassing)
        EXPECT_TRUE(passed.count(name)) << name << " passed before and fails now";
}

// AVM1_CORPUS_ONE=avm1/NAME prints the actual output of one movie.
TEST(Corpus, ShowOne)
{
    const char* one = std::getenv("AVM1_CORPUS_ONE");
    if (!one) GTEST_SKIP() << "set AVM1_CORPUS_ONE to inspect a single movie";
    // The name is relative to the corpus, such as avm1/NAME; the output is printed whether or not
    // it matches.
    fs::path dir = kCorpus / one;
    if (!fs::exists(dir / "test.swf")) GTEST_SKIP() << "no such corpus movie";
    Outcome o = runOne(dir);
    std::cout << o.actual;
    SUCCEED();
}
