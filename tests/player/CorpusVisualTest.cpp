// Renders the shared corpus's visual tests and compares them with the
// pictures recorded from the reference player. Movies that need features
// still missing may fail; the ones listed in corpus_known_passing.txt must
// keep passing.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>

#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>

#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/render/qt/QtImageDecoder.h"
#include "player/swf/Movie.h"
#include "player/swf/SwfError.h"
#include "tools/swfplay/HeadlessRun.h"
#include "tools/swfplay/InputScript.h"

// The system font library keeps caches for the life of the process; they
// are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace fs = std::filesystem;
using namespace player;

namespace {

const fs::path kCorpus = fs::path(SWFSAVER_SOURCE_DIR) / ".." / "shared" / "corpus" / "visual";

struct Outcome {
    bool ran = false;
    bool passed = false;
    std::string detail;
};

// The corpus rule: at most max(max_outliers, 1% of the pixels) pixels may
// have a channel differing by more than max(tolerance, 24).
Outcome compare(const QImage& actual, const QImage& expected, int tolerance, long maxOutliers)
{
    Outcome outcome;
    outcome.ran = true;
    QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != e.size()) {
        outcome.detail = "size differs";
        return outcome;
    }
    const int limit = std::max(tolerance, 24);
    long outliers = 0;
    for (int y = 0; y < e.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < e.width(); ++x) {
            int d = std::max({std::abs(qRed(ra[x]) - qRed(re[x])), std::abs(qGreen(ra[x]) - qGreen(re[x])),
                              std::abs(qBlue(ra[x]) - qBlue(re[x])), std::abs(qAlpha(ra[x]) - qAlpha(re[x]))});
            if (d > limit)
                ++outliers;
        }
    }
    long allowed = std::max(maxOutliers, static_cast<long>(e.width()) * e.height() / 100);
    outcome.passed = outliers <= allowed;
    outcome.detail = std::to_string(outliers) + " outliers, " + std::to_string(allowed) + " allowed";
    return outcome;
}

// How far a picture may stray: pixels beyond `tolerance` at most
// `maxOutliers` (each subject to the corpus minimums).
struct Check {
    int tolerance = 0;
    long maxOutliers = 0;
};

// One picture of a test: its expected file, when it is taken (after which
// frame) and the checks it must meet, all of them.
struct Picture {
    std::string name;
    int frame = 1;
    std::vector<Check> checks;
};

// The date every corpus run's clock starts at.
constexpr const char* kCorpusDate = "2001-02-03T04:05:06+05:45";

void takePicture(const fs::path& dir, const Picture& picture, const display::Player& player,
                 render::DisplayRenderer& renderer, bool aliased, const QString& deviceFamily, bool named,
                 Outcome& outcome);

