#include "player/display/MovieClip.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <tuple>
#include <vector>

#include "player/display/ScriptStage.h"
#include "player/sound/TimelineSounds.h"

namespace player::display {

namespace {

// What the placement at a depth becomes after a PlaceObject tag; nothing
// when the tag has no effect there.
std::optional<Placement> nextPlacement(const Placement* existing, const swf::PlaceObject& tag,
                                       PlacementOrigin origin)
{
    if (tag.move && existing != nullptr) {
        Placement moved = *existing;
        moved.update(tag);
        if (tag.characterId && *tag.characterId != moved.characterId) {
            moved.characterId = *tag.characterId;
            moved.origin = origin;
        }
        return moved;
    }
    if (!tag.characterId)
        return std::nullopt;
    Placement fresh;
    fresh.depth = tag.depth;
    fresh.characterId = *tag.characterId;
    fresh.origin = origin;
    fresh.update(tag);
    return fresh;
}

// Whether a move onto `replacement` keeps the object that shows `current`.
bool keepsInstance(const swf::Character& current, const swf::Character& replacement)
{
    const bool sprites =
        std::holds_alternative<swf::DefineSprite>(current) && std::holds_alternative<swf::DefineSprite>(replacement);
    const bool buttons =
        std::holds_alternative<swf::DefineButton>(current) && std::holds_alternative<swf::DefineButton>(replacement);
    return sprites || buttons;
}

bool sameText(const std::string& a, const std::string& b, bool caseSensitive)
{
    if (caseSensitive)
        return a == b;
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A timeline update of an object a script may have taken over.
void applyTimeline(DisplayObject& object, const Placement& next)
{
    swf::Matrix matrix = object.placement.matrix;
    swf::ColorTransform color = object.placement.colorTransform;
    std::string name = object.placement.name;
    object.placement = next;
    // Once a script changed the object the timeline no longer moves or
    // tints it.
    if (object.matrixByScript || object.colorByScript) {
        object.placement.matrix = matrix;
        object.placement.colorTransform = color;
    } else {
        object.transformKnown = false;
    }
    // A move, even one that swaps the character, keeps the instance's
    // name: the name only counts when the object is made.
    object.placement.name = name;
}

}  // namespace

MovieClip::MovieClip(PlayerContext& context, const swf::Timeline& timeline, int nesting, DisplayObject* owner)
    : context_(context), timeline_(timeline), nesting_(nesting), owner_(owner)
{
    sequence_ = ++context_.clipsCreated;
    context_.clips[sequence_] = this;
}

MovieClip::~MovieClip()
{
    context_.clips.erase(sequence_);
    context_.instances -= list_.size();
    if (context_.sounds)
        context_.sounds->timelineRemoved(this);
}

void MovieClip::enter()
{
    if (current_ == 0 && !timeline_.frames.empty())
        runFrame(0, FrameMode::Scripts);
}

void MovieClip::step()
{
    dropParked();
    if (!playing_ || frameCount() <= 1 || unloaded())
        return;
    if (current_ < frameCount()) {
        runFrame(current_, FrameMode::Scripts);
    } else if (timeline_.complete ||
               (!timeline_.lastFrameOpen && (owner_ == nullptr || owner_->parent == nullptr))) {
        rebuildTo(1);
        if (context_.stage)
            context_.stage->queueFrameScripts(*this, timeline_.frames[0]);
    }
}

void MovieClip::stop()
{
    if (playing_ && context_.sounds)
        context_.sounds->timelineJumped(this);
    playing_ = false;
}

void MovieClip::gotoFrame(int frame)
{
    if (timeline_.frames.empty())
        return;
    frame = std::clamp(frame, 1, frameCount());
    if (frame == current_)
        return;
    if (context_.sounds)
        context_.sounds->timelineJumped(this);
    if (frame > current_) {
        while (current_ < frame - 1)
            runFrame(current_, FrameMode::Silent);
        runFrame(current_, FrameMode::Scripts);
    } else {
        rebuildTo(frame);
        if (context_.stage)
            context_.stage->queueFrameScripts(*this, timeline_.frames[static_cast<std::size_t>(frame - 1)]);
    }
}

int MovieClip::frameOfLabel(const std::string& label) const { return frameOfLabel(label, true); }

int MovieClip::frameOfLabel(const std::string& label, bool caseSensitive) const
{
    for (std::size_t i = 0; i < timeline_.frames.size(); ++i)
        for (const auto& name : timeline_.frames[i].labels)
            if (sameText(name, label, caseSensitive))
                return static_cast<int>(i) + 1;
    return 0;
}

void MovieClip::runFrame(int index, FrameMode mode)
{
    const auto& frame = timeline_.frames[static_cast<std::size_t>(index)];
    const bool scripts = mode == FrameMode::Scripts;
    current_ = index + 1;
    // Init scripts of a frame come before its placements wherever their
    // tags sit, so the classes they register are there for the clips placed.
    if (context_.stage)
        for (const auto& tag : frame.tags)
            if (const auto* init = std::get_if<swf::DoInitAction>(&tag))
                context_.stage->queueInitActions(*this, *init);
    for (std::size_t i = 0; i < frame.tags.size(); ++i) {
        const auto& tag = frame.tags[i];
        if (const auto* placeTag = std::get_if<swf::PlaceObject>(&tag)) {
            place(*placeTag, {static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(i)}, scripts);
        } else if (const auto* removeTag = std::get_if<swf::RemoveObject>(&tag)) {
            // Whatever sits at the depth goes, even a clip a script swapped
            // there; only clips scripts made are out of the timeline's reach.
            auto it = list_.find(removeTag->depth);
            if (it != list_.end() && !it->second.madeByScript)
                erase(it);
        } else if (const auto* background = std::get_if<swf::SetBackgroundColor>(&tag)) {
            if (nesting_ == 0)
                context_.background = background->color;
        } else if (const auto* action = std::get_if<swf::DoAction>(&tag)) {
            if (scripts && context_.stage)
                context_.stage->queueActions(*this, action->actions);
        } else if (scripts && context_.sounds) {
            if (const auto* start = std::get_if<swf::StartSound>(&tag))
                context_.sounds->startSound(*start, this);
            else if (const auto* head = std::get_if<swf::SoundStreamHead>(&tag))
                context_.sounds->streamHead(*head, this);
            else if (const auto* block = std::get_if<swf::SoundStreamBlock>(&tag))
                context_.sounds->streamBlock(*block, this, index);
        }
    }
}

void MovieClip::place(const swf::PlaceObject& tag, PlacementOrigin origin, bool shown)
{
    auto it = list_.find(tag.depth);
    if (it != list_.end() && it->second.scriptCreated)
        return;  // the depth was taken over by a script
    if (!tag.move && it != list_.end()) {
        // A new object cannot take a depth in use. For movies of version 7
        // on, the old player said so in its log for a frame it showed (not
        // one a goto passed through); version 6 ones were refused silently.
        // Version 5 and older stack the new object over the one already
        // there, both named and both shown.
        const int version = context_.dictionary.movie().header.version;
        if (version >= 6) {
            if (shown && context_.stage && version >= 7)
                context_.stage->trace("Warning: Failed to place object at depth " + std::to_string(tag.depth) + ".");
            return;
        }
        auto fresh = nextPlacement(nullptr, tag, origin);
        if (fresh && context_.instances < PlayerContext::kMaxInstances)
            emplaceObject(tag.depth, *fresh, &tag);
        return;
    }
    const Placement* existing = it != list_.end() ? &it->second.placement : nullptr;
    auto next = nextPlacement(existing, tag, origin);
    if (!next)
        return;
    if (tag.move && existing != nullptr && existing->characterId != next->characterId) {
        // A sprite or button moved onto another character of its kind stays
        // the instance scripts know; only its place and colour follow the tag.
        const swf::Character* replacement = context_.dictionary.find(next->characterId);
        if (it->second.character && replacement && keepsInstance(*it->second.character, *replacement)) {
            next->characterId = existing->characterId;
            next->origin = existing->origin;
        }
        // Whatever replaces it answers to the old name: a name is given
        // when an object is made, and this one was made by an earlier tag.
        next->name = existing->name;
    }
    if (existing != nullptr && existing->origin == next->origin &&
        existing->characterId == next->characterId) {
        applyTimeline(it->second, *next);
        return;
    }
    if (it != list_.end())
        erase(it);
    if (context_.instances >= PlayerContext::kMaxInstances)
        return;
    emplaceObject(tag.depth, *next, &tag);
}

DisplayObject& MovieClip::emplaceObject(int depth, const Placement& placement, const swf::PlaceObject* tag)
{
    DisplayObject& object = newEntry(depth);
    object.placement = placement;
    object.parent = this;
    object.depth = depth;
    object.character = context_.dictionary.find(placement.characterId);
    ++context_.instances;
    // A tag naming its object, even with an empty name, takes no number.
    const bool named = tag != nullptr && tag->name.has_value();
    if (!named && object.placement.name.empty() && object.character &&
        (std::holds_alternative<swf::DefineSprite>(*object.character) ||
                                          std::holds_alternative<swf::DefineEditText>(*object.character) ||
                                          std::holds_alternative<swf::DefineButton>(*object.character)))
        object.placement.name = "instance" + std::to_string(++context_.unnamedInstances);
    const auto* sprite = object.character ? std::get_if<swf::DefineSprite>(object.character) : nullptr;
    if (sprite && nesting_ + 1 < PlayerContext::kMaxNesting)
        object.clip = std::make_unique<MovieClip>(context_, sprite->timeline, nesting_ + 1, &object);
    if (context_.stage)
        context_.stage->objectCreated(object, tag);
    if (object.clip)
        object.clip->enter();
    if (context_.stage)
        context_.stage->objectEntered(object);
    return object;
}

DisplayObject* MovieClip::addObject(int depth, const swf::Character* character, std::uint16_t characterId,
                                    const std::string& name)
{
    auto it = list_.find(depth);
    if (it != list_.end())
        erase(it);
    if (context_.instances >= PlayerContext::kMaxInstances)
        return nullptr;
    Placement placement;
    placement.depth = static_cast<std::uint16_t>(std::clamp(depth, 0, 65535));
    placement.characterId = characterId;
    placement.name = name;
    DisplayObject& object = newEntry(depth);
    object.placement = placement;
    object.parent = this;
    object.depth = depth;
    object.scriptCreated = true;
    object.madeByScript = true;
    object.character = character;
    ++context_.instances;
    const auto* sprite = character ? std::get_if<swf::DefineSprite>(character) : nullptr;
    static const swf::Timeline kEmpty;
    if (nesting_ + 1 < PlayerContext::kMaxNesting && (sprite || character == nullptr))
        object.clip = std::make_unique<MovieClip>(context_, sprite ? sprite->timeline : kEmpty, nesting_ + 1,
                                                  &object);
    return &object;
}

DisplayObject* MovieClip::placeRecord(int depth, const Placement& placement)
{
    auto it = list_.find(depth);
    if (it != list_.end())
        erase(it);
    if (context_.instances >= PlayerContext::kMaxInstances)
        return nullptr;
    return &emplaceObject(depth, placement, nullptr);
}

void MovieClip::removeAt(int depth)
{
    auto it = list_.find(depth);
    if (it != list_.end())
        erase(it);
}

void MovieClip::discardAt(int depth)
{
    auto it = list_.find(depth);
    if (it != list_.end())
        drop(it);
}

void MovieClip::swapDepths(int from, int to)
{
    if (from == to)
        return;
    auto a = list_.extract(from);
    if (a.empty())
        return;
    auto b = list_.extract(to);
    a.key() = to;
    a.mapped().depth = to;
    if (!b.empty()) {
        b.key() = from;
        b.mapped().depth = from;
        list_.insert(std::move(b));
    }
    list_.insert(std::move(a));
}

void MovieClip::erase(DisplayList::iterator it)
{
    const bool wait = context_.stage && context_.stage->objectUnloading(it->second) && it->first >= 0;
    if (!wait) {
        drop(it);
        return;
    }
    const int parked = -1 - it->first;
    // The node moves, the object in it stays where it is: script objects
    // point at it.
    auto node = list_.extract(it);
    node.key() = parked;
    node.mapped().depth = parked;
    node.mapped().unloaded = true;
    list_.insert(std::move(node));
}

DisplayObject& MovieClip::newEntry(int depth)
{
    return list_.emplace(std::piecewise_construct, std::forward_as_tuple(depth), std::forward_as_tuple())->second;
}

void MovieClip::drop(DisplayList::iterator it)
{
    if (context_.stage)
        context_.stage->objectGone(it->second);
    list_.erase(it);
    --context_.instances;
}

void MovieClip::dropParked()
{
    while (!list_.empty() && list_.begin()->first < 0)
        drop(list_.begin());
}

bool MovieClip::unloaded() const
{
    for (const MovieClip* clip = this; clip != nullptr; clip = clip->parent())
        if (clip->owner_ != nullptr && clip->owner_->unloaded)
            return true;
    return false;
}

void MovieClip::rebuildTo(int frame)
{
    // Replay the timeline's placements from frame 1 without touching anything.
    std::map<int, Placement> target;
    std::map<int, const swf::PlaceObject*> tags;
    std::optional<swf::Rgba> background;
    for (int f = 0; f < frame; ++f) {
        const auto& frameTags = timeline_.frames[static_cast<std::size_t>(f)].tags;
        for (std::size_t i = 0; i < frameTags.size(); ++i) {
            if (const auto* placeTag = std::get_if<swf::PlaceObject>(&frameTags[i])) {
                auto it = target.find(placeTag->depth);
                auto next = nextPlacement(it != target.end() ? &it->second : nullptr, *placeTag,
                                          {static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(i)});
                if (next) {
                    if (!(it != target.end() && it->second.origin == next->origin))
                        tags[placeTag->depth] = placeTag;
                    target[placeTag->depth] = std::move(*next);
                }
            } else if (const auto* removeTag = std::get_if<swf::RemoveObject>(&frameTags[i])) {
                target.erase(removeTag->depth);
            } else if (const auto* color = std::get_if<swf::SetBackgroundColor>(&frameTags[i])) {
                background = color->color;
            } else if (const auto* init = std::get_if<swf::DoInitAction>(&frameTags[i])) {
                if (context_.stage)
                    context_.stage->queueInitActions(*this, *init);
            }
        }
    }
    // Instances created by the same tag survive with the timeline's
    // properties; other timeline instances go unless a script moved them.
    // What a script made stays at a script depth but goes from a timeline
    // depth, however it got there.
    std::vector<int> gone;
    for (auto& [depth, object] : list_) {
        if (object.unloaded)
            continue;
        if (object.scriptCreated) {
            if (object.madeByScript && depth < kScriptDepthOffset)
                gone.push_back(depth);
            continue;
        }
        auto wanted = target.find(depth);
        const Placement& have = object.placement;
        if (wanted != target.end() && wanted->second.characterId == have.characterId &&
            wanted->second.origin == have.origin) {
            applyTimeline(object, wanted->second);
        } else if (wanted != target.end() && wanted->second.characterId == have.characterId &&
                   wanted->second.ratio == have.ratio) {
            // Another tag placed the same character with the same ratio:
            // the old player took that for the same instance and kept it,
            // name and all.
            Placement kept = wanted->second;
            kept.name = have.name;
            kept.origin = have.origin;
            applyTimeline(object, kept);
        } else if (depth < kScriptDepthOffset)
            gone.push_back(depth);
        // The timeline placed it among the scripts' depths: like a script's
        // clip it outlives the rewind.
    }
    for (int depth : gone) {
        auto it = list_.find(depth);
        if (it != list_.end())
            erase(it);
    }
    current_ = frame;
    for (const auto& [depth, placement] : target) {
        if (list_.count(depth) != 0 || context_.instances >= PlayerContext::kMaxInstances)
            continue;
        emplaceObject(depth, placement, tags[depth]);
    }
    if (background && nesting_ == 0)
        context_.background = *background;
}

}  // namespace player::display
