#pragma once

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>

#include "player/avm1/Vm.h"
#include "player/display/Dictionary.h"
#include "player/display/DisplayObject.h"
#include "player/display/MovieClip.h"
#include "player/display/PlayerContext.h"
#include "player/display/ScriptStage.h"
#include "player/swf/Movie.h"

namespace player::sound {
class TimelineSounds;
}

namespace player::display {

struct PlayerOptions {
    // Actions one script run may execute before it is stopped.
    std::uint64_t actionBudget = 10'000'000;
    // Wall-clock time one script run may take.
    double scriptSeconds = 15.0;
    // Folder that relative URLs the movie loads (XML, LoadVars) are read
    // from, without leaving it; empty: scripts load nothing.
    std::string baseDirectory;
    // The movie's file name in that folder, as _url shows it.
    std::string movieFile = "movie.swf";
    // Pixels of the window the movie is shown in; 0: the movie's own stage
    // size. Scripts see this size as the stage's in "noScale" mode.
    int viewportWidth = 0;
    int viewportHeight = 0;
};

// A movie being played: the dictionary, the main timeline, the stage state
// and the movie's scripts. tick() runs one frame; the first tick shows
// frame 1.
//
// Use from the host program:
//  - setVariable() before the first tick: frame 1's scripts see the value;
//    later: the next script to run sees it.
//  - setTraceHandler / setFsCommandHandler: where trace() lines and
//    fscommand() / getURL("FSCommand:...") calls go (the command without
//    its "FSCommand:" prefix, then its arguments).
//  - useVirtualClock(): getTimer starts at 0 and moves by one frame time
//    per tick; dates start at the given time (UTC milliseconds) and read in
//    the given offset. Without it the clock is the real one.
//  - play / stop / rewind / isPlaying control the main timeline.
//  - mouseMove / mouseDown / mouseUp / mouseWheel (pixels of the window the stage is
//    shown in, fitted whole and centred; setViewport when its size
//    changes) and keyDown / keyUp
//    (key code and character) feed input; scripts they trigger run at once.
//  - textInput / textControl / setClipboard type into the focused field.
class Player {
public:
    explicit Player(std::shared_ptr<const swf::Movie> movie, PlayerOptions options = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void tick();
    // The movie asked to quit; tick() does nothing until rewind().
    bool hasQuit() const { return stage_->quitRequested; }
    MovieClip& root() { return *rootObject_.clip; }
    const MovieClip& root() const { return *rootObject_.clip; }
    // Roots of movies loaded into levels above 0, by level; each draws
    // above the ones below it.
    const std::map<int, std::unique_ptr<DisplayObject>>& levels() const { return stage_->levels(); }
    const swf::Movie& movie() const { return dictionary_.movie(); }
    const Dictionary& dictionary() const { return dictionary_; }
    swf::Rgba background() const { return context_.background; }
    std::size_t instanceCount() const { return context_.instances; }

    // ---- for the host program
    void setVariable(const std::string& name, const std::string& value);
    void setTraceHandler(std::function<void(const std::string&)> handler);
    void setFsCommandHandler(std::function<void(const std::string& command, const std::string& args)> handler);
    // Script errors and stopped scripts; dropped unless set.
    void setWarningHandler(std::function<void(const std::string&)> handler);
    void useVirtualClock(double startDateMs, int utcOffsetMinutes);
    void play();
    void stop();
    void rewind();
    bool isPlaying() const;
    // A pointer event at the spot the pointer already is still tells the
    // scripts it moved (evenIfStill); a mere update before a press does not.
    void mouseMove(double x, double y, bool evenIfStill = false);
    // The window's size in pixels; 0 for the stage's own.
    void setViewport(int width, int height);
    void mouseDown(MouseButton button = MouseButton::Left);
    void mouseUp(MouseButton button = MouseButton::Left);
    // The wheel turned by whole lines, positive away from the user (what
    // is above comes into view); scripts see the same number.
    void mouseWheel(int lines);
    // textFollows: the key's characters arrive through textInput (as a
    // composed or dead-key character may differ from the key's own).
    void keyDown(int keyCode, int charCode, bool textFollows = false);
    void keyUp(int keyCode, int charCode);
    // Text typed (UTF-8) and editing keys go to the focused input field;
    // Paste inserts what setClipboard last gave.
    void textInput(const std::string& utf8);
    void textControl(TextControl key);
    void setClipboard(const std::string& utf8);
    // The sound system the timelines report to; nullptr for none.
    void setSounds(sound::TimelineSounds* sounds) { context_.sounds = sounds; }
    sound::TimelineSounds* sounds() const { return context_.sounds; }
    // What the script Sound object plays through; nullptr for none.
    void setSoundControl(avm1::SoundControl* control) { stage_->setSoundControl(control); }
    ScriptStage& scripts() { return *stage_; }
    // Where the frame around the keyboard focus goes (window twips), if shown.
    const std::optional<swf::Rect>& focusHighlight() const { return stage_->focusHighlight(); }
    std::uint64_t focusedField() const { return stage_->focusedField(); }

private:
    double frameMs() const;

    Dictionary dictionary_;
    PlayerContext context_;
    DisplayObject rootObject_;
    std::unique_ptr<ScriptStage> stage_;
    bool started_ = false;
    int ticksSinceCollect_ = 0;
};

}  // namespace player::display
