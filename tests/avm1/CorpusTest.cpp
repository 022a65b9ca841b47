// Runs the ActionScript movies of the shared corpus on a minimal player:
// the root timeline and the sprites placed on it, frame scripts and init
// scripts, intervals on a virtual clock. Prints how many match the recorded
// output and fails when a movie listed in passing.txt stops matching.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "FakeHost.h"
#include "player/swf/Movie.h"
#include "player/swf/SwfError.h"

namespace fs = std::filesystem;
using namespace avm1test;
using namespace player;

namespace {

const fs::path kCorpus = fs::path(SWFSAVER_SOURCE_DIR) / ".." / "shared" / "corpus";

std::string readText(const fs::path& p)
{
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
        if (line.rfind("num_frames", 0) == 0 || line.rfind("num_ticks", 0) == 0) {
            auto eq = line.find('=');
            if (eq != std::string::npos) return std::atoi(line.c_str() + eq + 1);
        }
    }
    return 1;
}

// The movie's timelines played on FakeHost clips.
class MiniPlayer {
public:
    MiniPlayer(const swf::Movie& movie, FakeHost& host) : movie_(movie), host_(host)
    {
        // --date 2001-02-03T04:05:06+05:45
        host.utcOffset = 345;
        host.date = 981173106000.0 - 345 * 60000.0;
        host.start(movie.header.version, avm1::VmLimits{.instructionBudget = 2'000'000});
        setUp(host.root(), movie.timeline);
        host.onCallFrame = [this](FakeHost::Clip& clip, int frame) { runFrameActions(clip, frame, false); };
    }

    void run(int frames)
    {
        double frameMs = movie_.header.frameRate > 0 ? 1000.0 / movie_.header.frameRate : 1000.0 / 24;
        for (int tick = 0; tick < frames; ++tick) {
            if (tick == 0)
                enterFrame(host_.root(), 1);
            else
                advance(host_.root());
            host_.timer += frameMs;
            host_.vm().runTimers();
            host_.vm().collectGarbage(host_.clipObjects());
        }
    }

private:
    void setUp(FakeHost::Clip& clip, const swf::Timeline& timeline)
    {
        timelines_[&clip] = &timeline;
        clip.totalFrames = std::max<int>(1, static_cast<int>(timeline.frames.size()));
        for (std::size_t i = 0; i < timeline.frames.size(); ++i)
            for (const auto& label : timeline.frames[i].labels) clip.labels[label] = static_cast<int>(i) + 1;
    }

    void advance(FakeHost::Clip& clip)
    {
        // Children first: they were placed before the parent's frame moved on.
        for (auto& child : clip.children) advance(*child);
        // onEnterFrame runs every frame, before the frame's own scripts.
        host_.vm().callHandler(clip.object, "onEnterFrame");
        if (!clip.playing || clip.totalFrames <= 1) return;
        int next = clip.currentFrame + 1;
        if (next > clip.totalFrames) next = 1;
        clip.currentFrame = next;
        enterFrame(clip, next);
    }

    void enterFrame(FakeHost::Clip& clip, int frame)
    {
        clip.pendingFrame = 0;
        std::vector<FakeHost::Clip*> placed;
        runFrameActions(clip, frame, true, &placed);
        for (FakeHost::Clip* child : placed) enterFrame(*child, 1);
        // A goto inside the scripts shows its frame's actions now, bounded.
        for (int hops = 0; clip.pendingFrame != 0 && hops < 16; ++hops) {
            int target = clip.pendingFrame;
            clip.pendingFrame = 0;
            runFrameActions(clip, target, false);
        }
    }

    void runFrameActions(FakeHost::Clip& clip, int frame, bool place, std::vector<FakeHost::Clip*>* placed = nullptr)
    {
        const swf::Timeline* timeline = timelines_[&clip];
        if (!timeline || frame < 1 || frame > static_cast<int>(timeline->frames.size())) return;
        const swf::Frame& f = timeline->frames[static_cast<std::size_t>(frame) - 1];
        for (const auto& tag : f.tags)
            if (const auto* init = std::get_if<swf::DoInitAction>(&tag))
                if (initDone_.insert(init->spriteId).second) host_.vm().runActions(init->actions, clip.object);
        if (place)
            for (const auto& tag : f.tags)
                if (const auto* po = std::get_if<swf::PlaceObject>(&tag)) placeObject(clip, *po, placed);
        for (const auto& tag : f.tags)
            if (const auto* action = std::get_if<swf::DoAction>(&tag)) host_.vm().runActions(action->actions, clip.object);
    }

