#include "player/display/ScriptStage.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

#include "player/avm1/builtins/CaseTable.h"
#include "player/display/LocalFiles.h"
#include "player/display/HtmlText.h"
#include "player/display/BlendModeNames.h"
#include "player/display/MovieClip.h"
#include "player/display/TextFieldState.h"
#include "player/display/WindowPlacement.h"
#include "player/swf/SwfError.h"

namespace player::display {

using avm1::ClipObject;
using avm1::Value;

namespace {

// Script depths above this are refused, as the old player did.
constexpr int kMaxScriptDepth = 2130690044;
// Key codes of the keys that move the focus.
constexpr int kTabKey = 9;
constexpr int kShiftKey = 16;

double steadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Value registerClassNative(avm1::Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.size() < 2)
        return Value(false);
    // Only installed on machines this stage made, so the host is a stage.
    static_cast<ScriptStage&>(vm.host()).registerClass(vm.toString(args[0]), args[1].asObject());
    return Value(true);
}

// MovieClip.loadMovie(url) and unloadMovie(): the clip's content is
// replaced the next frame.
Value loadMovieNative(avm1::Vm& vm, const Value& self, std::span<const Value> args)
{
    avm1::Object* o = self.asObject();
    if (o == nullptr || o->kind() != avm1::ObjectKind::Clip)
        return Value();
    auto* clip = static_cast<ClipObject*>(o);
    std::string url = args.empty() ? std::string() : vm.toString(args[0]);
    if (!url.empty())
        vm.host().loadMovie(clip, -1, url, nullptr);
    return Value();
}

Value unloadMovieNative(avm1::Vm& vm, const Value& self, std::span<const Value>)
{
    avm1::Object* o = self.asObject();
    if (o != nullptr && o->kind() == avm1::ObjectKind::Clip)
        vm.host().loadMovie(static_cast<ClipObject*>(o), -1, "", nullptr);
    return Value();
}

}  // namespace

ScriptStage::ScriptStage(PlayerContext& context, DisplayObject& root, int swfVersion, avm1::VmLimits limits)
    : context_(context), root_(root)
{
    vm_ = std::make_unique<avm1::Vm>(*this, swfVersion, limits);
    clock_.realStart = steadyMs();
    makeObject(root_);
    // The first movie's timeline carries the player's version string.
    Value version = vm_->getMember(vm_->getMember(vm_->getMember(Value(vm_->global()), "System"), "capabilities"), "version");
    root_.object->put("$version", version, avm1::PropFlag::DontEnum);
    // A saver's movie is a local file: it may reach the network only when
    // the movie asked for that in its file attributes.
    constexpr std::uint32_t kUseNetworkFlag = 0x01;
    const bool network = (context_.dictionary.movie().fileAttributes & kUseNetworkFlag) != 0;
    // Each set of built-ins (movies of version 6 and older have their own)
    // gets the player's additions.
    vm_->addBuiltinsSetup([network](avm1::Vm& vm) {
        Value security = vm.getMember(vm.getMember(Value(vm.global()), "System"), "security");
        if (avm1::Object* s = security.asObject())
            s->put("sandboxType", Value(network ? "localWithNetwork" : "localWithFile"), avm1::PropFlag::DontEnum);
        if (avm1::Object* objectClass = vm.getMember(Value(vm.global()), "Object").asObject())
            objectClass->put("registerClass", Value(static_cast<avm1::Object*>(vm.newNative(registerClassNative))),
                             avm1::PropFlag::DontEnum);
        if (avm1::Object* clipProto = vm.protos.movieClip) {
            clipProto->put("loadMovie", Value(static_cast<avm1::Object*>(vm.newNative(loadMovieNative))),
                           avm1::PropFlag::DontEnum);
            clipProto->put("unloadMovie", Value(static_cast<avm1::Object*>(vm.newNative(unloadMovieNative))),
                           avm1::PropFlag::DontEnum);
        }
    });
}

namespace {

int versionGroup(int version)
{
    return version < 7 ? 6 : 7;
}

}  // namespace

void ScriptStage::registerClass(const std::string& exportName, avm1::Object* constructor)
{
    // The registry is that of the movie whose script registers.
    avm1::ClipObject* caller = vm_->currentTarget();
    int version = caller ? swfVersionOf(caller) : vm_->version();
    auto key = std::make_pair(versionGroup(version < 0 ? vm_->version() : version), exportName);
    if (constructor == nullptr)
        classes_.erase(key);
    else
        classes_[key] = constructor;
}

avm1::Object* ScriptStage::classFor(std::uint16_t characterId, int version)
{
    if (classes_.empty())
        return nullptr;
    if (version < 0)
        version = vm_->version();
    const int group = versionGroup(version);
    avm1::Object* found = nullptr;
    context_.dictionary.forEachExport([&](const std::string& name, std::uint16_t id) {
        if (found != nullptr || id != characterId)
            return;
        auto it = classes_.find(std::make_pair(group, name));
        if (it == classes_.end() && version < 7)
            it = std::find_if(classes_.begin(), classes_.end(), [&](const auto& c) {
                return c.first.first == group && lowered(c.first.second) == lowered(name);
            });
        if (it != classes_.end())
            found = it->second;
    });
    return found;
}

void ScriptStage::construct(ClipObject* clip, avm1::Object* constructor)
{
    try {
        // Run as a class constructor: super() inside finds the base class
        // above the class's prototype.
        Value prototype = vm_->getMember(Value(constructor), "prototype");
        // The clip names its class as an instance made by `new` would, and
        // also as its own `constructor` whatever the version.
        if (vm_->version() >= 6)
            clip->put("__constructor__", Value(constructor), avm1::PropFlag::DontEnum);
        clip->put("constructor", Value(constructor), avm1::PropFlag::DontEnum);
        vm_->call(Value(constructor), Value(static_cast<avm1::Object*>(clip)), {}, prototype.asObject());
    } catch (const avm1::ScriptThrow& t) {
        vm_->reportUncaught(t.value);
    } catch (const avm1::ScriptError& e) {
        warning(std::string("script stopped: ") + e.what());
    } catch (const swf::SwfError& e) {
        warning(std::string("script stopped: malformed action: ") + e.what());
    }
}

