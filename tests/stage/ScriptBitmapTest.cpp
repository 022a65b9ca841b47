// A script bitmap attached to a clip: measured and drawn with the clip,
// drawn again when its pixels change (also on a target that keeps its
// picture and redraws only what changed), and gone once disposed.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "Assembler.h"
#include "player/display/Player.h"
#include "player/render/DisplayRenderer.h"
#include "player/render/qt/QPainterRenderer.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"

using namespace player;

namespace {

std::shared_ptr<const swf::Movie> bitmapMovie()
{
    // bmd = new BitmapData(20, 10, false, 0xff0000); a clip at (30, 40)
    // shows it at depth 1 and traces its width.
    const std::string attach = R"(
        Push "bmd", 16711680, false, 10, 20, 4, "flash"
        GetVariable
        Push "display"
        GetMember
        Push "BitmapData"
        NewMethod
        DefineLocal
        Push 1, "mc", 2, "_root"
        GetVariable
        Push "createEmptyMovieClip"
        CallMethod
        Pop
        Push false, 1, "bmd"
        GetVariable
        Push 3, "mc"
        GetVariable
        Push "attachBitmap"
        CallMethod
        Pop
        Push "mc"
        GetVariable
        Push "_x", 30
        SetMember
        Push "mc"
        GetVariable
        Push "_y", 40
        SetMember
        Push "mc"
        GetVariable
        Push "_width"
        GetMember
        Trace
    )";
    // The left half turns green: fillRect(new Rectangle(0, 0, 10, 10), 0xff00ff00).
    const std::string paint = R"(
        Push 4278255360, 10, 10, 0, 0, 4, "flash"
        GetVariable
        Push "geom"
        GetMember
        Push "Rectangle"
        NewMethod
        Push 2, "bmd"
        GetVariable
        Push "fillRect"
        CallMethod
        Pop
    )";
    const std::string dispose = R"(
        Push 0, "bmd"
        GetVariable
        Push "dispose"
        CallMethod
        Pop
        Stop
    )";
    swf::TagWriter tags;
    for (const std::string* source : {&attach, &paint, &dispose}) {
        tags.doAction(swf::DoAction{avm1test::assemble(*source)});
        tags.showFrame();
    }
    swf::MovieWriterHeader header;
    header.version = 8;
    header.stage = {0, 100 * 20, 0, 100 * 20};
    return std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, tags)));
}

QRgb at(const render::QPainterRenderer& target, int x, int y)
{
    return target.image().convertToFormat(QImage::Format_RGB32).pixel(x, y);
}

}  // namespace

TEST(ScriptBitmap, AttachedPixelsShowChangeAndGoWithTheirBitmap)
{
    auto movie = bitmapMovie();
    display::Player player(movie);
    std::vector<std::string> lines;
    player.setTraceHandler([&](const std::string& line) { lines.push_back(line); });
    render::DisplayRenderer kept(movie);
    render::QPainterRenderer target(100, 100);
    target.setAntialiasing(false);

    player.tick();
    EXPECT_EQ(lines, (std::vector<std::string>{"20"}));
    kept.render(player, target);
    EXPECT_EQ(at(target, 35, 45), qRgb(255, 0, 0));
    EXPECT_EQ(at(target, 45, 45), qRgb(255, 0, 0));
    EXPECT_EQ(at(target, 25, 45), qRgb(255, 255, 255));
    EXPECT_EQ(at(target, 35, 55), qRgb(255, 255, 255));

    // Only the pixels changed: the kept picture must still follow them.
    player.tick();
    kept.render(player, target);
    EXPECT_FALSE(kept.changedAreas().empty());
    EXPECT_EQ(at(target, 35, 45), qRgb(0, 255, 0));
    EXPECT_EQ(at(target, 45, 45), qRgb(255, 0, 0));

    player.tick();
    kept.render(player, target);
    EXPECT_EQ(at(target, 35, 45), qRgb(255, 255, 255));
    EXPECT_EQ(at(target, 45, 45), qRgb(255, 255, 255));
}
