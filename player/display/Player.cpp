/*
 * Drives one movie for the host program. The constructor resolves the dictionary, makes the root
 * clip, then makes the script stage with limits taken from the options and adjusted by the movie,
 * and links that stage into the shared context. Each tick runs inside one script turn. The first
 * tick enters frame 1, and later ticks advance clips, deliver loads and run queued scripts. Input
 * and host settings are passed on to the stage, and most input refreshes the focus highlight.
 */
#include "player/display/Player.h"

#include <algorithm>
#include <vector>

#include "player/display/AssetImporter.h"

#include "player/sound/TimelineSounds.h"

namespace player::display {

Player::Player(std::shared_ptr<const swf::Movie> movie, PlayerOptions options)
    : dictionary_(AssetImporter(options.baseDirectory).resolve(std::move(movie))), context_(dictionary_)
{
    // Nesting 0 with rootObject_ as owner; rootObject_ is a Player member, so it outlives the clip
    // as MovieClip requires.
    rootObject_.clip = std::make_unique<MovieClip>(context_, dictionary_.movie().timeline, 0, &rootObject_);
    avm1::VmLimits limits;
    limits.instructionBudget = options.actionBudget;
    limits.maxRunSeconds = options.scriptSeconds;
    const auto& asked = dictionary_.movie().scriptLimits;
    limits.applyMovieLimits(asked.maxRecursion, asked.timeoutSeconds);
    stage_ = std::make_unique<ScriptStage>(context_, rootObject_, dictionary_.movie().header.version, limits);
    // From here on, timelines reach scripts through context_.stage; the destructor clears it
    // before anything is torn down.
    context_.stage = stage_.get();
    stage_->baseDirectory = options.baseDirectory;
    stage_->movieFile = options.movieFile;
    const auto& header = dictionary_.movie().header;
    stage_->movieBytes = header.declaredLength;
    stage_->movieBytesPresent = header.availableLength;
    stage_->movieFileBytes = header.fileLength;
    stage_->viewportWidth = options.viewportWidth;
    stage_->viewportHeight = options.viewportHeight;
}

Player::~Player()
{
    // The timelines go first and tell nobody: the scripts are going too.
    context_.stage = nullptr;
    // Cleared so that clips being destroyed report nothing to the sound system.
    context_.sounds = nullptr;
    stage_->clearLevels();
    // Reset by hand because members are destroyed in reverse order, so stage_ would otherwise go
    // before rootObject_ and its clip.
    rootObject_.clip.reset();
}

double Player::frameMs() const
{
    double rate = movie().header.frameRate;
    // A rate of 0 or less falls back to 12 fps: 24 fps gives 41.67 ms, and 0 gives 83.33 ms.
    return rate > 0 ? 1000.0 / rate : 1000.0 / 12.0;
}

void Player::tick()
{
    // After a quit nothing runs, not even the virtual clock; rewind() clears the flag.
    if (stage_->quitRequested)
        return;
    // Every script of this frame shares one time limit, so a movie whose
    // events and intervals each stop just in time cannot hold the frame.
    struct Turn {
        avm1::Vm& vm;
        // endTurn sits in the destructor, so the turn closes however tick() leaves.
        explicit Turn(avm1::Vm& v) : vm(v) { vm.beginTurn(); }
        ~Turn() { vm.endTurn(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
    } turn(stage_->vm());
    // The first tick only enters frame 1 and runs what that queued; clips first advance on the
    // second tick.
    if (!started_) {
        started_ = true;
        root().enter();
        stage_->rootEntered();
        stage_->runQueue();
    } else {
        stage_->advanceClips();
        stage_->deliverLoads();
        stage_->runQueue();
        stage_->finishLoads();
    }
    // Only the virtual clock is moved here, by one frame time per tick.
    if (stage_->clock().isVirtual)
        stage_->clock().timerMs += frameMs();
    stage_->endFrame();
    stage_->refreshPointer();
    stage_->updateFocusHighlight();
    // Garbage collection runs every 20th tick, with the stage's live objects as roots.
    if (++ticksSinceCollect_ >= 20) {
        ticksSinceCollect_ = 0;
        auto roots = stage_->liveObjects();
        stage_->vm().collectGarbage(roots);
    }
    if (context_.sounds)
        context_.sounds->frameDone();
}

void Player::setVariable(const std::string& name, const std::string& value)
{
    stage_->setRootVariable(name, value);
}

void Player::setTraceHandler(std::function<void(const std::string&)> handler)
{
    stage_->onTrace = std::move(handler);
}

void Player::setFsCommandHandler(std::function<void(const std::string&, const std::string&)> handler)
{
    stage_->onFsCommand = std::move(handler);
}

void Player::setWarningHandler(std::function<void(const std::string&)> handler)
{
    stage_->onWarning = std::move(handler);
}

void Player::useVirtualClock(double startDateMs, int utcOffsetMinutes)
{
    StageClock& clock = stage_->clock();
    clock.isVirtual = true;
    clock.timerMs = 0.0;
    clock.startDateMs = startDateMs;
    clock.utcOffsetMinutes = utcOffsetMinutes;
}

void Player::play() { root().play(); }

void Player::stop() { root().stop(); }

void Player::rewind()
{
    // The host starting the movie over lifts an earlier quit.
    stage_->quitRequested = false;
    // The timeline is stopped after the jump, and the scripts it queued run now rather than at the
    // next tick.
    root().gotoFrame(1);
    root().stop();
    stage_->runQueue();
}

bool Player::isPlaying() const { return root().isPlaying(); }

void Player::mouseMove(double x, double y, bool evenIfStill)
{
    stage_->mouseMove(x, y, evenIfStill);
    stage_->updateFocusHighlight();
}

void Player::setViewport(int width, int height)
{
    // Negative sizes become 0, which means the stage's own size.
    stage_->viewportWidth = std::max(0, width);
    stage_->viewportHeight = std::max(0, height);
}

void Player::mouseDown(MouseButton button)
{
    stage_->mouseButton(true, button);
    stage_->updateFocusHighlight();
}

void Player::mouseUp(MouseButton button)
{
    stage_->mouseButton(false, button);
    stage_->updateFocusHighlight();
}

void Player::mouseWheel(int lines)
{
    stage_->mouseWheel(lines);
    stage_->updateFocusHighlight();
}

void Player::keyDown(int keyCode, int charCode, bool textFollows)
{
    stage_->key(true, keyCode, charCode, textFollows);
    stage_->updateFocusHighlight();
}

// Unlike a key press, a release does not refresh the focus highlight.
void Player::keyUp(int keyCode, int charCode) { stage_->key(false, keyCode, charCode); }

void Player::textInput(const std::string& utf8) { stage_->typeText(TextFieldState::decode(utf8)); }

void Player::textControl(TextControl key) { stage_->editText(key); }

void Player::setClipboard(const std::string& utf8) { stage_->setClipboard(utf8); }

}  // namespace player::display
