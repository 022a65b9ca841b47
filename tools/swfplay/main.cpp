// swfplay: plays a movie in a window, or headless for a number of frames on
// a virtual clock, writing the last picture to a PNG file.
#include <CLI/CLI.hpp>

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/render/qt/QtImageDecoder.h"
#include "player/swf/Movie.h"
#include "player/swf/SwfError.h"
#include "tools/swfplay/HeadlessRun.h"
#include "tools/swfplay/HeadlessSound.h"
#include "tools/swfplay/InputScript.h"
#include "tools/swfplay/MovieListing.h"
#include "tools/swfplay/PlayOptions.h"
#include "tools/swfplay/PlayerWindow.h"

namespace {

// Files larger than this are not movies we would play.
constexpr std::streamsize kMaxFileSize = 256 << 20;

int fail(const std::string& message)
{
    std::cerr << "swfplay: " << message << '\n';
    return 1;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& data, std::string& error)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::streamsize size = in.tellg();
    if (size < 0 || size > kMaxFileSize) {
        error = path + ": not a readable movie file";
        return false;
    }
    data.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) {
        error = path + ": read error";
        return false;
    }
    return true;
}

std::pair<int, int> stageSize(const player::swf::Movie& movie)
{
    const auto& stage = movie.header.stage;
    int width = static_cast<int>(stage.width() / player::swf::kTwipsPerPixel + 0.5);
    int height = static_cast<int>(stage.height() / player::swf::kTwipsPerPixel + 0.5);
    return {std::clamp(width, 1, 16384), std::clamp(height, 1, 16384)};
}

int runHeadless(const swfplay::PlayOptions& options,
                const std::shared_ptr<const player::swf::Movie>& movie,
                const std::vector<swfplay::InputEvent>& input)
{
    player::display::PlayerOptions playerOptions;
    playerOptions.baseDirectory = std::filesystem::path(options.movie).parent_path().string();
    if (playerOptions.baseDirectory.empty())
        playerOptions.baseDirectory = ".";
    playerOptions.movieFile = std::filesystem::path(options.movie).filename().string();
    // The picture is the window the movie plays in.
    if (options.size) {
        playerOptions.viewportWidth = options.size->first;
        playerOptions.viewportHeight = options.size->second;
    }
    player::display::Player player(movie, playerOptions);
    // The virtual clock: each tick is one frame; nothing waits.
    swfplay::HeadlessRun run;
    run.frames = options.frames;
    run.variables = options.variables;
    if (!options.date.empty())
        run.clock = swfplay::parseClockStart(options.date);
    run.input = input;
    run.trace = [](const std::string& line) { std::cout << line << '\n'; };
    run.fscommand = [](const std::string& command, const std::string& args) {
        std::cerr << "fscommand: " << command << ' ' << args << '\n';
    };
    swfplay::HeadlessSound sound(player, movie);
    if (!options.wav.empty() && !sound.writeTo(options.wav))
        return fail(sound.error());
    run.afterFrame = [&sound](int frame) { sound.mixFrame(frame); };
    run.warning = [](const std::string& message) { std::cerr << "swfplay: script: " << message << '\n'; };
    swfplay::playHeadless(player, run);
    if (!sound.finish())
        return fail(sound.error());
    std::cout.flush();
    if (options.png.empty())
        return 0;
    auto [width, height] = options.size.value_or(stageSize(*movie));
    player::render::QPainterRenderer target(width, height);
    target.setAntialiasing(!options.lowQuality);
    player::render::DisplayRenderer renderer(player.dictionary().shared());
    renderer.setImageDecoder(player::render::decodeWithQt);
    renderer.render(player, target);
    for (const auto& problem : renderer.bitmapProblems())
        std::cerr << "swfplay: warning: " << problem << '\n';
    if (!target.image().save(QString::fromStdString(options.png), "PNG"))
        return fail(options.png + ": cannot write the picture");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    swfplay::PlayOptions options;
    std::string size;
    std::vector<std::string> variables;
    CLI::App app{"Plays a Flash movie, in a window or headless."};
    app.add_flag("--headless", options.headless, "Run without a window on a virtual clock");
    app.add_option("--frames", options.frames, "Frames to run headless")->check(CLI::Range(0, 1000000));
    app.add_option("--size", size, "Picture size WxH (default: the stage size)");
    app.add_option("--png", options.png, "Write the picture after the last frame here");
    app.add_option("--wav", options.wav, "Headless: write the sound of the frames run here (44.1 kHz stereo)");
    app.add_option("--var", variables, "Movie variable NAME=VALUE (repeatable)");
    app.add_option("--date", options.date, "Clock start YYYY-MM-DDTHH:MM:SS+HH:MM");
    std::string quality = "high";
    app.add_option("--quality", quality, "Rendering quality: high (anti-aliased) or low")
        ->check(CLI::IsMember({"high", "low"}));
    bool disasm = false;
    app.add_flag("--disasm", disasm, "List the movie's frames, placements and actions, then stop");
    std::string inputFile;
    app.add_option("--input", inputFile, "Replay recorded input events (JSON list) between frames");
    app.add_option("movie", options.movie, "The movie file")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    options.lowQuality = quality == "low";
    if (!size.empty()) {
        options.size = swfplay::parseSize(size);
        if (!options.size)
            return fail("--size wants WxH, got " + size);
    }
    for (const auto& text : variables) {
        auto variable = swfplay::parseVariable(text);
        if (!variable)
            return fail("--var wants NAME=VALUE, got " + text);
        options.variables.push_back(*variable);
    }
    if (!options.date.empty() && !swfplay::isValidDate(options.date))
        return fail("--date wants YYYY-MM-DDTHH:MM:SS+HH:MM, got " + options.date);

    std::vector<std::uint8_t> data;
    std::string error;
    if (!readFile(options.movie, data, error))
        return fail(error);
    std::shared_ptr<const player::swf::Movie> movie;
    try {
        movie = std::make_shared<const player::swf::Movie>(player::swf::parseMovie(data));
    } catch (const player::swf::SwfError& refused) {
        return fail(options.movie + ": " + refused.what());
    }
    for (const auto& problem : movie->problems)
        std::cerr << "swfplay: warning: " << options.movie << ": " << problem << '\n';

    if (disasm) {
        swfplay::listMovie(*movie, std::cout);
        return 0;
    }
    std::vector<swfplay::InputEvent> input;
    if (!inputFile.empty()) {
        std::vector<std::uint8_t> json;
        if (!readFile(inputFile, json, error))
            return fail(error);
        auto events = swfplay::parseInputScript(std::string(json.begin(), json.end()), error);
        if (!events)
            return fail(inputFile + ": " + error);
        input = std::move(*events);
    }
    if (options.headless) {
        // Text and pictures need a GUI application object, not a screen.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QGuiApplication gui(argc, argv);
        return runHeadless(options, movie, input);
    }
    QApplication application(argc, argv);
    swfplay::PlayerWindow window(movie);
    window.show();
    return application.exec();
}
