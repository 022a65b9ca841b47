// libFuzzer entry: any bytes as a movie file. Reading, playing and drawing
// must never crash, hang or allocate without bound.
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/render/qt/QtImageDecoder.h"
#include "player/swf/Movie.h"
#include "player/swf/SwfError.h"

// The system font library keeps caches for the life of the process; they
// are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace {

// Small limits keep each run quick; the checks exercised are the same.
player::swf::ContainerLimits fuzzLimits()
{
    player::swf::ContainerLimits limits;
    limits.maxUncompressed = 16u << 20;
    limits.maxLzmaMemory = 32u << 20;
    return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static auto* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    std::shared_ptr<const player::swf::Movie> movie;
    try {
        movie = std::make_shared<const player::swf::Movie>(
            player::swf::parseMovie({data, size}, fuzzLimits()));
    } catch (const player::swf::SwfError&) {
        return 0;
    }
    // Scripts are stopped well inside the fuzzer's own time-out.
    player::display::PlayerOptions options;
    options.scriptSeconds = 1.0;
    player::display::Player player(movie, options);
    player::render::DisplayRenderer renderer(movie);
    renderer.setImageDecoder(player::render::decodeWithQt);
    player::render::QPainterRenderer target(64, 48);
    for (int frame = 0; frame < 3; ++frame) {
        player.tick();
        renderer.render(player, target);
    }
    player.root().gotoFrame(1);
    renderer.render(player, target);
    return 0;
}
