// Display list rules of timelines, driven by movies built with the writer.
#include <gtest/gtest.h>

#include "player/display/Player.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"

using namespace player;
using swf::Matrix;
using swf::PlaceObject;
using swf::RemoveObject;

namespace {

swf::DefineShape dot(std::uint16_t id)
{
    swf::DefineShape def;
    def.id = id;
    def.bounds = {0, 20, 0, 20};
    return def;
}

PlaceObject place(std::uint16_t depth, std::uint16_t id, double x = 0)
{
    PlaceObject p;
    p.depth = depth;
    p.characterId = id;
    p.matrix = Matrix{1, 0, 0, 1, x, 0};
    return p;
}

PlaceObject move(std::uint16_t depth, double x)
{
    PlaceObject p;
    p.depth = depth;
    p.move = true;
    p.matrix = Matrix{1, 0, 0, 1, x, 0};
    return p;
}

std::unique_ptr<display::Player> play(const swf::TagWriter& tags)
{
    auto movie = std::make_shared<swf::Movie>(swf::parseMovie(swf::writeMovie({}, tags)));
    return std::make_unique<display::Player>(movie);
}

const display::DisplayObject* at(const display::MovieClip& clip, std::uint16_t depth)
{
    auto it = clip.displayList().find(depth);
    return it == clip.displayList().end() ? nullptr : &it->second;
}

}  // namespace

TEST(DisplayTimeline, PlaceMoveReplaceAndRemove)
{
    swf::TagWriter tags;
    tags.defineShape(dot(1));
    tags.defineShape(dot(2));
    tags.setBackgroundColor({10, 20, 30, 255});
    PlaceObject first = place(5, 1, 100);
    first.name = "a";
    first.clipDepth = 9;
    tags.placeObject(first);
    tags.showFrame();
    PlaceObject moved = move(5, 300);
    moved.ratio = 1000;
    tags.placeObject(moved);
    tags.showFrame();
    PlaceObject swap = move(5, 400);
    swap.characterId = 2;
    tags.placeObject(swap);
    tags.showFrame();
    tags.removeObject({5, std::nullopt});
    tags.placeObject(move(7, 1));  // moving nothing places nothing
    tags.showFrame();

    auto player = play(tags);
    player->tick();
    const auto& root = player->root();
    ASSERT_NE(at(root, 5), nullptr);
    EXPECT_EQ(player->background(), (swf::Rgba{10, 20, 30, 255}));
    EXPECT_EQ(at(root, 5)->placement.name, "a");
    EXPECT_EQ(at(root, 5)->placement.clipDepth, 9);
    player->tick();
    EXPECT_EQ(at(root, 5)->placement.matrix.tx, 300);
    EXPECT_EQ(at(root, 5)->placement.ratio, 1000);
    EXPECT_EQ(at(root, 5)->placement.name, "a");  // kept by a move
    player->tick();
    EXPECT_EQ(at(root, 5)->placement.characterId, 2);
    EXPECT_EQ(at(root, 5)->placement.matrix.tx, 400);
    player->tick();
    EXPECT_TRUE(root.displayList().empty());
    EXPECT_EQ(player->instanceCount(), 0u);
    player->tick();  // loops back to frame 1
    EXPECT_EQ(root.currentFrame(), 1);
    EXPECT_EQ(at(root, 5)->placement.matrix.tx, 100);
}

TEST(DisplayTimeline, RewindKeepsInstancesWhosePlacementPersists)
{
    // Sprite 3 counts its own frames; its instances tell us whether a rewind
    // kept them (same object, timeline still advanced) or made new ones.
    swf::TagWriter tags;
    tags.defineShape(dot(1));
    swf::TagWriter inner;
    inner.placeObject(place(1, 1));
    inner.showFrame();
    inner.showFrame();
    inner.showFrame();
    tags.defineSprite(3, 3, inner);
    tags.placeObject(place(1, 3));   // persists through every frame
    tags.placeObject(place(2, 3));   // replaced in frame 3 by a new placement
    tags.showFrame();
    tags.placeObject(move(1, 50));   // moved, but the same instance
    tags.showFrame();
    tags.removeObject({2, std::nullopt});
    PlaceObject other = place(2, 3, 20);
    other.ratio = 1;  // another ratio: not taken for the same instance
    tags.placeObject(other);
    tags.showFrame();

    auto player = play(tags);
    player->tick();
    player->tick();
    player->tick();
    auto& root = player->root();
    ASSERT_EQ(root.currentFrame(), 3);
    const display::MovieClip* kept = at(root, 1)->clip.get();
    const display::MovieClip* replaced = at(root, 2)->clip.get();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->currentFrame(), 3);
    EXPECT_EQ(replaced->currentFrame(), 1);

    root.gotoFrame(1);
    EXPECT_EQ(root.currentFrame(), 1);
    EXPECT_EQ(at(root, 1)->clip.get(), kept);
    EXPECT_EQ(at(root, 1)->placement.matrix.tx, 0);  // timeline properties restored
    EXPECT_EQ(kept->currentFrame(), 3);
    EXPECT_NE(at(root, 2)->clip.get(), nullptr);
    EXPECT_EQ(at(root, 2)->clip->currentFrame(), 1);  // a fresh instance

    const display::MovieClip* secondAtFrame1 = at(root, 2)->clip.get();
    root.gotoFrame(2);  // forwards: frames run in order, nothing rebuilt
    EXPECT_EQ(at(root, 2)->clip.get(), secondAtFrame1);
    EXPECT_EQ(at(root, 1)->placement.matrix.tx, 50);
    root.gotoFrame(99);  // clamped to the last frame
    EXPECT_EQ(root.currentFrame(), 3);
    EXPECT_EQ(at(root, 2)->placement.matrix.tx, 20);
    EXPECT_EQ(player->instanceCount(), 4u);  // two sprites with one shape each
}

