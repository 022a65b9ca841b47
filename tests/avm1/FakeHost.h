/*
 * Declares FakeHost, a Host whose player state is public fields that a test sets before running a
 * script and reads afterwards. It owns both the VM and the Clip tree. Every ClipObject handed to a
 * Host method must come from start or addChild, since of() reinterprets its handle as a Clip.
 * Trace lines accumulate in output_, each followed by a newline, while warnings and fscommands are
 * recorded and frame calls go to a test hook.
 */
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "player/avm1/Host.h"
#include "player/avm1/Vm.h"

namespace avm1test {

// A display list of named clips with plain timelines: enough of a player
// for scripts to address clips, read and write their properties and move
// their playheads. Output is collected line by line.
class FakeHost : public player::avm1::Host {
public:
    // One display-list entry: it owns its children, and parent points back to the entry that owns
    // it, staying null only for the root.
    struct Clip {
        std::string name;
        Clip* parent = nullptr;
        std::vector<std::unique_ptr<Clip>> children;
        player::avm1::ClipObject* object = nullptr;
        // getProperty and setProperty index these four as X, Y, XScale, YScale in that order.
        std::array<double, 4> geometry{0, 0, 100, 100};  // _x _y _xscale _yscale
        double alpha = 100;
        double rotation = 0;
        bool visible = true;
        int currentFrame = 1;
        int totalFrames = 1;
        bool playing = true;
        int pendingFrame = 0;  // a goto waiting for the timeline to apply it
        std::map<std::string, int> labels;
        int depth = 0;
        ColorTransform color;
        ClipMatrix matrix;
        // swfVersionOf reports any value of 0 or below as -1.
        int swfVersion = 0;  // a loaded movie's own version; 0: the main movie's
    };

    FakeHost() = default;
    // Creates the VM and _level0; call once.
    player::avm1::Vm& start(int swfVersion, player::avm1::VmLimits limits = {});
    player::avm1::Vm& vm() { return *vm_; }
    Clip& root() { return *root_; }
    Clip& addChild(Clip& parent, const std::string& name);

    // Returns a copy, so later traces do not change a string already taken.
    std::string output() const { return output_; }
    void clearOutput() { output_.clear(); }
    std::vector<std::string> warnings;
    std::vector<std::pair<std::string, std::string>> fscommands;
    double timer = 0;
    double date = 981173106000.0;  // 2001-02-03T04:05:06Z
    int utcOffset = 0;
    // Player state the Key, Mouse, Stage and XML objects read.
    std::set<int> keysDown, keysToggled;
    int keyCode = 0, keyAscii = 0;
    bool mouseVisible = true;
    double movieWidth = 550, movieHeight = 400, windowWidth = 550, windowHeight = 400;
    std::string scaleMode = "showAll", align;
    std::map<std::string, std::string> texts;  // what loadText finds by URL
    // Static text objects of a clip, by clip name, for TextSnapshot.
    std::map<std::string, std::vector<StaticText>> staticText;
    // ActionCall: frame scripts by (clip, frame).
    std::function<void(Clip&, int)> onCallFrame;

    // Host
    void trace(const std::string& line) override { output_ += line + "\n"; }
    // Warnings are only stored, never printed into the trace output.
    void warning(const std::string& message) override { warnings.push_back(message); }
    void fscommand(const std::string& command, const std::string& args) override
    {
        fscommands.emplace_back(command, args);
    }
    double timerMs() override { return timer; }
    double dateMs() override { return date; }
    int utcOffsetMinutes() override { return utcOffset; }
    player::avm1::ClipObject* level(int number) override;
    player::avm1::ClipObject* parent(player::avm1::ClipObject* clip) override;
    player::avm1::ClipObject* child(player::avm1::ClipObject* clip, std::string_view name) override;
    std::vector<std::string> childNames(player::avm1::ClipObject* clip) override;
    std::string name(player::avm1::ClipObject* clip) override;
    int levelOf(player::avm1::ClipObject* clip) override;
    player::avm1::Value getProperty(player::avm1::Vm& vm, player::avm1::ClipObject* clip,
                                    player::avm1::ClipProperty property) override;
    void setProperty(player::avm1::Vm& vm, player::avm1::ClipObject* clip, player::avm1::ClipProperty property,
                     const player::avm1::Value& value) override;
    void gotoFrame(player::avm1::ClipObject* clip, int frame, bool play) override;
    int frameOfLabel(player::avm1::ClipObject* clip, std::string_view label) override;
    void play(player::avm1::ClipObject* clip) override { of(clip).playing = true; }
    void stop(player::avm1::ClipObject* clip) override { of(clip).playing = false; }
    void nextFrame(player::avm1::ClipObject* clip) override;
    void prevFrame(player::avm1::ClipObject* clip) override;
    int swfVersionOf(player::avm1::ClipObject* clip) override
    {
        int version = of(clip).swfVersion;
        return version > 0 ? version : -1;
    }
    void callFrame(player::avm1::ClipObject* clip, int frame) override
    {
        if (onCallFrame) onCallFrame(of(clip), frame);
    }

    bool keyIsDown(int code) override { return keysDown.count(code) > 0; }
    bool keyIsToggled(int code) override { return keysToggled.count(code) > 0; }
    int lastKeyCode() override { return keyCode; }
    int lastKeyAscii() override { return keyAscii; }
    void setMouseVisible(bool visible) override { mouseVisible = visible; }
    // Only in "noScale" mode does the stage report the window size; with windowWidth 800 it
    // answers 800 there, and the movie's 550 in any other mode.
    double stageWidth() override { return scaleMode == "noScale" ? windowWidth : movieWidth; }
    double stageHeight() override { return scaleMode == "noScale" ? windowHeight : movieHeight; }
    void setStageLayout(const std::string& mode, const std::string& where) override
    {
        scaleMode = mode;
        align = where;
    }
    ColorTransform colorTransform(player::avm1::ClipObject* clip) override { return of(clip).color; }
    void setColorTransform(player::avm1::ClipObject* clip, const ColorTransform& t) override { of(clip).color = t; }
    bool clipMatrix(player::avm1::ClipObject* clip, ClipMatrix& out) override
    {
        out = of(clip).matrix;
        // This always succeeds and hands out a copy of the clip's stored matrix.
        return true;
    }
    void setClipMatrix(player::avm1::ClipObject* clip, const ClipMatrix& m) override { of(clip).matrix = m; }
    bool loadText(const std::string& url, std::string& text) override
    {
        auto it = texts.find(url);
        // An unknown URL returns false and leaves text untouched.
        if (it == texts.end()) return false;
        text = it->second;
        return true;
    }

    bool staticTexts(player::avm1::ClipObject* clip, std::vector<StaticText>& out) override
    {
        auto it = staticText.find(of(clip).name);
        // Lookup goes by clip name, so two clips with the same name share entries. The call
        // returns true even when nothing is found, leaving out as it was.
        if (it != staticText.end()) out = it->second;
        return true;
    }

    // The handle is trusted to be a Clip address; there is no check that the object was made by
    // this host.
    Clip& of(player::avm1::ClipObject* clip) { return *reinterpret_cast<Clip*>(clip->handle()); }
    // Every clip object, as collection roots.
    std::vector<player::avm1::Object*> clipObjects();

private:
    // Members are destroyed in reverse order of declaration, so the clip tree goes before the VM
    // whose clip objects it points to.
    std::unique_ptr<player::avm1::Vm> vm_;
    std::unique_ptr<Clip> root_;
    std::string output_;
};

}  // namespace avm1test
