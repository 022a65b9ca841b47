/*
 * Implements the Host calls over a tree of Clip records, each owned by its parent and paired with
 * a VM clip object whose handle is the Clip's address; of() turns such an object back into its
 * Clip. start must run before addChild or any lookup, since those use vm_ and root_. Only level 0
 * exists. Child names match case-insensitively below version 7. Frame moves clamp into
 * 1..totalFrames and record the goto as pending. clipObjects walks the whole tree so every clip
 * object can serve as a collection root.
 */
#include "FakeHost.h"

#include <cmath>

namespace avm1test {

using namespace player::avm1;

// A second call replaces vm_ and root_, destroying the earlier VM and clip tree.
Vm& FakeHost::start(int swfVersion, VmLimits limits)
{
    vm_ = std::make_unique<Vm>(*this, swfVersion, limits);
    root_ = std::make_unique<Clip>();
    // The Clip's address becomes the object's handle, which of() casts back. Each Clip sits in its
    // own unique_ptr, so its address stays fixed while sibling vectors grow.
    root_->object = vm_->makeClip(reinterpret_cast<std::uintptr_t>(root_.get()));
    return *vm_;
}

FakeHost::Clip& FakeHost::addChild(Clip& parentClip, const std::string& childName)
{
    auto c = std::make_unique<Clip>();
    c->name = childName;
    c->parent = &parentClip;
    // Depth counts from 1 in the order children are added: the third child of a clip gets depth 3.
    c->depth = static_cast<int>(parentClip.children.size()) + 1;
    c->object = vm_->makeClip(reinterpret_cast<std::uintptr_t>(c.get()));
    parentClip.children.push_back(std::move(c));
    return *parentClip.children.back();
}

ClipObject* FakeHost::level(int number)
{
    // Any number other than 0 finds nothing, and so does 0 before start has run.
    return number == 0 && root_ ? root_->object : nullptr;
}

ClipObject* FakeHost::parent(ClipObject* clip)
{
    Clip* p = of(clip).parent;
    return p ? p->object : nullptr;
}

ClipObject* FakeHost::child(ClipObject* clip, std::string_view childName)
{
    // Sizes are compared first, then byte by byte. From version 7 the match is exact; below it
    // each byte goes through tolower, so "MC" finds "mc" in version 6 but not in version 7.
    bool caseSensitive = vm_->version() >= 7;
    for (auto& c : of(clip).children) {
        if (c->name.size() != childName.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < childName.size() && same; ++i)
            same = caseSensitive ? c->name[i] == childName[i]
                                 : std::tolower(static_cast<unsigned char>(c->name[i])) ==
                                       std::tolower(static_cast<unsigned char>(childName[i]));
        if (same) return c->object;
    }
    return nullptr;
}

std::vector<std::string> FakeHost::childNames(ClipObject* clip)
{
    std::vector<std::string> names;
    // Inserting each name at the front lists children newest first: adding a, b and c yields c, b,
    // a.
    for (auto& c : of(clip).children) names.insert(names.begin(), c->name);
    return names;
}

std::string FakeHost::name(ClipObject* clip)
{
    return of(clip).name;
}

int FakeHost::levelOf(ClipObject* clip)
{
    // Every clip with a parent reports -1; only the root answers 0.
    return of(clip).parent ? -1 : 0;
}

Value FakeHost::getProperty(Vm& vm, ClipObject* clip, ClipProperty property)
{
    Clip& c = of(clip);
    switch (property) {
    case ClipProperty::X: return Value(c.geometry[0]);
    case ClipProperty::Y: return Value(c.geometry[1]);
    case ClipProperty::XScale: return Value(c.geometry[2]);
    case ClipProperty::YScale: return Value(c.geometry[3]);
    case ClipProperty::CurrentFrame: return Value(c.currentFrame);
    case ClipProperty::TotalFrames:
    // FramesLoaded reads totalFrames, so every frame counts as loaded.
    case ClipProperty::FramesLoaded: return Value(c.totalFrames);
    case ClipProperty::Alpha: return Value(c.alpha);
    case ClipProperty::Visible: return Value(c.visible);
    case ClipProperty::Rotation: return Value(c.rotation);
    case ClipProperty::Width:
    // Width and height always read 0 here, whatever the geometry.
    case ClipProperty::Height: return Value(0.0);
    case ClipProperty::Target: return Value(vm.targetPath(clip, true));
    case ClipProperty::Name: return Value(c.name);
    case ClipProperty::Url: return Value("file:///test.swf");
    case ClipProperty::Quality: return Value("HIGH");
    case ClipProperty::HighQuality: return Value(1);
    case ClipProperty::FocusRect: return Value(true);
    case ClipProperty::SoundBufTime: return Value(5);
    case ClipProperty::DropTarget: return Value("");
    case ClipProperty::XMouse:
    case ClipProperty::YMouse: return Value(0.0);
    }
    return Value();
}

void FakeHost::setProperty(Vm& vm, ClipObject* clip, ClipProperty property, const Value& value)
{
    Clip& c = of(clip);
    // The value is converted to a number up front for every property, even Visible and Name, which
    // then convert it again their own way.
    double n = vm.toNumber(value);
    auto setIfNumber = [&](double& slot) {
        // A value that converts to NaN leaves the slot unchanged: setting _x to "abc" keeps the
        // old _x.
        if (!std::isnan(n)) slot = n;
    };
    switch (property) {
    case ClipProperty::X: setIfNumber(c.geometry[0]); break;
    case ClipProperty::Y: setIfNumber(c.geometry[1]); break;
    case ClipProperty::XScale: setIfNumber(c.geometry[2]); break;
    case ClipProperty::YScale: setIfNumber(c.geometry[3]); break;
    case ClipProperty::Alpha: setIfNumber(c.alpha); break;
    case ClipProperty::Rotation: setIfNumber(c.rotation); break;
    case ClipProperty::Visible: c.visible = vm.toBoolean(value); break;
    case ClipProperty::Name: c.name = vm.toString(value); break;
    // Every other property ignores writes.
    default: break;
    }
}

void FakeHost::gotoFrame(ClipObject* clip, int frame, bool playAfter)
{
    Clip& c = of(clip);
    // Frame 0 becomes 1, and frame 9 in a 5-frame clip becomes 5. The pending goto and the current
    // frame both take the clamped number.
    if (frame < 1) frame = 1;
    if (frame > c.totalFrames) frame = c.totalFrames;
    c.pendingFrame = frame;
    c.currentFrame = frame;
    c.playing = playAfter;
}

int FakeHost::frameOfLabel(ClipObject* clip, std::string_view label)
{
    Clip& c = of(clip);
    auto it = c.labels.find(std::string(label));
    return it == c.labels.end() ? 0 : it->second;
}

void FakeHost::nextFrame(ClipObject* clip)
{
    Clip& c = of(clip);
    // The frame is already kept within range here and clamped again by gotoFrame. Both nextFrame
    // and prevFrame leave the clip stopped.
    gotoFrame(clip, std::min(c.currentFrame + 1, c.totalFrames), false);
}

void FakeHost::prevFrame(ClipObject* clip)
{
    Clip& c = of(clip);
    gotoFrame(clip, std::max(c.currentFrame - 1, 1), false);
}

std::vector<Object*> FakeHost::clipObjects()
{
    std::vector<Object*> out;
    // Depth-first walk with an explicit stack, each parent emitted before its children. It
    // dereferences root_, so start must already have run.
    std::vector<Clip*> pending{root_.get()};
    while (!pending.empty()) {
        Clip* c = pending.back();
        pending.pop_back();
        out.push_back(c->object);
        for (auto& ch : c->children) pending.push_back(ch.get());
    }
    return out;
}

}  // namespace avm1test