TEST(DisplayTimeline, SpritesAdvanceEveryFrameAndStopWhenAsked)
{
    swf::TagWriter tags;
    tags.defineShape(dot(1));
    swf::TagWriter inner;
    inner.placeObject(place(1, 1, 0));
    inner.showFrame();
    inner.placeObject(move(1, 10));
    inner.showFrame();
    tags.defineSprite(2, 2, inner);
    tags.placeObject(place(1, 2));
    tags.showFrame();

    auto player = play(tags);
    player->tick();
    auto* clip = at(player->root(), 1)->clip.get();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->currentFrame(), 1);  // a new sprite shows its first frame
    player->tick();
    EXPECT_EQ(clip->currentFrame(), 2);  // the one-frame root stays, the sprite moves on
    EXPECT_EQ(at(*clip, 1)->placement.matrix.tx, 10);
    player->tick();
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->stop();
    player->tick();
    EXPECT_EQ(clip->currentFrame(), 1);
}

TEST(DisplayTimeline, SelfNestingSpritesAreBounded)
{
    // Sprite 1 holds two copies of itself: unbounded, that is 2^n instances.
    swf::TagWriter tags;
    swf::TagWriter inner;
    inner.placeObject(place(1, 1));
    inner.placeObject(place(2, 1));
    inner.showFrame();
    tags.defineSprite(1, 1, inner);
    tags.placeObject(place(1, 1));
    tags.showFrame();
    auto player = play(tags);
    player->tick();
    EXPECT_LE(player->instanceCount(), display::PlayerContext::kMaxInstances);
    EXPECT_GT(player->instanceCount(), 1000u);
}

TEST(DisplayTimeline, RewindSparesTimelineObjectsAtScriptDepths)
{
    // Frame 2 places one sprite at an ordinary depth and one among the
    // depths scripts use; going back to frame 1 clears only the first.
    swf::TagWriter tags;
    swf::TagWriter inner;
    inner.showFrame();
    tags.defineSprite(3, 1, inner);
    tags.showFrame();
    tags.placeObject(place(10, 3));
    tags.placeObject(place(30000, 3));
    tags.showFrame();

    auto player = play(tags);
    player->tick();
    player->tick();
    auto& root = player->root();
    ASSERT_NE(at(root, 10), nullptr);
    const display::DisplayObject* high = at(root, 30000);
    ASSERT_NE(high, nullptr);
    root.gotoFrame(1);
    EXPECT_EQ(at(root, 10), nullptr);
    EXPECT_EQ(at(root, 30000), high);
}

TEST(DisplayTimeline, OnlyPlacementsWithoutANameAreNumbered)
{
    swf::TagWriter tags;
    swf::TagWriter inner;
    inner.showFrame();
    tags.defineSprite(3, 1, inner);
    PlaceObject empty = place(1, 3);
    empty.name = "";
    tags.placeObject(empty);
    tags.placeObject(place(2, 3));
    PlaceObject named = place(3, 3);
    named.name = "n";
    tags.placeObject(named);
    tags.placeObject(place(4, 3));
    tags.showFrame();

    auto player = play(tags);
    player->tick();
    const auto& root = player->root();
    const std::pair<std::uint16_t, const char*> expected[] = {
        {1, ""}, {2, "instance1"}, {3, "n"}, {4, "instance2"}};
    for (const auto& [depth, name] : expected) {
        ASSERT_NE(at(root, depth), nullptr) << depth;
        EXPECT_EQ(at(root, depth)->placement.name, name) << depth;
    }
}

TEST(DisplayTimeline, RewindKeepsTheSameCharacterAtTheSameRatio)
{
    // Frame 2 replaces "a" by "b", the same sprite at the same ratio; going
    // back to frame 1 keeps "b" as it is instead of making "a" again.
    swf::TagWriter tags;
    swf::TagWriter inner;
    inner.showFrame();
    tags.defineSprite(3, 1, inner);
    PlaceObject a = place(2, 3);
    a.name = "a";
    tags.placeObject(a);
    tags.showFrame();
    tags.removeObject({2, std::nullopt});
    PlaceObject b = place(2, 3, 40);
    b.name = "b";
    tags.placeObject(b);
    tags.showFrame();

    auto player = play(tags);
    player->tick();
    player->tick();
    auto& root = player->root();
    const display::DisplayObject* second = at(root, 2);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->placement.name, "b");
    root.gotoFrame(1);
    EXPECT_EQ(at(root, 2), second);
    EXPECT_EQ(second->placement.name, "b");
    EXPECT_EQ(second->placement.matrix.tx, 0);  // the frame's transform
}