    void placeObject(FakeHost::Clip& parent, const swf::PlaceObject& po, std::vector<FakeHost::Clip*>* placed)
    {
        if (po.move || !po.characterId) return;
        // A sprite may place itself; real players cut such chains off too.
        int nesting = 0;
        for (FakeHost::Clip* p = &parent; p; p = p->parent) ++nesting;
        if (nesting > 32) return;
        for (auto& existing : parent.children)
            if (existing->depth == po.depth) return;
        std::string name = po.name ? *po.name : "instance" + std::to_string(++instances_);
        FakeHost::Clip& child = host_.addChild(parent, name);
        child.depth = po.depth;
        if (const auto* ch = movie_.character(*po.characterId))
            if (const auto* sprite = std::get_if<swf::DefineSprite>(ch)) {
                setUp(child, sprite->timeline);
                if (placed) placed->push_back(&child);
            }
    }

    const swf::Movie& movie_;
    FakeHost& host_;
    std::map<const FakeHost::Clip*, const swf::Timeline*> timelines_;
    std::set<std::uint16_t> initDone_;
    int instances_ = 0;
};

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
        swf::Movie movie = swf::parseMovie(data);
        FakeHost host;
        MiniPlayer player(movie, host);
        player.run(framesToRun(dir));
        o.actual = host.output();
    } catch (const swf::SwfError& e) {
        o.actual = std::string("parse error: ") + e.what();
        return o;
    }
    o.passed = normalise(o.actual) == normalise(readText(dir / "output.txt"));
    return o;
}

std::vector<fs::path> corpusTests()
{
    std::vector<fs::path> out;
    for (const char* category : {"avm1", "avm1_extra"}) {
        fs::path base = kCorpus / category;
        if (!fs::is_directory(base)) continue;
        for (const auto& e : fs::directory_iterator(base))
            if (fs::exists(e.path() / "output.txt") && fs::exists(e.path() / "test.swf")) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string testName(const fs::path& dir)
{
    return dir.parent_path().filename().string() + "/" + dir.filename().string();
}

}  // namespace

TEST(Corpus, ActionScriptMoviesMatchTheirRecordedOutput)
{
    auto tests = corpusTests();
    if (tests.empty()) GTEST_SKIP() << "corpus not present at " << kCorpus;

    std::set<std::string> expectedPassing;
    std::istringstream list(readText(fs::path(SWFSAVER_SOURCE_DIR) / "tests/avm1/passing.txt"));
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') expectedPassing.insert(line);

    std::set<std::string> passed;
    bool verbose = std::getenv("AVM1_CORPUS_VERBOSE") != nullptr;
    for (const auto& dir : tests) {
        if (verbose) std::cerr << testName(dir) << std::endl;
        Outcome o = runOne(dir);
        if (verbose) std::cerr << (o.passed ? "  pass" : "  fail") << std::endl;
        if (o.passed) passed.insert(testName(dir));
    }
    if (const char* out = std::getenv("AVM1_CORPUS_PASSING")) {
        std::ofstream f(out);
        for (const auto& n : passed) f << n << "\n";
    }
    std::cout << "[corpus] ActionScript movies passing: " << passed.size() << " of " << tests.size() << "\n";
    for (const auto& name : expectedPassing)
        EXPECT_TRUE(passed.count(name)) << name << " passed before and fails now";
}

// AVM1_CORPUS_ONE=avm1/NAME prints the actual output of one movie.
TEST(Corpus, ShowOne)
{
    const char* one = std::getenv("AVM1_CORPUS_ONE");
    if (!one) GTEST_SKIP() << "set AVM1_CORPUS_ONE to inspect a single movie";
    fs::path dir = kCorpus / one;
    if (!fs::exists(dir / "test.swf")) GTEST_SKIP() << "no such corpus movie";
    Outcome o = runOne(dir);
    std::cout << o.actual;
    SUCCEED();
}
