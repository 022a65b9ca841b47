#include "player/display/MovieClip.h"

#include <algorithm>
#include <optional>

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

}  // namespace

MovieClip::MovieClip(PlayerContext& context, const swf::Timeline& timeline, int nesting)
    : context_(context), timeline_(timeline), nesting_(nesting)
{
}

MovieClip::~MovieClip() { context_.instances -= list_.size(); }

void MovieClip::enter()
{
    if (current_ == 0 && !timeline_.frames.empty())
        runFrame(0);
}

void MovieClip::advance()
{
    for (auto& [depth, object] : list_)
        if (object.clip)
            object.clip->advance();
    if (!playing_ || frameCount() <= 1)
        return;
    if (current_ < frameCount())
        runFrame(current_);
    else
        rebuildTo(1);
}

void MovieClip::gotoFrame(int frame)
{
    if (timeline_.frames.empty())
        return;
    frame = std::clamp(frame, 1, frameCount());
    if (frame > current_) {
        while (current_ < frame)
            runFrame(current_);
    } else if (frame < current_) {
        rebuildTo(frame);
    }
}

int MovieClip::frameOfLabel(const std::string& label) const
{
    for (std::size_t i = 0; i < timeline_.frames.size(); ++i)
        for (const auto& name : timeline_.frames[i].labels)
            if (name == label)
                return static_cast<int>(i) + 1;
    return 0;
}

void MovieClip::runFrame(int index)
{
    const auto& frame = timeline_.frames[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < frame.tags.size(); ++i) {
        const auto& tag = frame.tags[i];
        if (const auto* placeTag = std::get_if<swf::PlaceObject>(&tag)) {
            place(*placeTag, {static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(i)});
        } else if (const auto* removeTag = std::get_if<swf::RemoveObject>(&tag)) {
            remove(removeTag->depth);
        } else if (const auto* background = std::get_if<swf::SetBackgroundColor>(&tag)) {
            if (nesting_ == 0)
                context_.background = background->color;
        }
    }
    current_ = index + 1;
}

void MovieClip::place(const swf::PlaceObject& tag, PlacementOrigin origin)
{
    auto it = list_.find(tag.depth);
    const Placement* existing = it != list_.end() ? &it->second.placement : nullptr;
    auto next = nextPlacement(existing, tag, origin);
    if (!next)
        return;
    if (existing != nullptr && existing->origin == next->origin &&
        existing->characterId == next->characterId) {
        it->second.placement = std::move(*next);
        return;
    }
    remove(tag.depth);
    if (context_.instances >= PlayerContext::kMaxInstances)
        return;
    list_.emplace(tag.depth, makeObject(*next));
}

void MovieClip::remove(std::uint16_t depth)
{
    if (list_.erase(depth) != 0)
        --context_.instances;
}

DisplayObject MovieClip::makeObject(const Placement& placement)
{
    DisplayObject object;
    object.placement = placement;
    object.character = context_.dictionary.find(placement.characterId);
    ++context_.instances;
    if (const auto* sprite = std::get_if<swf::DefineSprite>(object.character)) {
        if (nesting_ + 1 < PlayerContext::kMaxNesting) {
            object.clip = std::make_unique<MovieClip>(context_, sprite->timeline, nesting_ + 1);
            object.clip->enter();
        }
    }
    return object;
}

void MovieClip::rebuildTo(int frame)
{
    // Replay the timeline's placements from frame 1 without touching anything.
    std::map<std::uint16_t, Placement> target;
    std::optional<swf::Rgba> background;
    for (int f = 0; f < frame; ++f) {
        const auto& tags = timeline_.frames[static_cast<std::size_t>(f)].tags;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (const auto* placeTag = std::get_if<swf::PlaceObject>(&tags[i])) {
                auto it = target.find(placeTag->depth);
                auto next = nextPlacement(it != target.end() ? &it->second : nullptr, *placeTag,
                                          {static_cast<std::uint32_t>(f),
                                           static_cast<std::uint32_t>(i)});
                if (next)
                    target[placeTag->depth] = std::move(*next);
            } else if (const auto* removeTag = std::get_if<swf::RemoveObject>(&tags[i])) {
                target.erase(removeTag->depth);
            } else if (const auto* color = std::get_if<swf::SetBackgroundColor>(&tags[i])) {
                background = color->color;
            }
        }
    }
    // Instances created by the same tag survive with the timeline's
    // properties; everything else goes.
    for (auto it = list_.begin(); it != list_.end();) {
        auto wanted = target.find(it->first);
        const Placement& have = it->second.placement;
        if (wanted != target.end() && wanted->second.characterId == have.characterId &&
            wanted->second.origin == have.origin) {
            it->second.placement = wanted->second;
            ++it;
        } else {
            it = list_.erase(it);
            --context_.instances;
        }
    }
    for (const auto& [depth, placement] : target) {
        if (list_.count(depth) != 0 || context_.instances >= PlayerContext::kMaxInstances)
            continue;
        list_.emplace(depth, makeObject(placement));
    }
    if (background && nesting_ == 0)
        context_.background = *background;
    current_ = frame;
}

}  // namespace player::display