ScriptStage::~ScriptStage() = default;

DisplayObject* ScriptStage::objectOf(ClipObject* clip)
{
    if (clip == nullptr || clip->removed)
        return nullptr;
    return reinterpret_cast<DisplayObject*>(clip->handle());
}

ClipObject* ScriptStage::makeObject(DisplayObject& object)
{
    if (object.object == nullptr) {
        object.object = vm_->makeClip(reinterpret_cast<std::uintptr_t>(&object));
        if (object.editText() != nullptr)
            textFieldMade(object);
        // Buttons answer to Button.prototype, as it is when they are made.
        if (object.character && std::holds_alternative<swf::DefineButton>(*object.character))
            if (avm1::Object* button = vm_->getMember(Value(vm_->global()), "Button").asObject())
                if (avm1::Object* proto = vm_->getMember(Value(button), "prototype").asObject())
                    object.object->setProto(proto);
    }
    return object.object;
}

bool ScriptStage::isParked(const DisplayObject* object)
{
    return object != nullptr && (object->unloaded || (object->parent != nullptr && object->parent->unloaded()));
}

bool ScriptStage::sameName(const std::string& a, std::string_view b) const
{
    if (vm_->version() >= 7)
        return a == b;
    return avm1::casing::foldName(a) == avm1::casing::foldName(b);
}

// ------------------------------------------------------------- the queue

void ScriptStage::push(Tier tier, Queued entry)
{
    // A runaway movie could queue without end; the old player would stall.
    constexpr std::size_t kMaxQueued = 100000;
    if (queue_[tier].size() < kMaxQueued)
        queue_[tier].push_back(std::move(entry));
}

void ScriptStage::queueActions(MovieClip& clip, std::span<const std::uint8_t> code)
{
    if (DisplayObject* owner = clip.owner())
        push(kNormal, {makeObject(*owner), code, nullptr, nullptr, false, nullptr});
}

void ScriptStage::queueInitActions(MovieClip& clip, const swf::DoInitAction& init)
{
    if (!initDone_.insert(init.spriteId).second)
        return;
    // At once, as the tag is met: classes they register are there for the
    // clips the same frame places after them.
    if (DisplayObject* owner = clip.owner())
        vm_->runActions(init.actions, makeObject(*owner));
}

void ScriptStage::queueFrameScripts(MovieClip& clip, const swf::Frame& frame)
{
    for (const auto& tag : frame.tags)
        if (const auto* action = std::get_if<swf::DoAction>(&tag))
            queueActions(clip, action->actions);
}

void ScriptStage::queueEvent(DisplayObject& object, std::uint32_t event, const char* handler, Tier tier,
                             bool evenIfRemoved, bool evenIfParked)
{
    ClipObject* clip = makeObject(object);
    if (object.clipActions)
        for (const auto& action : *object.clipActions)
            if (action.events & event)
                push(tier, {clip, action.actions, object.clipActions, nullptr, evenIfRemoved, nullptr, evenIfParked});
    if (handler != nullptr)
        push(tier, {clip, {}, nullptr, handler, evenIfRemoved, nullptr, evenIfParked});
}

void ScriptStage::runQueue()
{
    if (running_)
        return;  // scripts that trigger more scripts leave them to the loop below
    running_ = true;
    // Each run has its own action budget, but scripts can keep queueing
    // more scripts (a goto in a frame script, events raising events); the
    // frame as a whole gets one budget too, so no movie can hold the
    // player for more than a moment per frame.
    const std::uint64_t frameBudget = vm_->limits().instructionBudget;
    std::uint64_t spent = 0;
    std::size_t runs = 0;
    for (;;) {
        auto tier = std::find_if(queue_.begin(), queue_.end(), [](const auto& q) { return !q.empty(); });
        if (tier == queue_.end())
            break;
        if (spent >= frameBudget || runs >= kMaxRunsPerFrame || vm_->turnOver()) {
            for (auto& q : queue_)
                q.clear();
            warning("the scripts of this frame ran too long and were stopped");
            break;
        }
        ++runs;
        Queued entry = std::move(tier->front());
        tier->pop_front();
        if (!entry.evenIfRemoved &&
            (entry.clip->removed || (!entry.evenIfParked && isParked(objectOf(entry.clip)))))
            continue;
        // Unload handlers still see the clip they belong to.
        const bool wasUnloading = entry.clip->unloading;
        if (entry.evenIfRemoved)
            entry.clip->unloading = true;
        if (!entry.code.empty()) {
            vm_->runActions(entry.code, entry.clip);
            spent += vm_->actionsRun();
        }
        if (entry.handler != nullptr) {
            vm_->callHandler(entry.clip, entry.handler);
            spent += vm_->actionsRun();
        }
        if (entry.constructor != nullptr) {
            construct(entry.clip, entry.constructor);
            spent += vm_->actionsRun();
        }
        entry.clip->unloading = wasUnloading;
    }
    running_ = false;
}

// ----------------------------------------------------------- clip events

void ScriptStage::objectCreated(DisplayObject& object, const swf::PlaceObject* tag)
{
    if (tag != nullptr && tag->clipActions) {
        try {
            object.clipActions = std::make_shared<const std::vector<swf::ClipAction>>(
                swf::decodeClipActions(*tag->clipActions, vm_->version()));
        } catch (const swf::SwfError& e) {
            warning(std::string("clip actions ignored: ") + e.what());
        }
    }
    const bool button = object.isButton();
    if (!object.hasScriptFace())
        return;
    makeObject(object);
    if (object.editText() != nullptr) {
        bindField(object);
        return;
    }
    if (button) {
        static const swf::Timeline kNoFrames;
        if (!object.clip && object.parent && object.parent->nesting() + 1 < PlayerContext::kMaxNesting)
            object.clip = std::make_unique<MovieClip>(context_, kNoFrames, object.parent->nesting() + 1, &object);
        showButtonState(object, ButtonVisual::Up);
        return;
    }
    if (object.clip == nullptr)
        return;
    queueEvent(object, swf::kEventInitialize, nullptr, kInitialize);
    if (avm1::Object* constructor = classFor(object.placement.characterId, swfVersionOf(object.object))) {
        // Methods of the class are there from the start; the constructor
        // runs with the clip events of construction.
        vm_->setMember(Value(static_cast<avm1::Object*>(object.object)), "__proto__",
                       vm_->getMember(Value(constructor), "prototype"));
        if (!object.scriptCreated)
            push(kConstruct, {object.object, {}, nullptr, nullptr, false, constructor});
    }
    // A clip a goto made and took away again on its way still hears that it
    // was made and loaded while it waits for its unload handlers; only its
    // frame scripts are lost.
    queueEvent(object, swf::kEventConstruct, nullptr, kConstruct, false, true);
    queueEvent(object, swf::kEventLoad, "onLoad", kNormal, false, true);
}