Outcome runTest(const fs::path& dir)
{
    Outcome outcome;
    toml::table config;
    try {
        config = toml::parse_file((dir / "test.toml").string());
    } catch (const toml::parse_error& error) {
        outcome.detail = "bad test.toml";
        return outcome;
    }
    const auto* images = config["image_comparisons"].as_table();
    if (images == nullptr || images->empty()) {
        outcome.detail = "no picture";
        return outcome;
    }
    const int frames = static_cast<int>(config["num_frames"].value_or(config["num_ticks"].value_or(1)));
    std::vector<Picture> pictures;
    for (const auto& [key, node] : *images) {
        const auto& comparison = *node.as_table();
        Picture picture;
        picture.name = std::string(key.str());
        // Without a trigger the picture is taken after the last frame.
        picture.frame = static_cast<int>(comparison["trigger"].value_or(static_cast<std::int64_t>(frames)));
        // A picture judged several ways lists its checks; otherwise the
        // comparison itself is the one check.
        auto readCheck = [](const toml::table& table) {
            return Check{static_cast<int>(table["tolerance"].value_or(0)),
                         static_cast<long>(table["max_outliers"].value_or(0))};
        };
        if (const auto* checks = comparison["checks"].as_array()) {
            for (const auto& check : *checks)
                if (const auto* table = check.as_table())
                    picture.checks.push_back(readCheck(*table));
        }
        if (picture.checks.empty())
            picture.checks.push_back(readCheck(comparison));
        if (picture.frame < 1 || picture.frame > frames) {
            outcome.detail = "picture " + picture.name + " outside the frames run";
            return outcome;
        }
        pictures.push_back(picture);
    }
    std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) { return a.frame < b.frame; });

    std::ifstream in(dir / "test.swf", std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    std::shared_ptr<const swf::Movie> movie;
    try {
        movie = std::make_shared<const swf::Movie>(swf::parseMovie(data));
    } catch (const swf::SwfError& error) {
        outcome.ran = true;
        outcome.detail = error.what();
        return outcome;
    }
    // A font file next to the movie was the only font the picture's player
    // had: every system-font text was drawn with it.
    QString deviceFamily;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".ttf")
            continue;
        int id = QFontDatabase::addApplicationFont(QString::fromStdString(entry.path().string()));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            deviceFamily = families.front();
    }
    // The pictures were recorded at the renderer quality the test names; low
    // quality draws without anti-aliasing.
    // SWF_CORPUS_IGNORE_QUALITY measures what the default quality scores.
    const bool lowQuality =
        config["player_options"]["with_renderer"]["quality"].value_or(std::string()) == "low";
    const bool ignoreQuality = std::getenv("SWF_CORPUS_IGNORE_QUALITY") != nullptr;

    // Played as the trace runs are: the same clock, and the recorded input
    // replayed between frames.
    swfplay::HeadlessRun run;
    run.frames = pictures.back().frame;
    run.clock = swfplay::parseClockStart(kCorpusDate);
    if (fs::exists(dir / "input.json")) {
        std::ifstream script(dir / "input.json");
        std::string json((std::istreambuf_iterator<char>(script)), {});
        std::string error;
        auto events = swfplay::parseInputScript(json, error);
        if (!events) {
            outcome.detail = "bad input.json: " + error;
            return outcome;
        }
        run.input = std::move(*events);
    }
    // Files the movie loads by relative URL lie beside it.
    display::PlayerOptions playerOptions;
    playerOptions.baseDirectory = dir.string();
    playerOptions.movieFile = "test.swf";
    display::Player player(movie, playerOptions);
    render::DisplayRenderer renderer(movie);
    renderer.setImageDecoder(render::decodeWithQt);
    outcome.ran = true;
    outcome.passed = true;
    std::size_t next = 0;
    run.afterFrame = [&](int frame) {
        for (; next < pictures.size() && pictures[next].frame == frame + 1; ++next)
            takePicture(dir, pictures[next], player, renderer, lowQuality && !ignoreQuality, deviceFamily,
                        pictures.size() > 1, outcome);
    };
    swfplay::playHeadless(player, run);
    return outcome;
}

// Draws the player's frame at the expected picture's size and compares.
void takePicture(const fs::path& dir, const Picture& picture, const display::Player& player,
                 render::DisplayRenderer& renderer, bool aliased, const QString& deviceFamily, bool named,
                 Outcome& outcome)
{
    {
        QImage expected(QString::fromStdString((dir / (picture.name + ".expected.png")).string()));
        if (expected.isNull()) {
            outcome.passed = false;
            outcome.detail += "no expected picture " + picture.name + "; ";
            return;
        }
        render::QPainterRenderer target(expected.width(), expected.height());
        target.setAntialiasing(!aliased);
        if (!deviceFamily.isEmpty())
            target.setDeviceFontFamily(deviceFamily);
        renderer.render(player, target);
        if (const char* out = std::getenv("SWF_CORPUS_OUT"))
            target.image().save(
                QString::fromStdString(std::string(out) + "/" + dir.filename().string() + "." + picture.name + ".png"));
        if (named)
            outcome.detail += picture.name + ": ";
        for (const Check& check : picture.checks) {
            Outcome one = compare(target.image(), expected, check.tolerance, check.maxOutliers);
            outcome.passed = outcome.passed && one.passed;
            outcome.detail += one.detail + "; ";
        }
    }
}

std::set<std::string> knownPassing()
{
    std::set<std::string> names;
    std::ifstream in(fs::path(SWFSAVER_SOURCE_DIR) / "tests" / "player" / "corpus_known_passing.txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            names.insert(line);
    return names;
}

}  // namespace

TEST(CorpusVisual, KnownPassingMoviesStayWithinTolerance)
{
    if (!fs::is_directory(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "corpus";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    const auto expectedToPass = knownPassing();
    std::vector<fs::path> dirs;
    for (const auto& entry : fs::directory_iterator(kCorpus))
        if (entry.is_directory())
            dirs.push_back(entry.path());
    std::sort(dirs.begin(), dirs.end());
    int passed = 0;
    int compared = 0;
    for (const auto& dir : dirs) {
        std::string test = dir.filename().string();
        Outcome outcome = runTest(dir);
        if (outcome.ran)
            ++compared;
        if (outcome.passed)
            ++passed;
        if (std::getenv("SWF_CORPUS_VERBOSE"))
            std::cout << (outcome.passed ? "PASS " : "FAIL ") << test << ": " << outcome.detail << '\n';
        if (expectedToPass.count(test) != 0) {
            EXPECT_TRUE(outcome.passed) << test << ": " << outcome.detail;
        }
    }
    std::cout << "corpus visual: " << passed << " of " << compared
              << " comparable tests within tolerance (" << dirs.size() << " visual tests)\n";
}
