// Scripts running on the real display list: movies built in code, played
// by the player, checked through their trace output and the display list.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Assembler.h"
#include "player/display/Player.h"
#include "player/swf/ByteWriter.h"
#include "player/swf/ClipActions.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"
#include "tools/swfplay/HeadlessRun.h"
#include "tools/swfplay/InputScript.h"
#include "tools/swfplay/WheelLines.h"

using namespace player;
using avm1test::assemble;

namespace {

// Wraps the bytecode assembled from one source text as a DoAction tag, so a frame can carry
// several separate scripts by calling it once for each.
swf::DoAction script(const std::string& source) { return swf::DoAction{assemble(source)}; }

// Builds the two instructions that push the text as a string and trace it; the text goes between
// the quotes as it is, so callers pass plain labels without quotes or line breaks.
std::string traceOf(const std::string& text) { return "Push \"" + text + "\"\nTrace\n"; }

// A filled 10 x 20 pixel box: the pointer finds clips by their outlines.
swf::DefineShape box(std::uint16_t id)
{
    // The shape's bounds and edges are in twips, 20 to a pixel, so 200 by 400 twips is the 10 by
    // 20 pixel box the comment above describes.
    swf::DefineShape shape;
    shape.id = id;
    shape.bounds = {0, 200, 0, 400};
    swf::FillStyle fill;
    fill.color = {0, 0, 0, 255};
    shape.shape.styles.fills = {fill};
    swf::StyleChange start;
    // fill1 = 1 picks the first entry of the fills list, since style indexes count from 1 and 0
    // means no fill.
    start.fill1 = 1;
    start.moveX = 0;
    start.moveY = 0;
    // The edges walk right 200, down 400, left 200 and up 400 twips, summing to zero, so the
    // outline closes at its start point and the fill covers a closed area the pointer can hit.
    shape.shape.records = {start, swf::StraightEdge{200, 0}, swf::StraightEdge{0, 400}, swf::StraightEdge{-200, 0},
                           swf::StraightEdge{0, -400}};
    return shape;
}

// Builds a PlaceObject that puts a new character at a depth with an explicit matrix; the name is
// set only when given, so unnamed placements, such as boxes inside sprites, stay out of reach of
// scripts by name.
swf::PlaceObject place(std::uint16_t depth, std::uint16_t id, const std::string& name = "")
{
    swf::PlaceObject p;
    p.depth = depth;
    p.characterId = id;
    // A default matrix; the detach test later reads a = 1 back from a clip placed this way.
    p.matrix = swf::Matrix{};
    if (!name.empty())
        p.name = name;
    return p;
}

// A sprite of `frames` frames, each tracing "<label> <n>".
void defineTracingSprite(swf::TagWriter& tags, std::uint16_t id, const std::string& label, int frames)
{
    swf::TagWriter inner;
    // Frames are numbered from 1 in the traced labels, so a three-frame sprite labelled child
    // traces "child 1", "child 2", "child 3".
    for (int f = 1; f <= frames; ++f) {
        inner.doAction(script(traceOf(label + " " + std::to_string(f))));
        inner.showFrame();
    }
    // The frame count is stored as a 16-bit field of the tag, hence the cast; every inner frame
    // ends with its own ShowFrame so each holds exactly one trace.
    tags.defineSprite(id, static_cast<std::uint16_t>(frames), inner);
}

// Keeps the player together with the trace lines it has produced; tests compare lines against
// expected lists after ticking.
struct Played {
    std::unique_ptr<display::Player> player;
    std::vector<std::string> lines;
};

// Writes the tags as a movie of the given version, parses the bytes back and starts a player on
// them, so every test runs the same path a file from disk would take.
std::unique_ptr<Played> load(const swf::TagWriter& tags, int version = 8, display::PlayerOptions options = {})
{
    swf::MovieWriterHeader header;
    header.version = static_cast<std::uint8_t>(version);
    // Ten frames a second makes each tick move the virtual clock 100 ms, which the GetTime, timer
    // and timeout tests count on.
    header.frameRate = 10;
    auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, tags)));
    auto played = std::make_unique<Played>();
    played->player = std::make_unique<display::Player>(movie, options);
    // A fixed start time in milliseconds and a zero zone offset make time reads repeat from run to
    // run; GetTime counts from this start, so it reads 0 on the first tick.
    played->player->useVirtualClock(981173106000.0, 0);
    // The handler captures the raw Played pointer rather than the unique_ptr; returning the
    // unique_ptr moves only the pointer, so the vector the handler appends to keeps its address
    // for the player's lifetime.
    played->player->setTraceHandler([p = played.get()](const std::string& line) { p->lines.push_back(line); });
    return played;
}

// Advances the player one frame per iteration; a count of zero or less ticks nothing.
void ticks(Played& played, int count)
{
    for (int i = 0; i < count; ++i)
        played.player->tick();
}

// Returns the first object whose placement carries the name, in the display list's depth order, or
// nullptr; only the clip's own list is searched, never nested clips.
const display::DisplayObject* named(const display::MovieClip& clip, const std::string& name)
{
    for (const auto& [depth, object] : clip.displayList())
        if (object.placement.name == name)
            return &object;
    return nullptr;
}

using Lines = std::vector<std::string>;

}  // namespace

// Both variables are set before the first tick, so the frame-1 script already sees them; the
// second is read through a _root path, showing they land on the root timeline.
TEST(ScriptStage, VariablesSetBeforeTheFirstFrameAreSeenByItsScript)
{
    swf::TagWriter tags;
    tags.doAction(script("Push \"greeting\"\nGetVariable\nTrace\n"
                         "Push \"_root.count\"\nGetVariable\nPush 1\nAdd2\nTrace\n"));
    tags.showFrame();
    auto played = load(tags);
    played->player->setVariable("greeting", "hello");
    played->player->setVariable("count", "41");
    // Variables handed to the player arrive as strings, so Add2 of "41" and 1 concatenates rather
    // than adds.
    ticks(*played, 1);
    // Variables arrive as text: "41" + 1 joins them.
    EXPECT_EQ(played->lines, (Lines{"hello", "411"}));
}

// A URL starting with the FSCommand: prefix does not load anything; the rest of the URL becomes
// the command and the target string becomes its arguments.
TEST(ScriptStage, FsCommandReachesTheCallbackBothWays)
{
    swf::TagWriter tags;
    // The second call uses GetURL2, which takes URL and target from the stack:
    // "FSCommand:showmenu" is pushed first, then the target "false".
    tags.doAction(script("GetURL \"FSCommand:quit\" \"now\"\n"
                         "Push \"FSCommand:showmenu\", \"false\"\nGetURL2 0\n"
                         "GetURL \"http://example.com/\" \"_blank\"\n"));
    tags.showFrame();
    auto played = load(tags);
    std::vector<std::pair<std::string, std::string>> calls;
    // The plain http GetURL carries no prefix, so only the first two calls reach the handler, in
    // script order.
    played->player->setFsCommandHandler(
        [&](const std::string& command, const std::string& args) { calls.emplace_back(command, args); });
    ticks(*played, 1);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::string>>{{"quit", "now"}, {"showmenu", "false"}}));
}

TEST(ScriptStage, QuitEndsPlaybackAfterItsFrame)
{
    // Frame 2 asks to quit; its remaining actions still run, frame 3 never does.
    swf::TagWriter tags;
    tags.doAction(script(traceOf("one")));
    tags.showFrame();
    // The quit command comes first in frame 2's script, yet the trace after it still runs.
    tags.doAction(script("GetURL \"FSCommand:quit\" \"\"\n" + traceOf("two")));
    tags.showFrame();
    tags.doAction(script(traceOf("three")));
    tags.showFrame();
    auto played = load(tags);
    // Five ticks would reach past the movie's three frames and loop, but only frames 1 and 2
    // trace, so playback stops once frame 2 finishes.
    ticks(*played, 5);
    EXPECT_EQ(played->lines, (Lines{"one", "two"}));
    EXPECT_TRUE(played->player->hasQuit());
}

TEST(ScriptStage, FrameScriptsRunParentFirstOnPlacementThenChildrenFirst)
{
    swf::TagWriter tags;
    defineTracingSprite(tags, 1, "child", 3);
    // Frame scripts come before the placements, as authoring tools write them.
    tags.doAction(script(traceOf("root 1")));
    // The sprite is placed after the root's frame-1 script tag, so its own first frame runs right
    // after the parent's script on this tick.
    tags.placeObject(place(1, 1, "kid"));
    tags.showFrame();
    tags.doAction(script(traceOf("root 2")));
    tags.showFrame();
    auto played = load(tags);
    // On the second tick the child's frame 2 traces before the root's frame-2 script: once placed,
    // children run before their parent.
    ticks(*played, 2);
    EXPECT_EQ(played->lines, (Lines{"root 1", "child 1", "child 2", "root 2"}));
}