void ScriptStage::objectEntered(DisplayObject& object) { (void)object; }

void ScriptStage::rootEntered() { queueEvent(root_, swf::kEventLoad, "onLoad"); }

void ScriptStage::objectRemoving(DisplayObject& object)
{
    objectUnloading(object);
    objectGone(object);
}

// Drag, hover and press no longer point at an object that is going.
void ScriptStage::forgetPointer(const DisplayObject& object)
{
    if (dragged_ == &object)
        dragged_ = nullptr;
    if (dropOwner_ == &object)
        dropOwner_ = nullptr;
    if (hovered_ == &object)
        hovered_ = nullptr;
    if (pressed_ == &object)
        pressed_ = nullptr;
}

bool ScriptStage::objectUnloading(DisplayObject& object)
{
    forgetPointer(object);
    if (!object.clip)
        return false;
    bool handlers = false;
    std::vector<int> idle;
    for (auto& [depth, child] : object.clip->displayList())
        if (!child.unloaded) {
            if (objectUnloading(child))
                handlers = true;
            else
                idle.push_back(depth);
        }
    if (object.object == nullptr)
        return handlers;
    if (object.clipActions)
        for (const auto& action : *object.clipActions)
            handlers = handlers || (action.events & swf::kEventUnload) != 0;
    if (!handlers && !object.object->removed)
        handlers = !vm_->getMember(Value(static_cast<avm1::Object*>(object.object)), "onUnload").isUndefined();
    queueEvent(object, swf::kEventUnload, "onUnload", kNormal, true);
    // A clip that waits for its handlers keeps only the children that wait
    // for theirs: the rest are gone by the time its own handler looks.
    if (handlers)
        for (int depth : idle)
            object.clip->discardAt(depth);
    return handlers;
}

void ScriptStage::objectGone(DisplayObject& object)
{
    forgetPointer(object);
    fields_.erase(std::remove(fields_.begin(), fields_.end(), &object), fields_.end());
    if (object.clip)
        for (auto& [depth, child] : object.clip->displayList())
            objectGone(child);
    if (object.object != nullptr && !object.object->removed) {
        object.object->removedPath = vm_->targetPath(object.object);
        object.object->removed = true;
    }
}

void ScriptStage::walk(DisplayObject& from, const std::function<void(DisplayObject&)>& visit)
{
    if (from.clip) {
        auto& list = from.clip->displayList();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            walk(it->second, visit);
    }
    visit(from);
}

void ScriptStage::advanceClips()
{
    // Clips made during the tick wait for the next one.
    std::vector<std::uint64_t> order;
    order.reserve(context_.clips.size());
    for (auto it = context_.clips.rbegin(); it != context_.clips.rend(); ++it)
        order.push_back(it->first);
    for (std::uint64_t sequence : order) {
        // A clip taken away by an earlier step is no longer listed.
        auto it = context_.clips.find(sequence);
        if (it == context_.clips.end())
            continue;
        MovieClip* clip = it->second;
        if (DisplayObject* owner = clip->owner(); owner && owner->object && !clip->unloaded())
            queueEvent(*owner, swf::kEventEnterFrame, "onEnterFrame");
        clip->step();
    }
}

void ScriptStage::dispatchToClips(std::uint32_t event, const char* handler)
{
    walk(root_, [&](DisplayObject& object) {
        // Buttons hear the pointer only through their own transitions.
        bool button = object.character && std::holds_alternative<swf::DefineButton>(*object.character);
        if (object.clip && object.object && !button)
            queueEvent(object, event, handler);
    });
    runQueue();
}

void ScriptStage::endFrame()
{
    // What a callback sets off (the onLoad of a clip it attached) runs
    // before the next callback.
    vm_->runTimers([this] { runQueue(); });
    runQueue();
    syncFields();
    vm_->endFrame();
}

// ------------------------------------------------------------------ input

void ScriptStage::mouseMove(double x, double y, bool evenIfStill)
{
    // Any pointer event takes the keys from a focused clip or button.
    if (DisplayObject* focused = focusedObject(); focused != nullptr && focused->clip)
        quietFocus_ = focused->serial;
    // A press or release reports where it happened; that is no movement.
    // A move to where the pointer is tells the scripts, but nothing rolls.
    const swf::Matrix back = stageToWindow(context_.dictionary.movie().header.stage, viewportWidth, viewportHeight).inverted();
    windowX_ = x;
    windowY_ = y;
    const double stageX = back.a * x + back.c * y + back.tx;
    const double stageY = back.b * x + back.d * y + back.ty;
    x = stageX / swf::kTwipsPerPixel;
    y = stageY / swf::kTwipsPerPixel;
    if (pointerKnown_ && x == mouseX_ && y == mouseY_) {
        if (evenIfStill) {
            vm_->broadcast("Mouse", "onMouseMove");
            dispatchToClips(swf::kEventMouseMove, "onMouseMove");
        }
        return;
    }
    keyboardFocus_ = false;
    mouseX_ = x;
    mouseY_ = y;
    pointerKnown_ = true;
    followDrag();
    if (mouseIsDown_ && selectingText_)
        dragSelect();
    updatePointer(false, false);
    vm_->broadcast("Mouse", "onMouseMove");
    dispatchToClips(swf::kEventMouseMove, "onMouseMove");
}

