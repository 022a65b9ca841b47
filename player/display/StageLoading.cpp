// The stage's side of loading: movies loaded into clips and levels, by
// loadMovie, loadMovieNum, unloadMovie and MovieClipLoader.
#include <cctype>
#include <cstdlib>

#include "player/avm1/ClipObject.h"
#include "player/display/AssetImporter.h"
#include "player/display/LoadedImage.h"
#include "player/display/LocalFiles.h"
#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"
#include "player/swf/SwfError.h"

namespace player::display {

using avm1::ClipObject;
using avm1::Value;

namespace {

// A loaded movie file larger than this is refused as a failed load.
constexpr std::size_t kMaxMovieBytes = 64u << 20;
// Levels a movie may load into (the old player's own bound).
constexpr int kMaxLevel = 16000;

// "_levelN" (any case) as a level number; -1 for other targets.
int levelNumber(const std::string& target)
{
    constexpr std::string_view prefix = "_level";
    if (target.size() <= prefix.size() || target.size() > prefix.size() + 5)
        return -1;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(target[i])) != prefix[i])
            return -1;
    int number = 0;
    for (std::size_t i = prefix.size(); i < target.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(target[i])))
            return -1;
        number = number * 10 + (target[i] - '0');
    }
    return number <= kMaxLevel ? number : -1;
}

}  // namespace

void ScriptStage::getUrl(const std::string& url, const std::string& target, int method)
{
    const bool variables = (method & avm1::Host::kLoadVariables) != 0;
    if (int level = levelNumber(target); level >= 0) {
        if (variables)
            loads_.push_back({nullptr, level, url, nullptr, true});
        else
            loadMovie(nullptr, level, url, nullptr);
        return;
    }
    if (!(method & avm1::Host::kLoadIntoClip))
        return;  // a browser window: nothing to open here
    ClipObject* base = vm_->currentTarget() ? vm_->currentTarget() : root_.object;
    ClipObject* clip = vm_->resolveTarget(base, target);
    if (clip == nullptr)
        return;
    if (variables)
        loads_.push_back({clip, -1, url, nullptr, true});
    else
        loadMovie(clip, -1, url, nullptr);
}

void ScriptStage::deliverVariables(const PendingLoad& load)
{
    DisplayObject* target = load.clip ? objectOf(vm_->liveClip(load.clip)) : levelObject(load.level, false);
    std::string text;
    if (target == nullptr || !loadText(load.url, text))
        return;
    decodeVariables(*target, text);
    queueEvent(*target, swf::kEventData, "onData");
}

void ScriptStage::decodeVariables(DisplayObject& target, const std::string& text)
{
    // The variables are read as LoadVars reads them, onto the clip.
    Value loadVars = vm_->getMember(Value(vm_->global()), "LoadVars");
    Value decode = vm_->getMember(vm_->getMember(loadVars, "prototype"), "decode");
    Value self(static_cast<avm1::Object*>(makeObject(target)));
    Value args[] = {Value(text)};
    vm_->call(decode, self, args);
}

bool ScriptStage::loadMovie(ClipObject* clip, int level, const std::string& url, avm1::Object* listener)
{
    if (clip == nullptr && (level < 0 || level > kMaxLevel))
        return false;
    // A reference kept from before an earlier load finds the clip there now.
    if (clip != nullptr && (clip = vm_->liveClip(clip)) == nullptr)
        return false;
    if (clip != nullptr && objectOf(clip) == nullptr)
        return false;
    constexpr std::size_t kMaxPending = 1000;
    if (loads_.size() >= kMaxPending)
        return false;
    loads_.push_back({clip, clip ? -1 : level, url, listener});
    return true;
}

DisplayObject* ScriptStage::levelObject(int number, bool create)
{
    if (number == 0)
        return &root_;
    auto it = levels_.find(number);
    if (it != levels_.end())
        return it->second.get();
    if (!create)
        return nullptr;
    auto object = std::make_unique<DisplayObject>();
    object->depth = number;
    object->placement.name = "_level" + std::to_string(number);
    DisplayObject* made = object.get();
    levels_[number] = std::move(object);
    return made;
}

void ScriptStage::replaceContent(DisplayObject& object, const swf::Timeline* timeline)
{
    static const swf::Timeline kEmpty;
    // The old content unloads; references to it find the new one by its path.
    if (object.object != nullptr) {
        queueEvent(object, swf::kEventUnload, "onUnload", kNormal, true);
        object.object->removedPath = vm_->targetPath(object.object);
        object.object->removed = true;
        object.object = nullptr;
    }
    int nesting = object.clip ? object.clip->nesting() : (object.parent ? object.parent->nesting() + 1 : 0);
    if (object.clip)
        for (auto& [depth, child] : object.clip->displayList())
            objectRemoving(child);
    if (dragged_ == &object)
        dragged_ = nullptr;
    object.clip.reset();
    object.character = nullptr;
    object.ownCharacter.reset();
    object.text.reset();
    if (nesting >= PlayerContext::kMaxNesting)
        return;
    object.clip = std::make_unique<MovieClip>(context_, timeline ? *timeline : kEmpty, nesting, &object);
    makeObject(object);
    object.clip->enter();
}