TEST(ScriptStage, ClipEventsRunInThePlayersOrder)
{
    swf::TagWriter tags;
    defineTracingSprite(tags, 1, "clip frame", 1);
    // The order of this list does not decide when handlers fire; each is keyed by its event flag.
    std::vector<swf::ClipAction> handlers = {
        {swf::kEventLoad, 0, assemble(traceOf("load"))},
        {swf::kEventEnterFrame, 0, assemble(traceOf("enterFrame"))},
        {swf::kEventUnload, 0, assemble(traceOf("unload"))},
        {swf::kEventInitialize, 0, assemble(traceOf("initialize"))},
    };
    tags.doAction(script(traceOf("frame 1")));
    tags.showFrame();
    swf::PlaceObject p = place(1, 1, "clip");
    // The handlers are encoded for version 8, matching load's default movie version.
    p.clipActions = swf::encodeClipActions(handlers, 8);
    tags.doAction(script(traceOf("frame 2")));
    // The DoAction precedes the PlaceObject in frame 2, yet "initialize" traces before "frame 2"
    // while "load" traces after it: initialize runs at placement ahead of the frame's scripts,
    // load after them.
    tags.placeObject(p);
    tags.showFrame();
    tags.doAction(script(traceOf("frame 3")));
    tags.showFrame();
    // Taken away before its enterFrame of this frame would run.
    tags.removeObject({1, std::nullopt});
    tags.doAction(script(traceOf("frame 4") + "Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    // On tick 3 the one-frame clip's enterFrame fires before the root's frame-3 script, so
    // "enterFrame" sits between "clip frame 1" and "frame 3".
    ticks(*played, 4);
    EXPECT_EQ(played->lines, (Lines{"frame 1", "initialize", "frame 2", "load", "clip frame 1", "enterFrame",
                                    "frame 3", "unload", "frame 4"}));
}

// A clip with unload handlers taken off its list waits below every depth
// for them, still reached by its name, and goes with its parent's next
// frame; a clip without handlers goes at once.
TEST(ScriptStage, AClipWithUnloadHandlersStaysReachableUntilTheNextFrame)
{
    swf::TagWriter tags;
    defineTracingSprite(tags, 1, "clip frame", 1);
    swf::PlaceObject withHandler = place(1, 1, "kept");
    // Only the clip at depth 1 gets an unload handler; the clip at depth 2 has none and leaves at
    // once when removed.
    withHandler.clipActions = swf::encodeClipActions({{swf::kEventUnload, 0, assemble(traceOf("unload"))}}, 8);
    tags.placeObject(withHandler);
    tags.placeObject(place(2, 1, "plain"));
    // Arguments are pushed last to first before their count, so this is
    // createEmptyMovieClip("made", 5); the clip gets an onUnload function, is removed, and its
    // getDepth is then read while it is still reachable by name.
    tags.doAction(script(R"(
        Push 5, "made", 2, "_root"
        GetVariable
        Push "createEmptyMovieClip"
        CallMethod
        Push "onUnload"
        DefineFunction - {
          Push "made unload"
          Trace
        }
        SetMember
        Push 0, "made"
        GetVariable
        Push "removeMovieClip"
        CallMethod
        Pop
        Push 0, "made"
        GetVariable
        Push "getDepth"
        CallMethod
        Trace
    )"));
    tags.showFrame();
    // Both timeline clips are removed at the start of frame 2, before that frame's report runs.
    tags.removeObject({1, std::nullopt});
    tags.removeObject({2, std::nullopt});
    const std::string report = R"(
        Push "kept"
        GetVariable
        Trace
        Push 0, "kept"
        GetVariable
        Push "getDepth"
        CallMethod
        Trace
        Push "plain"
        GetVariable
        Trace
        Push "made"
        GetVariable
        Trace
    )";
    // The same report runs on frames 2 and 3, showing what is still reachable one frame and two
    // frames after the removal.
    tags.doAction(script(report));
    tags.showFrame();
    tags.doAction(script(report + "Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 3);
    // The placements precede the script tag, so both clips' frame scripts trace first. The removed
    // script clip reads -32774 and its onUnload follows the root's script; on frame 2 the waiting
    // clip reads -16386, plain is gone, and on frame 3 all four lookups are undefined.
    EXPECT_EQ(played->lines, (Lines{"clip frame 1", "clip frame 1", "-32774", "made unload",
                                    "unload", "_level0.kept", "-16386", "undefined", "undefined",
                                    "undefined", "undefined", "undefined", "undefined"}));
    // After frame 3 the root's list holds nothing, waiting clips included.
    EXPECT_EQ(played->player->root().displayList().size(), 0u);
}

TEST(ScriptStage, APropertySetByScriptDetachesItFromTheTimeline)
{
    swf::TagWriter tags;
    defineTracingSprite(tags, 1, "c", 1);
    swf::PlaceObject first = place(1, 1, "mover");
    tags.placeObject(first);
    // The script sets _x to 50 pixels, stored as 1000 twips.
    tags.doAction(script("Push \"mover\"\nGetVariable\nPush \"_x\", 50\nSetMember\n"));
    tags.showFrame();
    swf::PlaceObject moved;
    moved.depth = 1;
    moved.move = true;
    // The move asks for a doubled scale and 2000 twips across; neither reaches the clip because
    // the script already took it over.
    moved.matrix = swf::Matrix{2, 0, 0, 2, 2000, 0};
    tags.placeObject(moved);
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 2);
    const auto* mover = named(played->player->root(), "mover");
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->placement.matrix.tx, 1000);  // 50 pixels, as the script left it
    EXPECT_EQ(mover->placement.matrix.a, 1);
}

TEST(ScriptStage, ScriptClipsAttachDuplicateAndRemove)
{
    swf::TagWriter tags;
    tags.defineShape(box(1));
    swf::TagWriter inner;
    // The sprite holds an unnamed box at depth 1, so any clip made from it measures 10 pixels
    // wide.
    inner.placeObject(place(1, 1));
    inner.showFrame();
    tags.defineSprite(2, 1, inner);
    // Exporting sprite 2 under the name "item" is what lets attachMovie find it.
    tags.exportAssets({{2, "item"}});
    // Arguments are pushed last to first before their count: attachMovie("item", "a", 5), then
    // duplicateMovieClip("b", 7) on a. getNextHighestDepth then reads 8, one above the highest
    // depth in use, and after removal a is undefined while b reports its target in slash form.
    tags.doAction(script(R"(
        Push 5, "a", "item", 3, "_root"
        GetVariable
        Push "attachMovie"
        CallMethod
        Pop
        Push "a"
        GetVariable
        Push "_name"
        GetMember
        Trace
        Push 0, "a"
        GetVariable
        Push "getDepth"
        CallMethod
        Trace
        Push "a"
        GetVariable
        Push "_width"
        GetMember
        Trace
        Push 7, "b", 2, "a"
        GetVariable
        Push "duplicateMovieClip"
        CallMethod
        Pop
        Push 0, "_root"
        GetVariable
        Push "getNextHighestDepth"
        CallMethod
        Trace
        Push 0, "a"
        GetVariable
        Push "removeMovieClip"
        CallMethod
        Pop
        Push "a"
        GetVariable
        TypeOf
        Trace
        Push "b"
        GetVariable
        Push "_target"
        GetMember
        Trace
    )"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 1);
    EXPECT_EQ(played->lines, (Lines{"a", "5", "10", "8", "undefined", "/b"}));
    const auto& list = played->player->root().displayList();
    ASSERT_EQ(list.size(), 1u);
    // Only b remains; its list key is its depth 7 plus kScriptDepthOffset, while getDepth reported
    // a plain 5 for a, so scripts see depths without the offset the list stores.
    EXPECT_EQ(list.begin()->first, 7 + display::kScriptDepthOffset);
    // A timeline rewind leaves script clips where they are.
    played->player->rewind();
    EXPECT_NE(named(played->player->root(), "b"), nullptr);
}

// The CloneSprite action counts depths from the bottom of the timeline's;
// a duplicate takes what scripts drew into the original along.
TEST(ScriptStage, DuplicatesTakeTheirDepthAndDrawing)
{
    swf::TagWriter tags;
    // The script draws into pad with beginFill(0), lineTo(30, 40) and lineTo(30, 0), so the
    // drawing spans x 0 to 30. CloneSprite pops depth, new name and source: 16387 reads back as
    // depth 3 and the copy measures 30 wide; the second clone's depth is refused, leaving no clip
    // called refused.
    tags.doAction(script(R"(
        Push 1, "pad", 2, "_root"
        GetVariable
        Push "createEmptyMovieClip"
        CallMethod
        Pop
        Push 0, 1, "pad"
        GetVariable
        Push "beginFill"
        CallMethod
        Pop
        Push 40, 30, 2, "pad"
        GetVariable
        Push "lineTo"
        CallMethod
        Pop
        Push 0, 30, 2, "pad"
        GetVariable
        Push "lineTo"
        CallMethod
        Pop
        Push "pad", "copy", 16387
        CloneSprite
        Push 0, "copy"
        GetVariable
        Push "getDepth"
        CallMethod
        Trace
        Push "copy"
        GetVariable
        Push "_width"
        GetMember
        Trace
        Push "pad", "refused", 2130706429
        CloneSprite
        Push "refused"
        GetVariable
        Trace
    )"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 1);
    EXPECT_EQ(played->lines, (Lines{"3", "30", "undefined"}));
}

TEST(ScriptStage, ANamedShapeStandsForTheClipItIsIn)
{
    swf::TagWriter tags;
    tags.defineShape(box(1));
    swf::TagWriter inner;
    // The shape inside the sprite is named "shape", but a shape has no script object of its own,
    // so "holder.shape" resolves to the holder clip.
    inner.placeObject(place(1, 1, "shape"));
    inner.showFrame();
    tags.defineSprite(2, 1, inner);
    tags.placeObject(place(1, 2, "holder"));
    const std::string lookups = R"(
        Push "holder.shape"
        GetVariable
        Trace
        Push "holder.none"
        GetVariable
        Trace
    )";
    tags.doAction(script(lookups));
    tags.showFrame();
    // Walking the tab order visits the shape too; that must not give it a
    // script object of its own.
    tags.doAction(script(lookups + "Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 1);
    // Pressing and releasing Tab (key code 9) between the two frames walks the tab order over the
    // shape; the second frame's lookups must answer exactly as the first did.
    played->player->keyDown(9, 0);
    played->player->keyUp(9, 0);
    ticks(*played, 1);
    EXPECT_EQ(played->lines, (Lines{"_level0.holder", "undefined", "_level0.holder", "undefined"}));
}

TEST(ScriptStage, EditTextShowsItsVariableAndSetsIt)
{
    swf::TagWriter tags;
    swf::DefineEditText edit;
    edit.id = 1;
    edit.bounds = {0, 2000, 0, 400};
    // The field is bound to the variable score; its initial text becomes that variable's value, so
    // the first trace reads "start".
    edit.variableName = "score";
    edit.initialText = "start";
    tags.defineEditText(edit);
    swf::PlaceObject p = place(1, 1, "field");
    tags.placeObject(p);
    // SetVariable of score to 42 changes the field's text too, which is checked on the display
    // list after the first tick.
    tags.doAction(script("Push \"score\"\nGetVariable\nTrace\nPush \"score\", 42\nSetVariable\n"));
    tags.showFrame();
    // Frame 2 reads the text, 42, then sets text to "typed"; the next read of score shows the
    // change flows back to the variable.
    tags.doAction(script("Push \"field\"\nGetVariable\nPush \"text\"\nGetMember\nTrace\n"
                         "Push \"field\"\nGetVariable\nPush \"text\", \"typed\"\nSetMember\n"
                         "Push \"score\"\nGetVariable\nTrace\nStop\n"));
    tags.showFrame();
    // Loaded as a version 6 movie.
    auto played = load(tags, 6);
    ticks(*played, 1);
    const auto* field = named(played->player->root(), "field");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->text.has_value());
    EXPECT_EQ(*field->text, "42");
    ticks(*played, 1);
    EXPECT_EQ(played->lines, (Lines{"start", "42", "typed"}));
    EXPECT_EQ(*named(played->player->root(), "field")->text, "typed");
}

TEST(ScriptStage, VirtualClockMovesOneFramePerTick)
{
    swf::TagWriter tags;
    for (int frame = 0; frame < 3; ++frame) {
        // Every frame traces GetTime; at ten frames a second the virtual clock moves 100 ms per
        // tick, giving 0, 100 and 200.
        tags.doAction(script("GetTime\nTrace\n"));
        tags.showFrame();
    }
    auto played = load(tags);
    ticks(*played, 3);
    EXPECT_EQ(played->lines, (Lines{"0", "100", "200"}));
}

TEST(ScriptStage, ClockStartParsesLocalTimeAndOffset)
{
    // "+05:45" is 5 × 60 + 45 = 345 minutes; the UTC value is the local reading minus that offset,
    // 345 × 60000 ms less than the local milliseconds.
    auto start = swfplay::parseClockStart("2001-02-03T04:05:06+05:45");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->offsetMinutes, 345);
    EXPECT_EQ(start->utcMs, 981173106000.0 - 345 * 60000.0);
    // A zone west of UTC adds time: midnight local at -01:30 is 90 × 60000 ms after the clock's
    // zero in UTC.
    auto west = swfplay::parseClockStart("1970-01-01T00:00:00-01:30");
    ASSERT_TRUE(west);
    EXPECT_EQ(west->utcMs, 90 * 60000.0);
    // A space instead of the T separator is refused, so the parse returns nothing.
    EXPECT_FALSE(swfplay::parseClockStart("2001-02-03 04:05:06"));
}

TEST(ScriptStage, RecordedWheelTurnsAreWholeBoundedLines)
{
    std::string error;
    // Four recorded turns: -1 is kept, 2.7 drops to 2, -1e300 is held at -1000 and the string
    // "down" counts as 0, so every turn becomes a whole number within bounds.
    auto events = swfplay::parseInputScript(
        R"([{"type": "MouseWheel", "lines": -1}, {"type": "MouseWheel", "lines": 2.7},
            {"type": "MouseWheel", "lines": -1e300}, {"type": "MouseWheel", "lines": "down"}])",
        error);
    ASSERT_TRUE(events) << error;
    std::vector<int> lines;
    for (const auto& event : *events) {
        EXPECT_EQ(event.type, swfplay::InputEvent::Type::MouseWheel);
        lines.push_back(event.wheelLines);
    }
    EXPECT_EQ(lines, (std::vector<int>{-1, 2, -1000, 0}));
}

TEST(ScriptStage, WheelAnglesBecomeLinesAndKeepTheirRemainderOneWayOnly)
{
    struct Case {
        int linesPerNotch;
        std::vector<int> angles;
        std::vector<int> lines;
    };
    // 120 units of angle make one notch. At 3 lines a notch, 120 gives 3 and -240 gives -6; 40
    // gives 1 each time; 20 gives 0, keeping half a line, and the next 20 completes it. Held to
    // 100 lines, INT_MAX × 100 / 120 = 1789569705.8, truncated to 1789569705.
    const Case cases[] = {
        {3, {120, -120, -240}, {3, -3, -6}},
        // A smooth wheel's small steps add up to the notch's lines.
        {3, {40, 40, 40, 20, 20}, {1, 1, 1, 0, 1}},
        // Turning back forgets the half line left over the other way.
        {1, {60, -60, -60, 60}, {0, 0, -1, 0}},
        // Settings are held to 1..100 lines a notch; the largest turn at the
        // most lines still fits.
        {0, {120}, {1}},
        {1000, {INT_MAX}, {1789569705}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linesPerNotch);
        // Each case gets a fresh WheelLines, so no remainder carries over from one case into the
        // next.
        swfplay::WheelLines wheel(c.linesPerNotch);
        std::vector<int> got;
        for (int angle : c.angles)
            got.push_back(wheel.turn(angle));
        EXPECT_EQ(got, c.lines);
    }
}

TEST(ScriptStage, AButtonRunsItsActionsOnPointerTransitionsAndKeys)
{
    swf::TagWriter tags;
    tags.defineShape(box(1));  // 10 x 20 pixels
    swf::DefineButton button;
    button.id = 2;
    swf::ButtonRecord record;
    // The record shows in every state including hit test, so the box's outline is also where the
    // pointer finds the button.
    record.states = swf::kButtonUp | swf::kButtonOver | swf::kButtonDown | swf::kButtonHitTest;
    record.characterId = 1;
    record.depth = 1;
    button.records.push_back(record);
    button.actions.push_back({swf::kIdleToOverUp, 0, assemble(traceOf("over"))});
    button.actions.push_back({swf::kOverUpToOverDown, 0, assemble(traceOf("press"))});
    button.actions.push_back({swf::kOverDownToOverUp, 0, assemble(traceOf("release"))});
    button.actions.push_back({swf::kOverUpToIdle, 0, assemble(traceOf("out"))});
    // A condition of 0 with key 'k' ties this action to the typed character k rather than to any
    // pointer transition.
    button.actions.push_back({0, 'k', assemble(traceOf("key k"))});
    tags.defineButton(button);
    swf::PlaceObject p = place(1, 2, "btn");
    // The last two matrix entries move the button 2000 twips each way, so the box covers pixels
    // 100 to 110 across and 100 to 120 down.
    p.matrix = swf::Matrix{1, 0, 0, 1, 2000, 2000};  // at 100, 100
    tags.placeObject(p);
    tags.doAction(script("Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 1);
    auto& player = *played->player;
    // Pressing and releasing at 50, 50, outside the box, runs no transition, so nothing is traced
    // yet.
    player.mouseMove(50, 50);  // outside: nothing
    player.mouseDown();
    player.mouseUp();
    EXPECT_TRUE(played->lines.empty());
    // 105, 110 lies inside the box: Idle to OverUp traces "over" and switches the visual to Over.
    player.mouseMove(105, 110);
    EXPECT_EQ(named(player.root(), "btn")->buttonVisual, display::ButtonVisual::Over);
    player.mouseDown();
    EXPECT_EQ(named(player.root(), "btn")->buttonVisual, display::ButtonVisual::Down);
    player.mouseUp();
    // Moving away after the release runs OverUp to Idle, tracing "out".
    player.mouseMove(300, 300);
    // keyDown takes the key code then the character; the action matches the character 'k'.
    player.keyDown('K', 'k');
    EXPECT_EQ(played->lines, (Lines{"over", "press", "release", "out", "key k"}));
    EXPECT_EQ(named(player.root(), "btn")->buttonVisual, display::ButtonVisual::Up);
}

TEST(ScriptStage, ARegisteredClassConstructsAttachedClipsAfterTheirInitObject)
{
    swf::TagWriter tags;
    tags.defineShape(box(1));
    swf::TagWriter inner;
    inner.placeObject(place(1, 1));
    inner.showFrame();
    tags.defineSprite(2, 1, inner);
    tags.exportAssets({{2, "item"}});
    // Ctor traces "ctor " joined with this.size and is registered for "item". InitObject with one
    // pair builds {size: 3}, which stays on the stack as the fourth attachMovie argument:
    // attachMovie("item", "a", 1, {size: 3}).
    tags.doAction(script(R"(
        DefineFunction Ctor {
          Push "ctor "
          Push "this"
          GetVariable
          Push "size"
          GetMember
          Add2
          Trace
        }
        Push "Ctor"
        GetVariable
        Push "item", 2, "Object"
        GetVariable
        Push "registerClass"
        CallMethod
        Pop
        Push "size", 3, 1
        InitObject
        Push 1, "a", "item", 4, "_root"
        GetVariable
        Push "attachMovie"
        CallMethod
        Pop
        Push "a"
        GetVariable
        Push "Ctor"
        GetVariable
        InstanceOf
        Trace
    )"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 1);
    // The constructor already sees size 3, so the init object is copied onto the clip before the
    // constructor runs, and the clip is an instance of Ctor.
    EXPECT_EQ(played->lines, (Lines{"ctor 3", "true"}));
}

// Two frames that send the timeline to each other: every goto queues the
// other frame's script, for ever. The frame's scripts are stopped, with a
// warning, and the movie plays on.
TEST(ScriptStage, ScriptsThatKeepQueueingScriptsAreStoppedPerFrame)
{
    swf::TagWriter tags;
    // GotoFrame counts from 0, so frame 1 sends the timeline to the second frame and the second
    // frame's GotoFrame 0 sends it back; each goto queues the other frame's script again.
    tags.doAction(script("Push \"a\"\nTrace\nGotoFrame 1\nPlay\n"));
    tags.showFrame();
    tags.doAction(script("GotoFrame 0\nPlay\n"));
    tags.showFrame();
    auto played = load(tags);
    std::vector<std::string> warnings;
    // Warnings go to their own handler, apart from the trace lines.
    played->player->setWarningHandler([&](const std::string& w) { warnings.push_back(w); });
    ticks(*played, 2);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("ran too long"), std::string::npos) << warnings.back();
    // The loop did run for a while before it was cut, and the next frame still plays.
    EXPECT_GT(played->lines.size(), 100u);
    // The count is taken after the cut so the next tick can be shown to add lines of its own.
    const std::size_t before = played->lines.size();
    ticks(*played, 1);
    EXPECT_GT(played->lines.size(), before);
}

// Two scripts of one frame that each loop for ever: the first uses up the
// frame's time, so the second is not started at all, and the next frame
// plays. Without a limit per frame each would take its own full time.
TEST(ScriptStage, TheScriptsOfAFrameShareOneTimeLimit)
{
    swf::TagWriter tags;
    // Trace pops the label pushed before it, then the script jumps to top for ever and never
    // returns by itself.
    const char* endless = "Trace\ntop:\nJump top\n";
    tags.doAction(script(std::string("Push \"first\"\n") + endless));
    tags.doAction(script(std::string("Push \"second\"\n") + endless));
    tags.showFrame();
    tags.doAction(script("Push \"next frame\"\nTrace\nStop\n"));
    tags.showFrame();
    display::PlayerOptions options;
    // The scripts of one frame share 0.05 seconds in all.
    options.scriptSeconds = 0.05;
    auto played = load(tags, 8, options);
    std::vector<std::string> warnings;
    played->player->setWarningHandler([&](const std::string& w) { warnings.push_back(w); });
    ticks(*played, 2);
    // Only the first script's label appears: it used the whole budget, so the second never started
    // and its trace never ran.
    EXPECT_EQ(played->lines, (Lines{"first", "next frame"}));
    // One warning for the script that ran too long and one for the frame's scripts that were
    // skipped.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("ran too long"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("scripts of this frame"), std::string::npos) << warnings[1];
}

TEST(ScriptStage, TheRootHearsItsLoadAfterItsFirstFrameAndAGoneClipNamesNothing)
{
    swf::TagWriter tags;
    tags.defineShape(box(1));
    swf::TagWriter inner;
    inner.placeObject(place(1, 1));
    inner.showFrame();
    tags.defineSprite(2, 1, inner);
    tags.exportAssets({{2, "item"}});
    // The script gives the root an onLoad function, stores attachMovie("item", "a", 1) in the
    // local kept, removes a and traces kept between brackets; the removed clip joins the string as
    // empty text.
    tags.doAction(script(R"(
        Push "_root"
        GetVariable
        Push "onLoad"
        DefineFunction - {
          Push "root load"
          Trace
        }
        SetMember
        Push "kept", 1, "a", "item", 3, "_root"
        GetVariable
        Push "attachMovie"
        CallMethod
        DefineLocal
        Push 0, "a"
        GetVariable
        Push "removeMovieClip"
        CallMethod
        Pop
        Push "[", "kept"
        GetVariable
        Add2
        Push "]"
        Add2
        Trace
        Push "frame 1"
        Trace
    )"));
    tags.showFrame();
    tags.doAction(script(traceOf("frame 2") + "Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 2);
    // The root's load event comes after its first frame's script has run, and before frame 2.
    EXPECT_EQ(played->lines, (Lines{"[]", "frame 1", "root load", "frame 2"}));
}

TEST(ScriptStage, ForInListsAClipsVariablesThenItsNamedChildrenTopmostFirst)
{
    swf::TagWriter tags;
    tags.defineShape(box(1));
    swf::TagWriter inner;
    inner.showFrame();
    // Sprite 2 is an empty one-frame sprite, placed by name at depths 1 and 3.
    tags.defineSprite(2, 1, inner);
    tags.placeObject(place(1, 2, "low"));
    tags.placeObject(place(3, 2, "high"));
    // The unnamed shape at depth 2 lies between the two clips but never appears in the
    // enumeration.
    tags.placeObject(place(2, 1));  // a shape has no script face
    // Enumerate2 pushes a null end marker followed by the names; the loop stores each name in
    // register 0, compares it with null and leaves once the marker comes up.
    tags.doAction(script(R"(
        Push "_root"
        GetVariable
        Push "foo", 1
        SetMember
        Push "_root"
        GetVariable
        Enumerate2
      next:
        StoreRegister 0
        Push null
        Equals2
        If done
        Push r0
        Trace
        Jump next
      done:
    )"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 1);
    // The script variable foo comes first, then the named children from the highest depth down.
    EXPECT_EQ(played->lines, (Lines{"foo", "high", "low"}));
}

TEST(ScriptStage, ClipsAtTheReservedTopDepthsCannotBeRemoved)
{
    swf::TagWriter tags;
    // Two empty clips are made at two adjacent depths and kept in locals, then RemoveSprite is
    // applied to each.
    tags.doAction(script(R"(
        Push "top", 2130690032, "top", 2, "_root"
        GetVariable
        Push "createEmptyMovieClip"
        CallMethod
        DefineLocal
        Push "last", 2130690031, "last", 2, "_root"
        GetVariable
        Push "createEmptyMovieClip"
        CallMethod
        DefineLocal
        Push "top"
        GetVariable
        RemoveSprite
        Push "last"
        GetVariable
        RemoveSprite
        Push "top"
        GetVariable
        Trace
        Push "last"
        GetVariable
        Trace
    )"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 1);
    // The clip at the higher depth survives; the local still refers to the removed clip, which
    // traces as an empty string rather than undefined.
    EXPECT_EQ(played->lines, (Lines{"_level0.top", ""}));
}

TEST(ScriptStage, ANewObjectTakesATimelineDepthInUseOnlyInVersion5Movies)
{
    swf::TagWriter tags;
    defineTracingSprite(tags, 1, "first", 1);
    defineTracingSprite(tags, 2, "second", 1);
    // Both placements ask for depth 1 in the same frame.
    tags.placeObject(place(1, 1, "a"));
    tags.placeObject(place(1, 2, "b"));
    tags.showFrame();
    auto played = load(tags);
    // In version 8 the second placement is refused with a traced warning, and the first clip
    // stays.
    ticks(*played, 1);
    EXPECT_EQ(played->lines, (Lines{"Warning: Failed to place object at depth 1.", "first 1"}));
    EXPECT_NE(named(played->player->root(), "a"), nullptr);
    // Version 6 movies are refused without a word.
    auto older = load(tags, 6);
    ticks(*older, 1);
    EXPECT_EQ(older->lines, (Lines{"first 1"}));
    EXPECT_EQ(named(older->player->root(), "b"), nullptr);
    // Version 5 ones stack the new object over the old, both named.
    auto oldest = load(tags, 5);
    ticks(*oldest, 1);
    EXPECT_EQ(oldest->lines, (Lines{"first 1", "second 1"}));
    EXPECT_NE(named(oldest->player->root(), "a"), nullptr);
    EXPECT_NE(named(oldest->player->root(), "b"), nullptr);
    // The display list holds more than one entry per depth here, so count(1) gives 2 in version 5.
    EXPECT_EQ(oldest->player->root().displayList().count(1), 2u);
}

TEST(ScriptStage, AClipsGlobalMemberIsTheGlobalObjectFromVersion6)
{
    swf::TagWriter tags;
    tags.doAction(script("Push \"_root\"\nGetVariable\nPush \"_global\"\nGetMember\n"
                         "Push \"_global\"\nGetVariable\nStrictEquals\nTrace\n"
                         "Push \"_root\"\nGetVariable\nPush \"_global\"\nGetMember\nTypeOf\nTrace\n"));
    tags.showFrame();
    // In version 6 a clip's _global member is the global object. In version 5 both reads give
    // undefined, so StrictEquals is still true and typeof reads "undefined".
    for (auto [version, expected] : {std::pair{6, "object"}, std::pair{5, "undefined"}}) {
        auto played = load(tags, version);
        ticks(*played, 1);
        EXPECT_EQ(played->lines, (Lines{"true", expected})) << version;
    }
}

TEST(ScriptStage, AClipsScriptReadsItsParentAsAVariable)
{
    swf::TagWriter tags;
    swf::TagWriter inner;
    // The child's script reads _parent and then _PARENT; in a version 7 movie only the exact case
    // finds the parent.
    inner.doAction(script("Push \"_parent\"\nGetVariable\nTrace\nPush \"_PARENT\"\nGetVariable\nTrace\n"));
    inner.showFrame();
    tags.defineSprite(1, 1, inner);
    tags.placeObject(place(1, 1, "child"));
    // The root's script runs after the child's here, because the placement precedes it in the
    // frame.
    tags.doAction(script("Push \"_parent\"\nGetVariable\nTypeOf\nTrace\n"));
    tags.showFrame();
    auto played = load(tags, 7);
    ticks(*played, 1);
    // Names are case-sensitive from version 7; the root has no parent.
    EXPECT_EQ(played->lines, (Lines{"_level0", "undefined", "undefined"}));
}

TEST(ScriptStage, ATimeoutCallsOnceWhereAnIntervalRepeats)
{
    swf::TagWriter tags;
    // Arguments are pushed last to first: setTimeout(fn, 50) and setInterval(fn, 150); Stop keeps
    // the frame's script from running again on later ticks.
    tags.doAction(script(R"(
        Push 50
        DefineFunction - {
          Push "timeout"
          Trace
        }
        Push 2, "setTimeout"
        CallFunction
        Pop
        Push 150
        DefineFunction - {
          Push "interval"
          Trace
        }
        Push 2, "setInterval"
        CallFunction
        Pop
        Stop
    )"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 5);  // 100 ms a frame
    // Five ticks of 100 ms: the 50 ms timeout fires once, and the 150 ms interval fits twice,
    // after the timeout.
    EXPECT_EQ(played->lines, (Lines{"timeout", "interval", "interval"}));
}

// Property setters convert as the old player did: no number leaves the
// property alone, endless positions wrap to the lowest twip count, and the
// stage-wide settings remember what scripts gave them.
TEST(ScriptStage, PropertySettersTakeOddValuesAsTheOldPlayerDid)
{
    struct Case {
        const char* property;
        const char* value;  // assembly pushing the value
        const char* read;   // what the property reads back afterwards
    };
    // Each case first sets the property to 1, so a read of "1" or "true" means the odd value was
    // ignored. An endless _x wraps to -2147483648 twips, which is -107374182.4 pixels;
    // _soundbuftime 2.5 gives 2, and _highquality 5 is held at 2.
    const Case cases[] = {
        {"_x", "Push 1, 0\nDivide", "-107374182.4"},
        {"_y", "Push \"10x\"", "1"},
        {"_x", "Push undefined", "1"},
        {"_alpha", "Push -1, 0\nDivide", "0"},
        {"_rotation", "Push 1, 0\nDivide", "NaN"},
        {"_visible", "Push \"abc\"", "true"},
        {"_visible", "Push 0", "false"},
        {"_soundbuftime", "Push 2.5", "2"},
        {"_focusrect", "Push 0", "false"},
        {"_quality", "Push \"best\"", "BEST"},
        {"_quality", "Push \"sharp\"", "HIGH"},
        {"_highquality", "Push 0", "0"},
        {"_highquality", "Push 5", "2"},
    };
    for (const Case& c : cases) {
        swf::TagWriter tags;
        defineTracingSprite(tags, 1, "c", 1);
        tags.placeObject(place(1, 1, "mc"));
        // The setter prefix pushes the clip and the property name, reused for both the setting to
        // 1 and the setting to the odd value.
        std::string set = "Push \"mc\"\nGetVariable\nPush \"" + std::string(c.property) + "\"\n";
        tags.doAction(script(set + "Push 1\nSetMember\n" + set + c.value + "\nSetMember\n" +
                             "Push \"mc\"\nGetVariable\nPush \"" + c.property + "\"\nGetMember\nTrace\n"));
        tags.showFrame();
        // Every case runs as version 7, where names are case-sensitive.
        auto played = load(tags, 7);
        ticks(*played, 1);
        // The assert keeps back() from being read on an empty list when nothing was traced.
        ASSERT_FALSE(played->lines.empty()) << c.property;
        EXPECT_EQ(played->lines.back(), c.read) << c.property << " = " << c.value;
    }
}

// A sprite goes back to its first frame only when its tags close with an
// End tag straight after a ShowFrame; otherwise it waits on its last frame
// as if the rest were still arriving.
TEST(ScriptStage, OnlyASpriteClosedAfterItsLastFrameLoops)
{
    struct Case {
        const char* name;
        bool showFrameLast;  // a ShowFrame after the second frame's script
        bool endTag;
        Lines expected;
    };
    const Case cases[] = {
        {"closed", true, true, {"closed 1", "closed 2", "closed 1", "closed 2"}},
        {"open", true, false, {"open 1", "open 2"}},
        {"trailing", false, true, {"trailing 1", "trailing 2"}},
    };
    for (const Case& c : cases) {
        swf::TagWriter inner;
        inner.doAction(script(traceOf(std::string(c.name) + " 1")));
        inner.showFrame();
        inner.doAction(script(traceOf(std::string(c.name) + " 2")));
        if (c.showFrameLast)
            inner.showFrame();
        // The DefineSprite body is written by hand so the End tag can be left out: sprite id 1, a
        // frame count of 2, the inner tags, and optionally a 16-bit zero, a tag of code 0 and
        // length 0.
        swf::ByteWriter body;
        body.u16(1);
        body.u16(2);
        body.bytes(inner.bytes());
        if (c.endTag)
            body.u16(0);
        swf::TagWriter tags;
        // The raw bytes go in as a DefineSprite tag.
        tags.raw(swf::TagCode::DefineSprite, body.data());
        tags.placeObject(place(1, 1, "mc"));
        tags.showFrame();
        auto played = load(tags, 6);
        // Four ticks are enough to see the closed sprite's two frames twice, while the others stop
        // on their second frame.
        ticks(*played, 4);
        EXPECT_EQ(played->lines, c.expected) << c.name;
    }
}

// The main movie always loops, unless tags follow its last ShowFrame: that
// frame plays once, is not counted as loaded, and the playhead waits on it.
TEST(ScriptStage, TheMainMovieWaitsOnAFrameLeftOpenAtItsEnd)
{
    // _framesloaded reports how many of the root's frames count as loaded.
    const std::string framesLoaded = "Push \"_framesloaded\"\nGetVariable\nTrace\n";
    for (bool open : {false, true}) {
        swf::TagWriter tags;
        tags.doAction(script(traceOf("one")));
        tags.showFrame();
        tags.doAction(script(traceOf("two") + framesLoaded));
        // In the open case no ShowFrame closes the second frame, so the movie's tags end inside
        // it.
        if (!open)
            tags.showFrame();
        auto played = load(tags, 6);
        ticks(*played, 4);
        // Closed, the movie loops and reports 2 loaded; open, the second frame plays once, reports
        // 1 loaded and the playhead stays on it.
        const Lines expected = open ? Lines{"one", "two", "1"} : Lines{"one", "two", "2", "one", "two", "2"};
        EXPECT_EQ(played->lines, expected) << (open ? "open" : "closed");
    }
}

// A new empty clip hears onConstruct from its prototype before
// createEmptyMovieClip returns; an error it throws ends there.
TEST(ScriptStage, AnEmptyClipHearsOnConstructAtOnce)
{
    swf::TagWriter tags;
    // onConstruct is set on MovieClip.prototype, traces the new clip's name and throws; the clip
    // is made by createEmptyMovieClip("made", 3).
    tags.doAction(script(R"(
        Push "MovieClip"
        GetVariable
        Push "prototype"
        GetMember
        Push "onConstruct"
        DefineFunction - {
            Push "this"
            GetVariable
            Push "_name"
            GetMember
            Trace
            Push "oops"
            Throw
        }
        SetMember
        Push 3, "made", 2, "this"
        GetVariable
        Push "createEmptyMovieClip"
        CallMethod
        Pop
        Push "after"
        Trace
    )"));
    tags.showFrame();
    auto played = load(tags, 7);
    ticks(*played, 1);
    // The throw becomes a warning line and ends only the handler; the script resumes after the
    // call and traces "after".
    EXPECT_EQ(played->lines, (Lines{"made", "Warning: Uncaught exception, oops", "after"}));
}

// blendMode takes an exact name, a number of the file's table (low byte)
// or nothing (normal); anything else leaves the mode as it was.
TEST(ScriptStage, BlendModeTakesNamesNumbersOrNothing)
{
    struct Case {
        const char* value;  // assembly pushing the value
        const char* read;
    };
    // Each case first sets "invert". "Screen" is not an exact name, -1 and true are not accepted,
    // so those leave invert; 259 has low byte 259 & 0xFF = 3, which reads as multiply; null resets
    // to normal.
    const Case cases[] = {
        {"Push \"screen\"", "screen"}, {"Push \"Screen\"", "invert"}, {"Push 259", "multiply"},
        {"Push -1", "invert"},         {"Push null", "normal"},       {"Push true", "invert"},
    };
    for (const Case& c : cases) {
        swf::TagWriter tags;
        defineTracingSprite(tags, 1, "c", 1);
        tags.placeObject(place(1, 1, "mc"));
        std::string set = "Push \"mc\"\nGetVariable\nPush \"blendMode\"\n";
        tags.doAction(script(set + "Push \"invert\"\nSetMember\n" + set + c.value + "\nSetMember\n" +
                             "Push \"mc\"\nGetVariable\nPush \"blendMode\"\nGetMember\nTrace\n"));
        tags.showFrame();
        // Version 8, so blendMode is a clip property here.
        auto played = load(tags, 8);
        ticks(*played, 1);
        ASSERT_FALSE(played->lines.empty()) << c.value;
        EXPECT_EQ(played->lines.back(), c.read) << c.value;
    }
}

namespace {

// A sprite holding the 10 x 20 pixel box, placed at 100, 100 as "clip"
// with the given clip actions.
void placeBoxClip(swf::TagWriter& tags, const std::vector<swf::ClipAction>& handlers)
{
    tags.defineShape(box(1));
    swf::TagWriter inner;
    inner.placeObject(place(1, 1));
    inner.showFrame();
    tags.defineSprite(2, 1, inner);
    swf::PlaceObject p = place(1, 2, "clip");
    // Moved 2000 twips each way: the box covers pixels 100 to 110 across and 100 to 120 down.
    p.matrix = swf::Matrix{1, 0, 0, 1, 2000, 2000};
    // With no handlers the placement carries no clip actions field at all.
    if (!handlers.empty())
        p.clipActions = swf::encodeClipActions(handlers, 8);
    tags.placeObject(p);
}

}  // namespace

// A disabled clip hears nothing from the pointer and keeps it while it is
// over it; enabled again, or hidden, under a still pointer it rolls over
// or out at the end of the frame. Only the main button presses.
TEST(ScriptStage, APointerSkipsADisabledClipAndSeesChangesUnderAStillPointer)
{
    swf::TagWriter tags;
    // The press handler sets enabled to false with SetVariable, which runs in the clip's scope, so
    // after the first press the clip hears nothing more from the pointer.
    placeBoxClip(tags, {
                           {swf::kEventRollOver, 0, assemble(traceOf("over"))},
                           {swf::kEventRollOut, 0, assemble(traceOf("out"))},
                           {swf::kEventPress, 0, assemble(traceOf("press") + "Push \"enabled\", false\nSetVariable\n")},
                       });
    tags.showFrame();
    tags.doAction(script("Push \"clip\"\nGetVariable\nPush \"enabled\", true\nSetMember\n"));
    tags.showFrame();
    tags.doAction(script("Push \"clip\"\nGetVariable\nPush \"_visible\", false\nSetMember\nStop\n"));
    tags.showFrame();
    auto played = load(tags);
    auto& player = *played->player;
    ticks(*played, 1);
    player.mouseMove(105, 110);
    // The middle button does not press a clip, so no trace comes from it.
    player.mouseDown(display::MouseButton::Middle);
    player.mouseUp(display::MouseButton::Middle);
    // The main button traces "press" and disables the clip.
    player.mouseDown();
    player.mouseUp();
    // Moving out and back in while disabled traces neither out nor over.
    player.mouseMove(300, 300);
    player.mouseMove(105, 110);
    EXPECT_EQ(played->lines, (Lines{"over", "press"}));
    // The frame's script enables the clip again; the still pointer is over it, so "over" comes at
    // the end of the frame.
    ticks(*played, 1);  // enabled again
    // Hiding the clip under the still pointer rolls out at the end of that frame.
    ticks(*played, 1);  // hidden
    EXPECT_EQ(played->lines, (Lines{"over", "press", "over", "out"}));
}

// Each fresh press of a key switches its toggle, a repeat does not; mouse
// buttons are keys too.
TEST(ScriptStage, KeysToggleOnEachPressAndMouseButtonsCountAsKeys)
{
    swf::TagWriter tags;
    // Key.isToggled(65) and Key.isDown(4), each pushed with an argument count of 1; the clip's
    // keyDown handler traces both on every key press.
    std::string report = "Push 65, 1, \"Key\"\nGetVariable\nPush \"isToggled\"\nCallMethod\nTrace\n"
                         "Push 4, 1, \"Key\"\nGetVariable\nPush \"isDown\"\nCallMethod\nTrace\n";
    placeBoxClip(tags, {{swf::kEventKeyDown, 0, assemble(report)}});
    tags.doAction(script("Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    auto& player = *played->player;
    ticks(*played, 1);
    player.keyDown('A', 'a');
    player.keyUp('A', 'a');
    // The middle button press fires no keyDown event, but afterwards Key.isDown(4) reads true.
    player.mouseDown(display::MouseButton::Middle);
    player.keyDown('A', 'a');
    player.keyDown('A', 'a');  // held: a repeat
    // First press turns A's toggle on; a fresh press after release turns it off; the held repeat
    // leaves it off.
    EXPECT_EQ(played->lines, (Lines{"true", "false", "false", "true", "false", "true"}));
}

// _droptarget names the clip under the pointer while dragging, leaving out
// the dragged clip, in slash syntax; over nothing it is empty.
TEST(ScriptStage, TheDropTargetIsTheClipUnderTheDraggedOne)
{
    swf::TagWriter tags;
    placeBoxClip(tags, {});
    // The dragged clip is the same sprite at the origin on depth 2, above the named box clip.
    swf::PlaceObject dragged = place(2, 2, "drag");
    tags.placeObject(dragged);
    // startDrag is called with no arguments, so the clip is not centred on the pointer.
    tags.doAction(script("Push 0, \"drag\"\nGetVariable\nPush \"startDrag\"\nCallMethod\nPop\n"));
    tags.showFrame();
    std::string report = "Push \"drag\"\nGetVariable\nPush \"_droptarget\"\nGetMember\nTrace\n";
    tags.doAction(script(report));
    tags.showFrame();
    tags.doAction(script(report + "Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    auto& player = *played->player;
    ticks(*played, 1);
    // With the pointer at 105, 110 over the box clip, the next frame's report names it in slash
    // form.
    player.mouseMove(105, 110);
    ticks(*played, 1);
    // Moved to 300, 300 over nothing, the next report is an empty string.
    player.mouseMove(300, 300);
    ticks(*played, 1);
    EXPECT_EQ(played->lines, (Lines{"/clip", ""}));
}

// Of the buttons sharing a key press only one runs it; Tab is known to them
// by its own code, and a button taking it keeps the focus where it is.
TEST(ScriptStage, OnlyOneButtonRunsAKeyPressAndTabHasItsOwnCode)
{
    swf::TagWriter tags;
    tags.defineShape(box(1));
    swf::DefineButton button;
    button.id = 2;
    swf::ButtonRecord record;
    // Only the Up and hit-test states, enough for key actions.
    record.states = swf::kButtonUp | swf::kButtonHitTest;
    record.characterId = 1;
    record.depth = 1;
    button.records.push_back(record);
    button.actions.push_back({0, 'k', assemble(traceOf("key k"))});
    // The action keyed 18 traces "tab" on keyDown(9, 0), while the one keyed 9 stays silent.
    button.actions.push_back({0, 18, assemble(traceOf("tab"))});
    button.actions.push_back({0, 9, assemble(traceOf("char 9"))});
    tags.defineButton(button);
    tags.placeObject(place(1, 2, "one"));
    // Two placements of the same button, both listening for k.
    tags.placeObject(place(2, 2, "two"));
    tags.doAction(script("Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    auto& player = *played->player;
    ticks(*played, 1);
    player.keyDown('K', 'k');
    player.keyDown(9, 0);
    // Each key press is traced once though two buttons listen for it.
    EXPECT_EQ(played->lines, (Lines{"key k", "tab"}));
}

namespace {

// The box as a button named "btn" at 100, 100, tracing its rolls and the
// key press of 'r'.
void placeBoxButton(swf::TagWriter& tags)
{
    tags.defineShape(box(1));
    swf::DefineButton button;
    button.id = 2;
    swf::ButtonRecord record;
    // Shown in every state and hit-tested, so the pointer can roll over it.
    record.states = swf::kButtonUp | swf::kButtonOver | swf::kButtonDown | swf::kButtonHitTest;
    record.characterId = 1;
    record.depth = 1;
    button.records.push_back(record);
    button.actions.push_back({swf::kIdleToOverUp, 0, assemble(traceOf("over"))});
    button.actions.push_back({swf::kOverUpToIdle, 0, assemble(traceOf("out"))});
    // A key action for the typed character r, used to see which character buttons hear.
    button.actions.push_back({0, 'r', assemble(traceOf("key r"))});
    tags.defineButton(button);
    swf::PlaceObject p = place(1, 2, "btn");
    p.matrix = swf::Matrix{1, 0, 0, 1, 2000, 2000};
    tags.placeObject(p);
}

}  // namespace

// Tab and the pointer share one highlight: what Tab highlighted stays over
// through frames under a still pointer and rolls out when the pointer
// really moves; a move to the same spot rolls nothing.
TEST(ScriptStage, TheTabHighlightLastsUntilThePointerMoves)
{
    swf::TagWriter tags;
    placeBoxButton(tags);
    tags.doAction(script("Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    auto& player = *played->player;
    ticks(*played, 1);
    // The pointer starts away from the button, so only Tab can highlight it.
    player.mouseMove(300, 300);
    // Tab highlights the button, which rolls over and traces "over".
    player.keyDown(9, 0);
    // Two frames under the still pointer keep the highlight.
    ticks(*played, 2);
    // A move to the very same spot rolls nothing out.
    player.mouseMove(300, 300, true);
    EXPECT_EQ(played->lines, (Lines{"over"}));
    // One pixel of real movement rolls the button out and back to Up.
    player.mouseMove(301, 300, true);
    EXPECT_EQ(played->lines, (Lines{"over", "out"}));
    EXPECT_EQ(named(player.root(), "btn")->buttonVisual, display::ButtonVisual::Up);
}

// A focused clip hears keys until the pointer moves, and again once Tab
// reaches it; Enter clicks it only while focus rectangles show.
TEST(ScriptStage, AFocusedClipLosesItsKeysToThePointerAndEnterNeedsTheFocusRect)
{
    swf::TagWriter tags;
    placeBoxClip(tags, {});
    // The script gives the clip onKeyDown and onPress functions, then stops the timeline.
    tags.doAction(script("Push \"clip\"\nGetVariable\nPush \"onKeyDown\"\nDefineFunction - {\n" + traceOf("key") +
                         "}\nSetMember\n"
                         "Push \"clip\"\nGetVariable\nPush \"onPress\"\nDefineFunction - {\n" + traceOf("press") +
                         "}\nSetMember\nStop\n"));
    tags.showFrame();
    auto played = load(tags);
    auto& player = *played->player;
    ticks(*played, 1);
    // Tab moves the focus onto the clip.
    player.keyDown(9, 0);  // the focus goes to the clip
    player.keyUp(9, 0);
    // Enter (13) reaches the focused clip's onKeyDown and, while focus rectangles show, also
    // clicks it.
    player.keyDown(13, 13);
    EXPECT_EQ(played->lines, (Lines{"key", "press"}));
    // Moving the pointer takes the keys away from the clip, so this Enter traces nothing.
    player.mouseMove(300, 300);
    player.keyDown(13, 13);
    EXPECT_EQ(played->lines, (Lines{"key", "press"}));
    player.keyDown(9, 0);  // Tab lands on the clip again
    // With the stage-wide _focusrect off, Enter still reaches onKeyDown but no longer clicks.
    player.setVariable("_focusrect", "0");
    player.keyDown(13, 13);
    EXPECT_EQ(played->lines, (Lines{"key", "press", "key"}));
}

// Below a level's root each object keeps its own _focusrect, a truth value
// that null clears; the root's is the stage-wide setting.
TEST(ScriptStage, FocusRectIsPerObjectBelowTheRoot)
{
    struct Case {
        const char* value;  // pushed as is
        const char* clip;   // the clip's after setting it
    };
    // Numbers and strings become truth values, so "" is false and "0" is true; null and undefined
    // clear the clip's own value back to null.
    const Case cases[] = {
        {"0", "false"}, {"1", "true"}, {"\"\"", "false"}, {"\"0\"", "true"}, {"null", "null"}, {"undefined", "null"},
    };
    for (const Case& c : cases) {
        swf::TagWriter tags;
        placeBoxClip(tags, {});
        std::string read = "Push \"clip\"\nGetVariable\nPush \"_focusrect\"\nGetMember\nTrace\n";
        tags.doAction(script(read + "Push \"clip\"\nGetVariable\nPush \"_focusrect\", " + c.value + "\nSetMember\n" +
                             read + "Push \"_focusrect\"\nGetVariable\nTrace\nStop\n"));
        tags.showFrame();
        auto played = load(tags);
        ticks(*played, 1);
        // Before setting, the clip reads null; the root's stage-wide _focusrect stays true
        // whatever the clip was given.
        EXPECT_EQ(played->lines, (Lines{"null", c.clip, "true"})) << c.value;
    }
}

// Characters that arrive as typed text are what buttons hear as key
// presses, not the key that typed them (a dead key may make another).
TEST(ScriptStage, ButtonsHearTypedCharactersWhenTextFollowsTheKey)
{
    swf::TagWriter tags;
    placeBoxButton(tags);
    tags.doAction(script("Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    auto& player = *played->player;
    ticks(*played, 1);
    // The key down is flagged as followed by typed text, so its own character 'a' is not passed on
    // to buttons.
    player.keyDown('A', 'a', true);
    // The text brings two characters; only r matches an action, so the button traces once.
    player.textInput("\xc3\xa4r");  // a composed character, then r
    EXPECT_EQ(played->lines, (Lines{"key r"}));
    // Without the flag the key's own character r reaches the button.
    player.keyDown('R', 'r');  // no text follows: the key's own character
    EXPECT_EQ(played->lines, (Lines{"key r", "key r"}));
}

// A centred drag puts the clip on the pointer at once, and the timeline
// no longer moves a clip that was dragged.
TEST(ScriptStage, ACentredDragSnapsToThePointerAndKeepsTheTimelineOff)
{
    swf::TagWriter tags;
    placeBoxClip(tags, {});
    // startDrag(true) centres the clip on the pointer at once, then _x is read in the same script.
    tags.doAction(script("Push true, 1, \"clip\"\nGetVariable\nPush \"startDrag\"\nCallMethod\nPop\n"
                         "Push \"clip\"\nGetVariable\nPush \"_x\"\nGetMember\nTrace\n"));
    tags.showFrame();
    swf::PlaceObject move;
    move.depth = 1;
    move.move = true;
    // The timeline move to 6000 twips, 300 pixels, comes after the drag began.
    move.matrix = swf::Matrix{1, 0, 0, 1, 6000, 6000};
    tags.placeObject(move);
    tags.doAction(script("EndDrag\nPush \"clip\"\nGetVariable\nPush \"_x\"\nGetMember\nTrace\nStop\n"));
    tags.showFrame();
    auto played = load(tags);
    auto& player = *played->player;
    // The pointer is at 40, 50 before the first tick, so the centred drag snaps there.
    player.mouseMove(40, 50);
    ticks(*played, 2);
    // After EndDrag the clip still reads 40: the timeline's move was not applied to the dragged
    // clip.
    EXPECT_EQ(played->lines, (Lines{"40", "40"}));
}

// A move that names another button's character and another name leaves
// the button scripts know in place, under its first name, only moved.
TEST(ScriptStage, AButtonMovedOntoAnotherButtonStaysTheSameInstance)
{
    swf::TagWriter tags;
    tags.defineShape(box(1));
    // Two buttons with identical records, so only their ids differ.
    for (std::uint16_t id : {std::uint16_t{2}, std::uint16_t{3}}) {
        swf::DefineButton button;
        button.id = id;
        swf::ButtonRecord record;
        record.states = swf::kButtonUp | swf::kButtonHitTest;
        record.characterId = 1;
        record.depth = 1;
        button.records.push_back(record);
        tags.defineButton(button);
    }
    tags.placeObject(place(1, 2, "first"));
    tags.doAction(script("Push \"first\"\nGetVariable\nPush \"tag\", \"kept\"\nSetMember\n"));
    tags.showFrame();
    // The move names button 3 and the name "second" for depth 1.
    swf::PlaceObject move = place(1, 3, "second");
    move.move = true;
    move.matrix = swf::Matrix{1, 0, 0, 1, 600, 0};
    tags.placeObject(move);
    tags.doAction(script("Push \"second\"\nGetVariable\nTypeOf\nTrace\n"
                         "Push \"first\"\nGetVariable\nPush \"tag\"\nGetMember\nTrace\n"
                         "Push \"first\"\nGetVariable\nPush \"_x\"\nGetMember\nTrace\nStop\n"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 2);
    // "second" is unknown, the member set on first is still there, and first moved 600 twips, 30
    // pixels.
    EXPECT_EQ(played->lines, (Lines{"undefined", "kept", "30"}));
}

TEST(ScriptStage, AMoveOntoAnotherCharacterKeepsTheSpriteAndTheName)
{
    swf::TagWriter tags;
    defineTracingSprite(tags, 1, "one", 1);
    defineTracingSprite(tags, 2, "two", 1);
    tags.defineShape(box(3));
    tags.defineShape(box(4));
    tags.placeObject(place(1, 1, "first"));
    tags.placeObject(place(2, 3, "shape1"));
    tags.doAction(script("Push \"first\"\nGetVariable\nPush \"tag\", \"kept\"\nSetMember\n"));
    tags.showFrame();
    for (std::uint16_t depth : {std::uint16_t{1}, std::uint16_t{2}}) {
        // Depth 1 moves from sprite 1 to sprite 2 as "second"; depth 2 moves from shape 3 to shape
        // 4 as "shape2".
        swf::PlaceObject move = place(depth, depth == 1 ? 2 : 4, depth == 1 ? "second" : "shape2");
        move.move = true;
        move.matrix = swf::Matrix{1, 0, 0, 1, 600, 0};
        tags.placeObject(move);
    }
    // Builds the assembly that traces typeof of a named variable.
    auto typeOf = [](const std::string& name) { return "Push \"" + name + "\"\nGetVariable\nTypeOf\nTrace\n"; };
    tags.doAction(script(typeOf("second") + "Push \"first\"\nGetVariable\nPush \"tag\"\nGetMember\nTrace\n" +
                         "Push \"first\"\nGetVariable\nPush \"_x\"\nGetMember\nTrace\n" + typeOf("shape1") +
                         typeOf("shape2") + "Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 2);
    // The sprite is neither made again nor renamed; the shape shows the
    // new character under its old name, which stands for the root.
    EXPECT_EQ(played->lines, (Lines{"one 1", "undefined", "kept", "30", "movieclip", "undefined"}));
    const auto* shape = named(played->player->root(), "shape1");
    ASSERT_NE(shape, nullptr);
    // The shape's placement now shows character 4 though its name stayed shape1.
    EXPECT_EQ(shape->placement.characterId, 4);
}

TEST(ScriptStage, EachClipsEnterFrameComesJustBeforeItsFramesScripts)
{
    swf::TagWriter tags;
    defineTracingSprite(tags, 1, "a", 2);
    defineTracingSprite(tags, 2, "b", 2);
    // a is placed at depth 1 and b at depth 2, so b is the newer clip.
    tags.placeObject(place(1, 1, "a"));
    tags.placeObject(place(2, 2, "b"));
    std::string handlers;
    for (const char* name : {"a", "b"})
        handlers += std::string("Push \"") + name + "\"\nGetVariable\nPush \"onEnterFrame\"\n"
                    "DefineFunction - {\n" + traceOf(std::string(name) + " enter") + "}\nSetMember\n";
    tags.doAction(script(handlers));
    tags.showFrame();
    auto played = load(tags);
    // Tick 1 places both and runs their first frames; the handlers set then act on tick 2.
    ticks(*played, 2);
    // The newest clip first, each with its own event then its frame.
    EXPECT_EQ(played->lines, (Lines{"a 1", "b 1", "b enter", "b 2", "a enter", "a 2"}));
}

TEST(ScriptStage, AClipWaitingForItsUnloadHandlerKeepsOnlyChildrenThatWaitToo)
{
    swf::TagWriter tags;
    defineTracingSprite(tags, 1, "child", 1);
    swf::TagWriter inner;
    // Inside the outer sprite, plain has no unload handler and waiting will get one from the
    // script.
    inner.placeObject(place(1, 1, "plain"));
    inner.placeObject(place(2, 1, "waiting"));
    inner.showFrame();
    tags.defineSprite(2, 1, inner);
    tags.placeObject(place(1, 2, "outer"));
    // outer's onUnload traces typeof this.plain and this.waiting; waiting gets an onUnload of its
    // own.
    tags.doAction(script(R"(
        Push "outer"
        GetVariable
        Push "onUnload"
        DefineFunction - {
          Push "this"
          GetVariable
          Push "plain"
          GetMember
          TypeOf
          Trace
          Push "this"
          GetVariable
          Push "waiting"
          GetMember
          TypeOf
          Trace
        }
        SetMember
        Push "outer"
        GetVariable
        Push "waiting"
        GetMember
        Push "onUnload"
        DefineFunction - {
          Push "waiting unload"
          Trace
        }
        SetMember
    )"));
    tags.showFrame();
    // Frame 2 removes outer from the root.
    tags.removeObject({1, std::nullopt});
    tags.doAction(script("Stop\n"));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 2);
    // waiting's handler runs first, then outer's finds plain gone and waiting still a movieclip.
    EXPECT_EQ(played->lines, (Lines{"child 1", "child 1", "waiting unload", "undefined", "movieclip"}));
}

TEST(ScriptStage, AClipAGotoMakesAndRemovesHearsItsLoadOnlyIfItWaitsToUnload)
{
    swf::TagWriter tags;
    defineTracingSprite(tags, 1, "clip frame", 1);
    // The goto at frame 1 jumps past the frames that place and remove the two clips.
    tags.doAction(script("GotoFrame 3\nStop\n"));
    tags.showFrame();
    swf::PlaceObject waits = place(1, 1, "waits");
    // Encoded for version 6, matching the version load is given below.
    waits.clipActions = swf::encodeClipActions({{swf::kEventLoad, 0, assemble(traceOf("waits load"))},
                                                {swf::kEventUnload, 0, assemble(traceOf("waits unload"))}},
                                               6);
    swf::PlaceObject plain = place(2, 1, "plain");
    plain.clipActions = swf::encodeClipActions({{swf::kEventLoad, 0, assemble(traceOf("plain load"))}}, 6);
    tags.placeObject(waits);
    tags.placeObject(plain);
    tags.showFrame();
    tags.removeObject({1, std::nullopt});
    tags.removeObject({2, std::nullopt});
    tags.showFrame();
    auto played = load(tags, 6);
    ticks(*played, 2);
    // Only the clip with an unload handler hears load, then unload; plain's load never runs, and
    // neither clip's frame script traces.
    EXPECT_EQ(played->lines, (Lines{"waits load", "waits unload"}));
}

// A whole matrix from a script reaches the display list, shear included,
// and the scale and rotation read afterwards come from it, not from what
// was set before.
TEST(ScriptStage, ATransformMatrixSetsTheWholePlacementAndTheDerivedProperties)
{
    swf::TagWriter tags;
    swf::TagWriter empty;
    empty.showFrame();
    tags.defineSprite(1, 1, empty);
    tags.placeObject(place(1, 1, "mc"));
    const std::string get = "Push \"mc\"\nGetVariable\n";
    // _rotation 30 and _xscale 50 are set first so the reads can show the matrix replaced them.
    std::string source = get + "Push \"_rotation\", 30\nSetMember\n" + get + "Push \"_xscale\", 50\nSetMember\n";
    // mc.transform.matrix = new flash.geom.Matrix(0, 2, -3, 0, 10.26, -4)
    source += get + R"(
        Push "transform"
        GetMember
        Push "matrix", -4, 10.26, 0, -3, 2, 0, 6, "flash"
        GetVariable
        Push "geom"
        GetMember
        Push "Matrix"
        NewMethod
        SetMember
    )";
    // Arguments above were pushed last to first: new flash.geom.Matrix(0, 2, -3, 0, 10.26, -4).
    for (const char* name : {"_xscale", "_yscale", "_rotation", "_x", "_y"})
        source += get + "Push \"" + name + "\"\nGetMember\nTrace\n";
    source += get + "Push \"transform\"\nGetMember\nPush \"matrix\"\nGetMember\nTrace\n";
    tags.doAction(script(source));
    tags.showFrame();
    auto played = load(tags);
    ticks(*played, 1);
    // xscale is the length of (a, b) = 2, read as 200; yscale the length of (c, d) = 3, read as
    // 300; rotation 90. 10.26 pixels is 205.2 twips, kept as 205 whole twips, which reads back as
    // 10.25.
    const Lines expected = {"200", "300", "90", "10.25", "-4", "(a=0, b=2, c=-3, d=0, tx=10.25, ty=-4)"};
    EXPECT_EQ(played->lines, expected);
    const auto* mc = named(played->player->root(), "mc");
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(mc->placement.matrix.c, -3);
    // c lands as given, -3, and tx holds the 205 twips.
    EXPECT_EQ(mc->placement.matrix.tx, 205);
}