void ScriptStage::mouseButton(bool down, MouseButton button)
{
    // Scripts see every button as a key; only the main one presses.
    if (down)
        pressKey(static_cast<int>(button));
    else
        keysDown_.erase(static_cast<int>(button));
    if (button != MouseButton::Left)
        return;
    keyboardFocus_ = false;
    mouseIsDown_ = down;
    selectingText_ = false;
    // Every clip hears of the button first; what is under the pointer
    // reacts (onPress, onRelease) after them.
    if (down) {
        vm_->broadcast("Mouse", "onMouseDown");
        dispatchToClips(swf::kEventMouseDown, "onMouseDown");
        clickFocus();
    } else {
        vm_->broadcast("Mouse", "onMouseUp");
        dispatchToClips(swf::kEventMouseUp, "onMouseUp");
    }
    updatePointer(down, !down);
}

namespace {

// Button key press conditions name the editing and arrow keys by codes of
// their own; printable keys by their character.
int buttonKeyCode(int keyCode, int charCode)
{
    static constexpr std::pair<int, int> kSpecial[] = {
        {37, 1}, {39, 2}, {36, 3}, {35, 4}, {45, 5}, {46, 6}, {8, 8},
        {13, 13}, {38, 14}, {40, 15}, {33, 16}, {34, 17}, {9, 18}, {27, 19},
    };
    for (const auto& [key, code] : kSpecial)
        if (key == keyCode)
            return code;
    return charCode >= 32 ? charCode : 0;
}

}  // namespace

void ScriptStage::pressKey(int keyCode)
{
    // Every key, like a lock key, switches its toggle on each fresh press;
    // a repeat while held does not.
    if (keysDown_.insert(keyCode).second && !toggled_.erase(keyCode))
        toggled_.insert(keyCode);
}

bool ScriptStage::buttonKeyPress(int code)
{
    bool taken = false;
    walk(root_, [&](DisplayObject& object) {
        const auto* button = object.character ? std::get_if<swf::DefineButton>(object.character) : nullptr;
        if (taken || button == nullptr || object.parent == nullptr || object.parent->owner() == nullptr)
            return;
        // A hidden button, or one in a hidden clip, ignores its keys.
        for (const DisplayObject* at = &object; at != nullptr; at = at->parent ? at->parent->owner() : nullptr)
            if (!at->placement.visible)
                return;
        for (const auto& action : button->actions)
            if (action.keyCode != 0 && action.keyCode == code) {
                push(kNormal, {makeObject(*object.parent->owner()), action.actions, nullptr, nullptr, false, nullptr});
                taken = true;
            }
    });
    runQueue();
    return taken;
}

void ScriptStage::key(bool down, int keyCode, int charCode, bool textFollows)
{
    if (down) {
        keyboardFocus_ = true;
        pressKey(keyCode);
        lastKeyCode_ = keyCode;
        lastKeyAscii_ = charCode;
        // Clips first, then the focused object, then the Key listeners.
        dispatchToClips(swf::kEventKeyDown, nullptr);
        focusHearsKey("onKeyDown");
        vm_->broadcast("Key", "onKeyDown");
        // The first button listening for this key press runs its actions;
        // the others sharing the key do not. Characters that come as typed
        // text are heard there instead, but for the space: it decides here
        // whether Space clicks the focused object.
        int code = buttonKeyCode(keyCode, textFollows && charCode != ' ' ? 0 : charCode);
        bool taken = code != 0 && buttonKeyPress(code);
        // Enter or Space not taken by a button's key press clicks what has
        // the focus, if it acts as a button and shows its focus rectangle.
        constexpr int kEnterKey = 13, kSpaceKey = 32;
        if (!taken && (keyCode == kEnterKey || keyCode == kSpaceKey)) {
            DisplayObject* focused = keyFocus();
            if (focused != nullptr && focused->object != nullptr && focused->focusRect.value_or(focusRect_) &&
                isPointerTarget(*focused)) {
                buttonTransition(*focused, swf::kOverUpToOverDown, swf::kEventPress, "onPress", 2);
                buttonTransition(*focused, swf::kOverDownToOverUp, swf::kEventRelease, "onRelease", 3);
                runQueue();
            }
        }
        // Tab moves the focus once everyone has heard of the key, unless a
        // button took it as its own key press; with Shift held it moves
        // backwards.
        if (keyCode == kTabKey && !taken) {
            tabFocus(keysDown_.count(kShiftKey) != 0);
            runQueue();
        }
    } else {
        keysDown_.erase(keyCode);
        lastKeyCode_ = keyCode;
        lastKeyAscii_ = charCode;
        dispatchToClips(swf::kEventKeyUp, nullptr);
        focusHearsKey("onKeyUp");
        vm_->broadcast("Key", "onKeyUp");
    }
}

DisplayObject* ScriptStage::focusedObject()
{
    Value selection = vm_->getMember(Value(vm_->global()), "Selection");
    Value focusPath = vm_->callMethod(selection, "getFocus", {});
    if (!focusPath.isString() || level(0) == nullptr)
        return nullptr;
    return objectOf(vm_->resolveTarget(level(0), focusPath.asString()));
}

DisplayObject* ScriptStage::keyFocus()
{
    DisplayObject* focused = focusedObject();
    return focused != nullptr && focused->serial != quietFocus_ ? focused : nullptr;
}

void ScriptStage::focusHearsKey(const char* handler)
{
    // The button or clip holding the focus hears the key through its own
    // handler; a text field does not.
    DisplayObject* focused = keyFocus();
    if (focused == nullptr || focused->object == nullptr || !focused->clip)
        return;
    push(kNormal, {focused->object, {}, nullptr, handler, false, nullptr});
    runQueue();
}

std::uintptr_t ScriptStage::soundOwner(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip)
        return clip ? clip->handle() : 0;
    return reinterpret_cast<std::uintptr_t>(static_cast<const void*>(object->clip.get()));
}

bool ScriptStage::keyIsDown(int keyCode) { return keysDown_.count(keyCode) != 0; }