void ScriptStage::tellLoader(avm1::Object* listener, std::vector<Value> args)
{
    if (listener == nullptr)
        return;
    vm_->callMethod(Value(listener), "broadcastMessage", args);
}

void ScriptStage::deliverLoads()
{
    auto loads = std::move(loads_);
    loads_.clear();
    for (auto& load : loads) {
        if (load.variables) {
            deliverVariables(load);
            continue;
        }
        DisplayObject* target = load.clip ? objectOf(vm_->liveClip(load.clip)) : levelObject(load.level, false);
        if (load.url.empty()) {
            // Unloading: a level goes, a clip is left empty.
            if (target == nullptr)
                continue;
            // A movie unloaded before it initialised never reports its init.
            ClipObject* unloaded = target->object;
            std::erase_if(loadInits_, [&](const auto& init) { return init.first == unloaded; });
            if (load.clip == nullptr && load.level > 0) {
                objectRemoving(*target);
                levels_.erase(load.level);
            } else {
                replaceContent(*target, nullptr);
                target->loadedUrl.clear();
                target->loadedVersion = 0;
                target->loadedBytes = 0;
                target->loadedFileBytes = 0;
            }
            continue;
        }
        std::string bytes;
        if (!readLocalFile(baseDirectory, load.url, bytes, kMaxMovieBytes)) {
            Value where = target && target->object ? Value(static_cast<avm1::Object*>(target->object))
                          : load.clip             ? Value(static_cast<avm1::Object*>(load.clip))
                                                  : Value(static_cast<double>(load.level));
            // No HTTP status for a local file: 0.
            tellLoader(load.listener, {Value("onLoadError"), where, Value("URLNotFound"), Value(0)});
            continue;
        }
        const swf::Timeline* timeline = nullptr;
        int version = 0;
        // A picture has no declared size: it counts its file.
        auto declaredSize = static_cast<double>(bytes.size());
        try {
            std::span<const std::uint8_t> file{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
            const auto picture = LoadedImage::movieOf(file, static_cast<std::uint8_t>(vm_->version()));
            auto movie = std::make_shared<const swf::Movie>(
                swf::parseMovie(picture ? std::span<const std::uint8_t>(*picture) : file));
            if (target == &root_)
                stageRect_ = movie->header.stage;
            version = movie->header.version;
            if (!picture)
                declaredSize = movie->header.declaredLength;
            movie = AssetImporter(baseDirectory).resolve(movie);
            timeline = context_.dictionary.adopt(load.url, movie);
        } catch (const swf::SwfError& error) {
            warning("\"" + load.url + "\" is no movie that can be played: " + error.what());
            bytes.clear();
            declaredSize = 0;
        }
        if (target == nullptr && load.clip == nullptr)
            target = levelObject(load.level, true);
        if (target == nullptr)
            continue;
        const auto size = static_cast<double>(bytes.size());
        // The old content is gone as the load starts: what the listener
        // sets on the target from then on stays with the new content.
        // The movie's version is known before its first frame runs: its
        // init actions already follow its rules and use its built-ins.
        target->loadedUrl = load.url.substr(0, load.url.find('?'));
        target->loadedVersion = version;
        replaceContent(*target, timeline);
        target->loadedBytes = declaredSize;
        target->loadedFileBytes = size;
        // The query of the URL becomes variables of the loaded movie, there
        // before its first frame's scripts run.
        if (auto query = load.url.find('?'); timeline != nullptr && query != std::string::npos)
            decodeVariables(*target, load.url.substr(query + 1));
        // The listener's handlers may remove the target: only its script
        // object is used from here on.
        if (ClipObject* loaded = target->object; load.listener != nullptr && loaded != nullptr) {
            Value where(static_cast<avm1::Object*>(loaded));
            tellLoader(load.listener, {Value("onLoadStart"), where});
            tellLoader(load.listener, {Value("onLoadProgress"), where, Value(size), Value(size)});
            tellLoader(load.listener, {Value("onLoadComplete"), where, Value(0.0)});
            loadInits_.emplace_back(loaded, load.listener);
        }
    }
}

void ScriptStage::finishLoads()
{
    if (loadInits_.empty())
        return;
    auto inits = std::move(loadInits_);
    loadInits_.clear();
    // The most recent load hears it first.
    for (auto it = inits.rbegin(); it != inits.rend(); ++it)
        tellLoader(it->second, {Value("onLoadInit"), Value(static_cast<avm1::Object*>(it->first))});
    runQueue();
}

}  // namespace player::display