// A movie loaded into level 0 brings its own stage size; unscaled, the
// stage is as large as the window.
double ScriptStage::stageWidth()
{
    if (noScale_ && viewportWidth > 0)
        return viewportWidth;
    return (stageRect_ ? *stageRect_ : context_.dictionary.movie().header.stage).width() / 20.0;
}

double ScriptStage::stageHeight()
{
    if (noScale_ && viewportHeight > 0)
        return viewportHeight;
    return (stageRect_ ? *stageRect_ : context_.dictionary.movie().header.stage).height() / 20.0;
}

void ScriptStage::setStageLayout(const std::string& scaleMode, const std::string&)
{
    noScale_ = scaleMode == "noScale";
}

avm1::Host::ColorTransform ScriptStage::colorTransform(ClipObject* clip)
{
    ColorTransform out;
    DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return out;
    const swf::ColorTransform& c = object->placement.colorTransform;
    const double mul[4] = {c.rMul, c.gMul, c.bMul, c.aMul};
    const double add[4] = {c.rAdd, c.gAdd, c.bAdd, c.aAdd};
    for (int i = 0; i < 4; ++i) {
        out.multiply[i] = mul[i];
        out.add[i] = add[i];
    }
    return out;
}

void ScriptStage::setColorTransform(ClipObject* clip, const ColorTransform& transform)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return;
    swf::ColorTransform& c = object->placement.colorTransform;
    c.rMul = transform.multiply[0];
    c.gMul = transform.multiply[1];
    c.bMul = transform.multiply[2];
    c.aMul = transform.multiply[3];
    c.rAdd = transform.add[0];
    c.gAdd = transform.add[1];
    c.bAdd = transform.add[2];
    c.aAdd = transform.add[3];
    object->colorByScript = true;
}

bool ScriptStage::loadText(const std::string& url, std::string& text)
{
    constexpr std::size_t kMaxText = 16u << 20;
    return readLocalFile(baseDirectory, url, text, kMaxText);
}

double ScriptStage::movieByteSize(ClipObject* clip)
{
    const DisplayObject* object = objectOf(clip);
    if (object != nullptr && !object->loadedUrl.empty())
        return object->loadedBytes;
    if (object == nullptr || object == &root_)
        return movieBytes;
    // A clip of the movie's own counts its sprite's tags; one made by a
    // script has none.
    const auto* sprite = object->character ? std::get_if<swf::DefineSprite>(object->character) : nullptr;
    return sprite ? sprite->byteLength : 0.0;
}

double ScriptStage::movieBytesLoaded(ClipObject* clip)
{
    const DisplayObject* object = objectOf(clip);
    bool mainMovie = object == nullptr || (object == &root_ && object->loadedUrl.empty());
    return mainMovie ? movieBytesPresent : movieByteSize(clip);
}

double ScriptStage::movieFileSize(ClipObject* clip)
{
    const DisplayObject* object = objectOf(clip);
    if (object != nullptr && !object->loadedUrl.empty())
        return object->loadedFileBytes;
    if (object == nullptr || object == &root_)
        return movieFileBytes;
    return movieByteSize(clip);
}


void ScriptStage::setRootVariable(const std::string& name, const std::string& value)
{
    vm_->setMember(Value(static_cast<avm1::Object*>(root_.object)), name, Value(value));
    syncFields();
}

// ------------------------------------------------------------- Host: I/O

void ScriptStage::trace(const std::string& line)
{
    if (onTrace)
        onTrace(line);
}

void ScriptStage::warning(const std::string& message)
{
    if (onWarning)
        onWarning(message);
}

void ScriptStage::fscommand(const std::string& command, const std::string& args)
{
    std::string lower = command;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "quit")
        quitRequested = true;
    if (onFsCommand)
        onFsCommand(command, args);
}

double ScriptStage::timerMs()
{
    if (clock_.isVirtual)
        return clock_.timerMs;
    return steadyMs() - clock_.realStart;
}

double ScriptStage::dateMs()
{
    if (clock_.isVirtual)
        return clock_.startDateMs + clock_.timerMs;
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

int ScriptStage::utcOffsetMinutes()
{
    if (clock_.isVirtual)
        return clock_.utcOffsetMinutes;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff / 60);
}

// ------------------------------------------------------ Host: the tree

ClipObject* ScriptStage::level(int number)
{
    DisplayObject* object = levelObject(number, false);
    return object ? object->object : nullptr;
}

ClipObject* ScriptStage::parent(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || object->parent == nullptr)
        return nullptr;
    DisplayObject* owner = object->parent->owner();
    return owner ? makeObject(*owner) : nullptr;
}

ClipObject* ScriptStage::child(ClipObject* clip, std::string_view childName)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip)
        return nullptr;
    for (auto& [depth, entry] : object->clip->displayList()) {
        if (!sameName(entry.placement.name, childName))
            continue;
        if (entry.object != nullptr)
            return entry.object;
        // A named shape, picture or static text has no script face of its
        // own: its name stands for the clip it is in.
        if (entry.character != nullptr && !entry.clip)
            return clip;
    }
    return nullptr;
}

std::vector<std::string> ScriptStage::childNames(ClipObject* clip)
{
    std::vector<std::string> names;
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip)
        return names;
    // The topmost child comes first.
    const auto& list = object->clip->displayList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->second.object != nullptr && !it->second.placement.name.empty())
            names.push_back(it->second.placement.name);
    return names;
}

std::string ScriptStage::name(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    return object ? object->placement.name : std::string();
}

int ScriptStage::levelOf(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    if (object == &root_)
        return 0;
    for (const auto& [number, level] : levels_)
        if (level.get() == object)
            return number;
    return -1;
}

// --------------------------------------------------- Host: timelines

void ScriptStage::gotoFrame(ClipObject* clip, int frame, bool playAfter)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip)
        return;
    object->clip->gotoFrame(frame);
    if (playAfter)
        object->clip->play();
    else
        object->clip->stop();
}

int ScriptStage::frameOfLabel(ClipObject* clip, std::string_view label)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip)
        return 0;
    return object->clip->frameOfLabel(std::string(label), false);
}

void ScriptStage::play(ClipObject* clip)
{
    if (DisplayObject* object = objectOf(clip); object && object->clip)
        object->clip->play();
}

void ScriptStage::stop(ClipObject* clip)
{
    if (DisplayObject* object = objectOf(clip); object && object->clip)
        object->clip->stop();
}

void ScriptStage::nextFrame(ClipObject* clip)
{
    if (DisplayObject* object = objectOf(clip); object && object->clip)
        gotoFrame(clip, object->clip->currentFrame() + 1, false);
}

void ScriptStage::prevFrame(ClipObject* clip)
{
    if (DisplayObject* object = objectOf(clip); object && object->clip)
        gotoFrame(clip, std::max(object->clip->currentFrame() - 1, 1), false);
}

void ScriptStage::callFrame(ClipObject* clip, int frame)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip || frame < 1 || frame > object->clip->frameCount())
        return;
    const auto& tags = object->clip->timeline().frames[static_cast<std::size_t>(frame - 1)].tags;
    for (const auto& tag : tags)
        if (const auto* action = std::get_if<swf::DoAction>(&tag))
            vm_->runActions(action->actions, clip);
}

// ------------------------------------------------ Host: clips by script

DisplayObject* ScriptStage::spawn(DisplayObject& parentObject, int depth, const swf::Character* character,
                                  std::uint16_t id, const std::string& childName, const DisplayObject* copyOf)
{
    if (!parentObject.clip)
        return nullptr;
    // A duplicate may take the original's own depth, which removes the
    // original: what is copied is taken before the new object is added.
    struct Copied {
        Placement placement;
        decltype(copyOf->clipActions) clipActions;
        decltype(copyOf->ownCharacter) ownCharacter;
        decltype(copyOf->matrixByScript) matrixByScript;
        decltype(copyOf->colorByScript) colorByScript;
        decltype(copyOf->xscale) xscale;
        decltype(copyOf->yscale) yscale;
        decltype(copyOf->rotation) rotation;
        decltype(copyOf->transformKnown) transformKnown;
        std::optional<swf::Drawing> drawing;  // what scripts drew into it
    };
    std::optional<Copied> copied;
    if (copyOf != nullptr)
        copied = Copied{copyOf->placement,    copyOf->clipActions, copyOf->ownCharacter,
                        copyOf->matrixByScript, copyOf->colorByScript, copyOf->xscale,
                        copyOf->yscale,       copyOf->rotation,    copyOf->transformKnown,
                        std::nullopt};
    if (copied && copyOf->clip)
        copied->drawing = copyOf->clip->drawing();
    copyOf = nullptr;
    DisplayObject* object = parentObject.clip->addObject(depth, character, id, childName);
    if (object == nullptr)
        return nullptr;
    if (copied) {
        object->placement.matrix = copied->placement.matrix;
        object->placement.colorTransform = copied->placement.colorTransform;
        object->placement.ratio = copied->placement.ratio;
        object->placement.visible = copied->placement.visible;
        object->placement.blendMode = copied->placement.blendMode;
        object->placement.filters = copied->placement.filters;
        object->clipActions = copied->clipActions;
        object->ownCharacter = copied->ownCharacter;
        object->matrixByScript = copied->matrixByScript;
        object->colorByScript = copied->colorByScript;
        object->xscale = copied->xscale;
        object->yscale = copied->yscale;
        object->rotation = copied->rotation;
        object->transformKnown = copied->transformKnown;
        if (copied->drawing && object->clip)
            object->clip->drawing() = std::move(*copied->drawing);
    }
    objectCreated(*object, nullptr);
    if (object->clip)
        object->clip->enter();
    return object;
}

void ScriptStage::duplicateClip(ClipObject* clip, const std::string& newName, int depth)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || object->parent == nullptr || object->parent->owner() == nullptr)
        return;
    if (depth < -kScriptDepthOffset || depth > kMaxScriptDepth)
        return;
    const bool field = object->editText() != nullptr;
    DisplayObject* copy = spawn(*object->parent->owner(), depth + kScriptDepthOffset, object->character,
                                object->placement.characterId, newName, object);
    if (copy != nullptr && field)
        shareFieldCharacter(*copy);
}

void ScriptStage::shareFieldCharacter(DisplayObject& copy)
{
    // A field's box changes only in its own copy of the character; its
    // duplicate starts from the character as defined, and a field a script
    // made has a definition with no box at all. What the field shows and
    // how (filters, visibility) stays behind with the original too.
    copy.placement.filters.clear();
    copy.placement.visible = true;
    const swf::Character* defined =
        copy.placement.characterId != 0 ? context_.dictionary.find(copy.placement.characterId) : nullptr;
    if (defined != nullptr && std::holds_alternative<swf::DefineEditText>(*defined)) {
        copy.ownCharacter.reset();
        copy.character = defined;
        return;
    }
    const auto* edit = copy.editText();
    if (edit == nullptr)
        return;
    swf::DefineEditText blank;
    blank.fontHeight = edit->fontHeight;
    blank.initialText = "";
    copy.ownCharacter = std::make_shared<swf::Character>(std::move(blank));
    copy.character = copy.ownCharacter.get();
}

void ScriptStage::removeClip(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    // Only clips in the scripts' range of depths can be removed; the old
    // player's range ends just below its reserved top depths.
    constexpr int kRemovableEnd = kScriptDepthOffset + 2130690032;
    if (object == nullptr || object->parent == nullptr || object->depth < kScriptDepthOffset ||
        object->depth >= kRemovableEnd)
        return;
    object->parent->removeAt(object->depth);
}

ClipObject* ScriptStage::attachMovie(ClipObject* parentClip, const std::string& exportName,
                                     const std::string& childName, int depth, avm1::Object* init)
{
    DisplayObject* parentObject = objectOf(parentClip);
    if (parentObject == nullptr || depth < -kScriptDepthOffset || depth > kMaxScriptDepth)
        return nullptr;
    // The names are those of the movie the parent belongs to: the nearest
    // movie loaded into it or a clip above, else the main movie.
    const swf::Timeline* library = nullptr;
    for (const DisplayObject* at = parentObject; at != nullptr; at = at->parent ? at->parent->owner() : nullptr) {
        if (!at->loadedUrl.empty() && at->clip) {
            library = &at->clip->timeline();
            break;
        }
    }
    const auto& exports = context_.dictionary.exportsOf(library);
    auto it = exports.find(exportName);
    if (it == exports.end()) {
        std::string want = lowered(exportName);
        it = std::find_if(exports.begin(), exports.end(), [&](const auto& e) { return lowered(e.first) == want; });
    }
    if (it == exports.end())
        return nullptr;
    const swf::Character* character = context_.dictionary.find(it->second);
    // Buttons can be attached too, but only sprites take a registered class.
    const bool sprite = character != nullptr && std::holds_alternative<swf::DefineSprite>(*character);
    if (!sprite && (character == nullptr || !std::holds_alternative<swf::DefineButton>(*character)))
        return nullptr;
    DisplayObject* object = spawn(*parentObject, depth + kScriptDepthOffset, character, it->second, childName, nullptr);
    if (object == nullptr || object->object == nullptr)
        return nullptr;
    ClipObject* made = object->object;
    // The init object's members land oldest first: the reverse of the
    // order a for-in loop lists them in, which setters can tell apart.
    if (init != nullptr) {
        std::vector<std::string> names = vm_->enumerate(init);
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            vm_->setMember(Value(static_cast<avm1::Object*>(made)), *name, vm_->getMember(Value(init), *name));
    }
    if (avm1::Object* constructor = sprite ? classFor(it->second, swfVersionOf(made)) : nullptr)
        construct(made, constructor);
    return made;
}

ClipObject* ScriptStage::createEmptyClip(ClipObject* parentClip, const std::string& childName, int depth)
{
    DisplayObject* parentObject = objectOf(parentClip);
    if (parentObject == nullptr || depth < -kScriptDepthOffset || depth > kMaxScriptDepth)
        return nullptr;
    DisplayObject* object = spawn(*parentObject, depth + kScriptDepthOffset, nullptr, 0, childName, nullptr);
    if (object == nullptr || object->object == nullptr)
        return nullptr;
    // A new empty clip hears onConstruct (usually from MovieClip.prototype)
    // at once; what it throws stops there, reported, not in the caller.
    ClipObject* made = object->object;
    vm_->callHandler(made, "onConstruct");
    return made;
}

void ScriptStage::attachBitmap(ClipObject* parentClip, std::shared_ptr<const avm1::PixelBuffer> pixels, int depth,
                               bool smoothing)
{
    DisplayObject* parentObject = objectOf(parentClip);
    if (parentObject == nullptr || !parentObject->clip || depth < -kScriptDepthOffset || depth > kMaxScriptDepth)
        return;
    DisplayObject* object = parentObject->clip->addObject(depth + kScriptDepthOffset, nullptr, 0, "");
    if (object == nullptr)
        return;
    // A bitmap has no timeline and no script face: it only shows pixels.
    object->clip.reset();
    object->bitmap = std::move(pixels);
    object->bitmapSmoothing = smoothing;
}

ClipObject* ScriptStage::createTextField(ClipObject* parentClip, const std::string& childName, int depth, double x,
                                         double y, double width, double height)
{
    DisplayObject* parentObject = objectOf(parentClip);
    if (parentObject == nullptr || !parentObject->clip || depth < -kScriptDepthOffset || depth > kMaxScriptDepth)
        return nullptr;
    swf::DefineEditText edit;
    // The box is in whole pixels: fractions are cut off.
    auto twips = [](double v) {
        return static_cast<std::int32_t>(std::clamp(std::isfinite(v) ? std::trunc(v) * 20.0 : 0.0, -1e9, 1e9));
    };
    edit.bounds = {0, twips(width), 0, twips(height)};
    edit.fontHeight = 240;
    edit.initialText = "";
    auto character = std::make_shared<swf::Character>(std::move(edit));
    DisplayObject* object =
        parentObject->clip->addObject(depth + kScriptDepthOffset, character.get(), 0, childName);
    if (object == nullptr)
        return nullptr;
    object->ownCharacter = std::move(character);
    object->placement.matrix.tx = twips(x);
    object->placement.matrix.ty = twips(y);
    objectCreated(*object, nullptr);
    return object->object;
}

int ScriptStage::depthOf(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    return object ? object->depth - kScriptDepthOffset : 0;
}

void ScriptStage::swapDepths(ClipObject* clip, int depth)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || object->parent == nullptr || depth < -kScriptDepthOffset || depth > kMaxScriptDepth)
        return;
    // A swap onto the depth it already holds moves nothing, so the
    // timeline keeps it.
    if (object->depth == depth + kScriptDepthOffset)
        return;
    // Once moved by a script, the timeline lets go of it.
    object->scriptCreated = true;
    if (auto other = object->parent->displayList().find(depth + kScriptDepthOffset);
        other != object->parent->displayList().end())
        other->second.scriptCreated = true;
    object->parent->swapDepths(object->depth, depth + kScriptDepthOffset);
}

int ScriptStage::nextHighestDepth(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip || object->clip->displayList().empty())
        return 0;
    return std::max(0, object->clip->displayList().rbegin()->first + 1 - kScriptDepthOffset);
}

ClipObject* ScriptStage::instanceAtDepth(ClipObject* clip, int depth)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip || depth > kMaxScriptDepth)
        return nullptr;
    auto it = object->clip->displayList().find(depth + kScriptDepthOffset);
    if (it == object->clip->displayList().end())
        return nullptr;
    return it->second.object ? it->second.object : nullptr;
}

// ----------------------------------------------------- text fields

void ScriptStage::textFieldMade(DisplayObject& field)
{
    // Fields answer to TextField.prototype as it is when they are made.
    // Version 5 movies cannot see that prototype, but their fields have it.
    if (avm1::Object* textField = vm_->getMember(Value(vm_->global()), "TextField").asObject())
        for (avm1::Property* p : textField->allOwn())
            if (p->name == "prototype" && p->value.asObject())
                field.object->setProto(p->value.asObject());
    // A field broadcasts its changes and scrolling, first of all to itself.
    Value self(static_cast<avm1::Object*>(field.object));
    Value broadcaster = vm_->getMember(Value(vm_->global()), "AsBroadcaster");
    if (broadcaster.isObject()) {
        vm_->callMethod(broadcaster, "initialize", std::span<const Value>(&self, 1));
        vm_->callMethod(self, "addListener", std::span<const Value>(&self, 1));
    }
    fieldState(field);
}

void ScriptStage::bindField(DisplayObject& field)
{
    if (field.editText() == nullptr || fieldState(field).variable.empty())
        return;
    if (std::find(fields_.begin(), fields_.end(), &field) == fields_.end())
        fields_.push_back(&field);
    avm1::Object* holder = nullptr;
    std::string var;
    if (!fieldVariable(field, holder, var))
        return;
    Value current = vm_->getMember(Value(holder), var);
    if (current.isUndefined()) {
        // The field's first text becomes the variable's value, unless it has none.
        if (std::string text = fieldText(field); !text.empty())
            vm_->setMember(Value(holder), var, Value(text));
    } else {
        setFieldText(field, vm_->toString(current), false);
    }
}

bool ScriptStage::fieldVariable(DisplayObject& field, avm1::Object*& holder, std::string& var)
{
    if (field.editText() == nullptr || field.parent == nullptr || field.parent->owner() == nullptr)
        return false;
    std::string path = fieldState(field).variable;
    ClipObject* base = makeObject(*field.parent->owner());
    std::size_t cut = path.find_last_of(".:");
    if (cut == std::string::npos) {
        holder = base;
        var = path;
        return !var.empty();
    }
    std::string targetPath = path.substr(0, cut);
    var = path.substr(cut + 1);
    holder = vm_->resolveTarget(base, targetPath);
    if (holder == nullptr && targetPath.find(':') == std::string::npos) {
        // A plain object on the timeline ("obj.name") holds the variable too.
        Value at(static_cast<avm1::Object*>(base));
        for (std::size_t from = 0; at.isObject() && from <= targetPath.size();) {
            std::size_t dot = std::min(targetPath.find('.', from), targetPath.size());
            at = vm_->getMember(at, targetPath.substr(from, dot - from));
            from = dot + 1;
        }
        holder = at.asObject();
    }
    return holder != nullptr && !var.empty();
}

std::string ScriptStage::fieldText(const DisplayObject& field) const
{
    if (field.field)
        return field.field->html ? HtmlText::print(*field.field) : field.field->utf8();
    if (field.text)
        return *field.text;
    const swf::DefineEditText* edit = field.editText();
    return edit && edit->initialText ? *edit->initialText : std::string();
}

void ScriptStage::setFieldText(DisplayObject& field, const std::string& text, bool toVariable)
{
    TextFieldState& f = fieldState(field);
    if (f.html) {
        HtmlText::Parsed parsed = HtmlText::parse(text, f.newFormat, f.condenseWhite, f.multiline);
        f.setRuns(std::move(parsed.text), std::move(parsed.runs));
    } else {
        f.setText(newlinesAsBreaks(TextFieldState::decode(text)));
    }
    fieldChanged(field, toVariable);
}

void ScriptStage::syncFields()
{
    for (DisplayObject* field : fields_) {
        avm1::Object* holder = nullptr;
        std::string var;
        // Only a timeline's variables are followed; an object's are read once.
        if (!fieldVariable(*field, holder, var) || holder->kind() != avm1::ObjectKind::Clip)
            continue;
        Value v = vm_->getMember(Value(holder), var);
        if (v.isUndefined())
            continue;
        std::string text = vm_->toString(v);
        if (text != fieldText(*field) && text != fieldState(*field).refusedBy)
            setFieldText(*field, text, false);
    }
}

// Text fields answer through TextField.prototype; of a clip's members the
// host keeps _lockroot and scrollRect.
bool ScriptStage::getHostMember(ClipObject* clip, std::string_view memberName, Value& out)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip)
        return false;
    if (vm_->version() >= 8 && sameName("scrollRect", memberName)) {
        out = scrollRectOf(*object);
        return true;
    }
    if (vm_->version() >= 8 && sameName("blendMode", memberName)) {
        out = Value(std::string(blendModeName(object->placement.blendMode)));
        return true;
    }
    if (!sameName("_lockroot", memberName))
        return false;
    out = Value(object->lockRoot);
    return true;
}

bool ScriptStage::setHostMember(ClipObject* clip, std::string_view memberName, const Value& value)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || !object->clip)
        return false;
    if (vm_->version() >= 8 && sameName("scrollRect", memberName)) {
        setScrollRect(*object, value);
        return true;
    }
    if (vm_->version() >= 8 && sameName("blendMode", memberName)) {
        // No mode at all is the normal one; what names no mode changes nothing.
        std::optional<swf::BlendMode> mode;
        if (value.isNullish())
            mode = swf::BlendMode::Normal;
        else if (value.isString())
            mode = blendModeFromName(value.asString());
        else if (value.isNumber())
            mode = blendModeFromNumber(value.asNumber());
        if (mode)
            object->placement.blendMode = *mode;
        return true;
    }
    if (!sameName("_lockroot", memberName))
        return false;
    object->lockRoot = vm_->toBoolean(value);
    return true;
}

// ------------------------------------------------------------ roots

std::vector<avm1::Object*> ScriptStage::liveObjects()
{
    std::vector<avm1::Object*> out;
    walk(root_, [&](DisplayObject& object) {
        if (object.object)
            out.push_back(object.object);
    });
    for (const auto& tier : queue_)
        for (const auto& entry : tier) {
            out.push_back(entry.clip);
            if (entry.constructor != nullptr)
                out.push_back(entry.constructor);
        }
    for (const auto& [key, constructor] : classes_)
        out.push_back(constructor);
    for (auto& [number, level] : levels_)
        walk(*level, [&](DisplayObject& object) {
            if (object.object)
                out.push_back(object.object);
        });
    for (const auto& load : loads_) {
        if (load.clip)
            out.push_back(load.clip);
        if (load.listener)
            out.push_back(load.listener);
    }
    for (const auto& [clip, listener] : loadInits_) {
        out.push_back(clip);
        out.push_back(listener);
    }
    return out;
}

}  // namespace player::display
