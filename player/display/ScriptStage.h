#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "player/avm1/Host.h"
#include "player/avm1/SoundControl.h"
#include "player/avm1/Vm.h"
#include "player/display/DisplayObject.h"
#include "player/display/FieldEditor.h"
#include "player/display/FieldLayout.h"
#include "player/display/MouseButton.h"
#include "player/display/PlayerContext.h"
#include "player/display/RenderQuality.h"
#include "player/swf/Timeline.h"

namespace player::display {

class MovieClip;
class TextFieldState;
struct TextFormatSpec;

// Time as scripts see it: getTimer, intervals and the Date clock. A
// virtual clock moves only when the player says a frame went by, so
// headless runs give the same output every time.
struct StageClock {
    bool isVirtual = false;
    double timerMs = 0.0;         // virtual: milliseconds since the start
    double startDateMs = 0.0;     // virtual: the date at the start (UTC)
    int utcOffsetMinutes = 0;     // virtual: the local offset
    double realStart = 0.0;       // real: steady clock at the start
};

// Runs the ActionScript of one movie on its display list: implements the
// virtual machine's Host over MovieClip / DisplayObject and keeps the
// queue of scripts in the order the player runs them within a frame.
class ScriptStage : public avm1::Host {
public:
    ScriptStage(PlayerContext& context, DisplayObject& root, int swfVersion, avm1::VmLimits limits = {});
    ~ScriptStage() override;

    avm1::Vm& vm() { return *vm_; }
    StageClock& clock() { return clock_; }

    // Output sinks; unset ones drop what they get.
    std::function<void(const std::string&)> onTrace;
    std::function<void(const std::string&, const std::string&)> onFsCommand;
    std::function<void(const std::string&)> onWarning;
    // A script asked the player to quit (fscommand "quit"): no frame runs after it.
    bool quitRequested = false;

    // ---- the frame cycle (called by MovieClip and Player)
    void queueActions(MovieClip& clip, std::span<const std::uint8_t> code);
    // Init scripts run once per sprite, at once.
    void queueInitActions(MovieClip& clip, const swf::DoInitAction& init);
    void queueFrameScripts(MovieClip& clip, const swf::Frame& frame);
    // A new object is on a list, before a sprite enters its frame 1.
    void objectCreated(DisplayObject& object, const swf::PlaceObject* tag);
    // ... and once it has entered it.
    void objectEntered(DisplayObject& object);
    // The main timeline has entered its frame 1: its load event follows
    // that frame's scripts.
    void rootEntered();
    // The object is leaving its list: unload events, scripts see it gone.
    void objectRemoving(DisplayObject& object);
    // The first half of that: its unload events (and those of the clips in
    // it) are queued. True when any of them has a handler to wait for.
    bool objectUnloading(DisplayObject& object);
    // The second half: the object and everything in it are gone for scripts.
    void objectGone(DisplayObject& object);
    // One tick of every timeline, the newest clip first: each clip's
    // enterFrame event is queued just before its timeline moves, so what
    // its frame sets off follows its own event, not everybody's.
    void advanceClips();
    // Runs everything queued, init scripts first, then clip
    // initialisation, then frame scripts and events in order.
    void runQueue();
    // After the frame's scripts: intervals, text fields bound to variables.
    void endFrame();

    // ---- input; the pointer in pixels of the window (viewportWidth by
    // viewportHeight, the stage's own size when 0) the stage is shown in
    void mouseMove(double x, double y, bool evenIfStill = false);
    void mouseButton(bool down, MouseButton button = MouseButton::Left);
    // The wheel turned by `lines` (positive: away from the user, to see
    // what is above); Mouse listeners hear it, then the field under the
    // pointer scrolls.
    void mouseWheel(int lines);
    // After each frame: the pointer, though still, may be over something else.
    void refreshPointer();
    // textFollows: buttons hear the characters typed (typeText), not the key's.
    void key(bool down, int keyCode, int charCode, bool textFollows = false);
    void typeText(std::u32string_view text);
    void editText(TextControl key);
    void setClipboard(std::string utf8) { clipboard_ = std::move(utf8); }
    // The window gained or lost the system's keyboard focus.
    void windowFocus(bool gained);
    // The box (window twips) of the focus frame drawn over everything, as
    // of the last frame or input; none while the frame is not shown.
    const std::optional<swf::Rect>& focusHighlight() const { return focusHighlight_; }
    void updateFocusHighlight();
    // The text field holding the focus (by serial), 0 for none: it shows
    // its selection or caret.
    std::uint64_t focusedField() const { return focusedField_; }

    // Sets a variable of the root timeline.
    void setRootVariable(const std::string& name, const std::string& value);

    // ---- avm1::Host
    void trace(const std::string& line) override;
    void warning(const std::string& message) override;
    void fscommand(const std::string& command, const std::string& args) override;
    double timerMs() override;
    double dateMs() override;
    int utcOffsetMinutes() override;
    avm1::ClipObject* level(int number) override;
    avm1::ClipObject* parent(avm1::ClipObject* clip) override;
    avm1::ClipObject* child(avm1::ClipObject* clip, std::string_view name) override;
    std::vector<std::string> childNames(avm1::ClipObject* clip) override;
    std::string name(avm1::ClipObject* clip) override;
    int levelOf(avm1::ClipObject* clip) override;
    avm1::Value getProperty(avm1::Vm& vm, avm1::ClipObject* clip, avm1::ClipProperty property) override;
    void setProperty(avm1::Vm& vm, avm1::ClipObject* clip, avm1::ClipProperty property,
                     const avm1::Value& value) override;
    void gotoFrame(avm1::ClipObject* clip, int frame, bool play) override;
    int frameOfLabel(avm1::ClipObject* clip, std::string_view label) override;
    void play(avm1::ClipObject* clip) override;
    void stop(avm1::ClipObject* clip) override;
    void nextFrame(avm1::ClipObject* clip) override;
    void prevFrame(avm1::ClipObject* clip) override;
    void callFrame(avm1::ClipObject* clip, int frame) override;
    void duplicateClip(avm1::ClipObject* clip, const std::string& name, int depth) override;
    void removeClip(avm1::ClipObject* clip) override;
    void startDrag(avm1::ClipObject* clip, bool lockCenter) override;
    void stopDrag() override;
    avm1::ClipObject* attachMovie(avm1::ClipObject* parent, const std::string& exportName, const std::string& name,
                                  int depth, avm1::Object* init) override;
    // Object.registerClass: sprites exported under the name get the
    // constructor's prototype and run it; nullptr takes it away.
    void registerClass(const std::string& exportName, avm1::Object* constructor);
    avm1::ClipObject* createEmptyClip(avm1::ClipObject* parent, const std::string& name, int depth) override;
    void attachBitmap(avm1::ClipObject* parent, std::shared_ptr<const avm1::PixelBuffer> pixels, int depth,
                      bool smoothing) override;
    avm1::ClipObject* createTextField(avm1::ClipObject* parent, const std::string& name, int depth, double x,
                                      double y, double width, double height) override;
    int depthOf(avm1::ClipObject* clip) override;
    swf::Drawing* drawing(avm1::ClipObject* clip) override;
    bool filters(avm1::ClipObject* clip, std::vector<swf::Filter>& out) override;
    void setFilters(avm1::ClipObject* clip, std::vector<swf::Filter> filters) override;
    void swapDepths(avm1::ClipObject* clip, int depth) override;
    int nextHighestDepth(avm1::ClipObject* clip) override;
    avm1::ClipObject* instanceAtDepth(avm1::ClipObject* clip, int depth) override;
    bool bounds(avm1::ClipObject* clip, avm1::ClipObject* space, double out[4]) override;
    void localToGlobal(avm1::ClipObject* clip, double& x, double& y) override;
    void globalToLocal(avm1::ClipObject* clip, double& x, double& y) override;
    bool hitTestPoint(avm1::ClipObject* clip, double x, double y, bool shapeFlag) override;
    // Whether the object's shapes cover a point of the stage (pixels of
    // the root's space), as the pointer finds it.
    bool coversStagePoint(avm1::ClipObject* clip, double x, double y);
    bool getHostMember(avm1::ClipObject* clip, std::string_view name, avm1::Value& out) override;
    bool setHostMember(avm1::ClipObject* clip, std::string_view name, const avm1::Value& value) override;
    void setMask(avm1::ClipObject* clip, avm1::ClipObject* mask) override;
    // The object masks another through setMask: its shapes are no
    // longer hit, as they only cut the other one out.
    bool masksByScript(const DisplayObject& object);

    // Text fields (StageTextFields.cpp).
    bool textFieldProperty(avm1::ClipObject* field, std::string_view name, avm1::Value& out) override;
    void setTextFieldProperty(avm1::ClipObject* field, std::string_view name, const avm1::Value& value) override;
    avm1::Value textFieldMethod(avm1::ClipObject* field, std::string_view method,
                                std::span<const avm1::Value> args) override;
    std::vector<std::string> fontNames() override;
    avm1::Value textExtent(const avm1::Value& format, const std::string& text, std::optional<double> width) override;
    bool isTextField(avm1::ClipObject* clip) override;
    bool isButton(avm1::ClipObject* clip) override;
    bool focusable(avm1::ClipObject* clip) override;
    bool textSelection(avm1::ClipObject* field, double out[3]) override;
    void setTextSelection(avm1::ClipObject* field, double begin, double end) override;
    // Static text of a clip (StageTextSnapshot.cpp).
    bool staticTexts(avm1::ClipObject* clip, std::vector<StaticText>& out) override;
    // A field's state, made from its definition when first asked for.
    TextFieldState& fieldState(DisplayObject& object);

    avm1::SoundControl* soundControl() override { return soundControl_; }
    // Sound objects of a clip name the clip's timeline, as the timeline
    // names itself to the sound system.
    std::uintptr_t soundOwner(avm1::ClipObject* clip) override;
    void setSoundControl(avm1::SoundControl* control) { soundControl_ = control; }
    bool keyIsDown(int keyCode) override;
    bool keyIsToggled(int keyCode) override { return toggled_.count(keyCode) != 0; }
    int lastKeyCode() override { return lastKeyCode_; }
    int lastKeyAscii() override { return lastKeyAscii_; }
    double stageWidth() override;
    double stageHeight() override;
    void setStageLayout(const std::string& scaleMode, const std::string& align) override;
    ColorTransform colorTransform(avm1::ClipObject* clip) override;
    void setColorTransform(avm1::ClipObject* clip, const ColorTransform& transform) override;
    bool clipMatrix(avm1::ClipObject* clip, ClipMatrix& out) override;
    void setClipMatrix(avm1::ClipObject* clip, const ClipMatrix& matrix) override;
    bool loadText(const std::string& url, std::string& text) override;
    double movieByteSize(avm1::ClipObject* clip) override;
    int swfVersionOf(avm1::ClipObject* clip) override;
    double movieBytesLoaded(avm1::ClipObject* clip) override;
    double movieFileSize(avm1::ClipObject* clip) override;

    // ---- movies loaded into clips and levels
    void getUrl(const std::string& url, const std::string& target, int method) override;
    bool loadMovie(avm1::ClipObject* clip, int level, const std::string& url, avm1::Object* listener) override;
    // The frame after a load was asked for, once the timelines moved: the
    // movie takes the place of its target's content (keeping the target's
    // depth, name and transform) and its first frame runs with this frame's
    // scripts; a listener hears onLoadStart, onLoadProgress and
    // onLoadComplete, or onLoadError when there is no such file.
    void deliverLoads();
    // After that frame's scripts: the listeners hear onLoadInit.
    void finishLoads();
    // Roots of the levels above 0 by number; drawn above level 0.
    const std::map<int, std::unique_ptr<DisplayObject>>& levels() const { return levels_; }
    // Takes the levels away without running their scripts (the player is going).
    void clearLevels() { levels_.clear(); }

    // Folder the movie's relative URLs are read from; empty: none are.
    std::string baseDirectory;
    // The movie's own file name, for _url.
    std::string movieFile = "movie.swf";
    // The window's size in pixels (0: the stage's), the stage size scripts
    // see in "noScale" mode.
    int viewportWidth = 0;
    int viewportHeight = 0;
    // Size of the movie file, for getBytesTotal.
    double movieBytes = 0.0;
    // ... and how much of it the file holds, and the file's size as stored.
    double movieBytesPresent = 0.0;
    double movieFileBytes = 0.0;

    // The display object behind a script object; nullptr once removed.
    static DisplayObject* objectOf(avm1::ClipObject* clip);
    // Every script object on the display list and in the queue (collection roots).
    std::vector<avm1::Object*> liveObjects();

private:
    // Queue tiers, run lowest first.
    enum Tier { kInit = 0, kInitialize, kConstruct, kNormal, kTierCount };
    struct Queued {
        avm1::ClipObject* clip = nullptr;
        std::span<const std::uint8_t> code;
        std::shared_ptr<const std::vector<swf::ClipAction>> keep;  // owner of `code`
        const char* handler = nullptr;  // a method called after the code
        bool evenIfRemoved = false;     // unload events run for a clip already gone
        avm1::Object* constructor = nullptr;  // a class constructor called on the clip
        bool evenIfParked = false;  // ... and the events of its making for one waiting to unload
    };
    void push(Tier tier, Queued entry);
    struct PendingLoad {
        avm1::ClipObject* clip = nullptr;  // or a level:
        int level = -1;
        std::string url;
        avm1::Object* listener = nullptr;
        bool variables = false;  // loadVariables: url-encoded variables for the target
    };
    void deliverVariables(const PendingLoad& load);
    void decodeVariables(DisplayObject& target, const std::string& urlEncoded);
    std::optional<swf::Rect> stageRect_;  // the stage of a movie loaded into level 0
    bool noScale_ = false;                // Stage.scaleMode is "noScale"
    DisplayObject* levelObject(int number, bool create);
    // The loaded timeline (nullptr: an empty clip) in place of the object's content.
    void replaceContent(DisplayObject& object, const swf::Timeline* timeline);
    void tellLoader(avm1::Object* listener, std::vector<avm1::Value> args);
    std::vector<PendingLoad> loads_;
    std::vector<std::pair<avm1::ClipObject*, avm1::Object*>> loadInits_;
    std::map<int, std::unique_ptr<DisplayObject>> levels_;
    // Clip events of an object with one of the bits, then the method.
    void queueEvent(DisplayObject& object, std::uint32_t event, const char* handler, Tier tier = kNormal,
                    bool evenIfRemoved = false, bool evenIfParked = false);
    avm1::ClipObject* makeObject(DisplayObject& object);
    DisplayObject* spawn(DisplayObject& parent, int depth, const swf::Character* character, std::uint16_t id,
                         const std::string& name, const DisplayObject* copyOf);
    void textFieldMade(DisplayObject& field);
    void bindField(DisplayObject& field);
    void syncFields();
    // Variable slot of a bound field: the timeline object and the name.
    bool fieldVariable(DisplayObject& field, avm1::Object*& holder, std::string& name);
    std::string fieldText(const DisplayObject& field) const;
    void setFieldText(DisplayObject& field, const std::string& text, bool toVariable);
    // Text fields: after a change of text, the shown text, the box of a
    // field that sizes itself and the bound variable follow.
    void fieldChanged(DisplayObject& object, bool toVariable);
    void autoSizeField(DisplayObject& object);
    void refreshFromVariable(DisplayObject& object);
    void dropFocus(avm1::ClipObject* clip);
    // The text's size in twips: laid out in the embedded font where the
    // field draws with one, roughly estimated otherwise.
    void measureField(DisplayObject& object, double& width, double& height);
    const swf::DefineFont* embeddedFont(const TextFormatSpec& format);
    // How many pixels the text can scroll sideways.
    int maxHScroll(DisplayObject& object);
    void shareFieldCharacter(DisplayObject& copy);
    // The lines of a field's text and the height they show in, in twips.
    std::vector<FieldLine> fieldLines(DisplayObject& object, double& room);
    static std::u32string newlinesAsBreaks(std::u32string text);
    TextFormatSpec formatFromScript(const avm1::Value& value);
    avm1::Value formatToScript(const TextFormatSpec& spec);
    void dispatchToClips(std::uint32_t event, const char* handler);
    // Tab: the focus moves to the next object that takes it.
    using TabStopRef = DisplayObject*;
    bool tabFocus(bool backwards);
    // The keyboard highlight arriving at (over) or leaving an object that
    // acts as a button: it hears onRollOver / onRollOut.
    void keyHighlight(avm1::ClipObject* clip, bool over);
    // The Tab key is moving the focus: clips it may stop at take it even
    // when a script could not give it to them.
    bool tabbing_ = false;
    // The keyboard highlight moves to what Tab gave the focus to: what the
    // pointer or the keyboard had highlighted rolls out, the new one over.
    void moveKeyHighlight(avm1::ClipObject* next);
    // The object with the focus, if any.
    DisplayObject* focusedObject();
    // The pointer moved while this object (by serial) had the focus: it no
    // longer hears keys until the focus moves on.
    std::uint64_t quietFocus_ = 0;
    // The highlight is the keyboard's: it stays until the pointer moves.
    bool hoverByKeys_ = false;
    // The focused object hears keys: it has not been silenced by the pointer.
    DisplayObject* keyFocus();
    // Selection.setFocus on behalf of the stage (Tab, clicks, hiding).
    void setFocusFromStage(const avm1::Value& target);
    bool tabbable(DisplayObject& object);
    std::optional<std::int32_t> tabIndexOf(avm1::ClipObject* clip);
    void collectTabStops(DisplayObject& from, std::vector<TabStopRef>& out);
    void walk(DisplayObject& from, const std::function<void(DisplayObject&)>& visit);
    // Buttons: the records of a state shown, the target under the pointer,
    // the transitions as the pointer and its button move.
    void showButtonState(DisplayObject& button, ButtonVisual visual);
    DisplayObject* pointerTarget();
    bool isPointerTarget(DisplayObject& object);
    bool hits(DisplayObject& object, double x, double y);
    bool pointerEnabled(DisplayObject& object);
    // The topmost thing under the pointer a drag would land on, leaving out
    // the dragged object; _droptarget reports the last one found.
    DisplayObject* dropTargetIn(DisplayObject& from, const DisplayObject* skip, int depth);
    // The same over every level, the highest first.
    DisplayObject* topmostUnderPointer(const DisplayObject* skip);
    void updateDropTarget();
    avm1::Value dropTargetOf(const DisplayObject& object);
    void buttonTransition(DisplayObject& target, std::uint16_t condition, std::uint32_t clipEvent,
                          const char* handler, int soundTransition);
    void updatePointer(bool pressed, bool released);
    // Pressed on, it lets other objects hear the pointer dragged over them.
    bool tracksAsMenu(DisplayObject& object);
    bool sameName(const std::string& a, std::string_view b) const;
    void forgetPointer(const DisplayObject& object);
    // A clip's scrollRect as scripts read it (a Rectangle, or undefined when
    // none is set) and set it (anything with x, y, width and height).
    avm1::Value scrollRectOf(const DisplayObject& object);
    void setScrollRect(DisplayObject& object, const avm1::Value& value);
    // Off its list, waiting for unload handlers (itself or a clip it is in).
    static bool isParked(const DisplayObject* object);

    PlayerContext& context_;
    DisplayObject& root_;
    std::unique_ptr<avm1::Vm> vm_;
    StageClock clock_;
    // Script runs one frame may queue; far beyond what movies do.
    static constexpr std::size_t kMaxRunsPerFrame = 20000;
    std::array<std::deque<Queued>, kTierCount> queue_;
    std::set<std::uint16_t> initDone_;
    std::vector<DisplayObject*> fields_;  // text fields bound to variables
    DisplayObject* dragged_ = nullptr;
    bool dragLockCenter_ = false;
    double dragOffsetX_ = 0.0;
    double dragOffsetY_ = 0.0;
    // The dragged clip goes where the pointer is (StageDrag.cpp).
    void followDrag();
    const DisplayObject* dropOwner_ = nullptr;
    std::string dropTarget_;
    // The pointer on the stage (pixels) and where it is in the window.
    double mouseX_ = 0.0;
    double mouseY_ = 0.0;
    double windowX_ = 0.0;
    double windowY_ = 0.0;
    bool pointerKnown_ = false;  // the pointer has been on the stage
    bool running_ = false;
    avm1::SoundControl* soundControl_ = nullptr;
    // The class registered for a character id by movies of the version
    // group of `version`, and the call that runs it.
    avm1::Object* classFor(std::uint16_t characterId, int version);
    void construct(avm1::ClipObject* clip, avm1::Object* constructor);
    // Movies up to version 6 and those after keep separate registries, as
    // they keep separate globals: (group, linkage name) -> class.
    std::map<std::pair<int, std::string>, avm1::Object*> classes_;
    std::set<int> keysDown_;
    std::set<int> toggled_;  // keys pressed an odd number of times
    void pressKey(int keyCode);
    // The first visible button listening for this key press code runs its
    // actions; true when one did.
    bool buttonKeyPress(int code);
    void focusHearsKey(const char* handler);
    bool mouseIsDown_ = false;
    DisplayObject* hovered_ = nullptr;  // pointer over it (button or clip with mouse handlers)
    DisplayObject* pressed_ = nullptr;  // pressed on it, button still down
    int lastKeyCode_ = 0;
    int lastKeyAscii_ = 0;
    std::string clipboard_;
    // Stage-wide settings scripts read and write through any clip.
    Quality quality_ = Quality::High;
    bool focusRect_ = true;
    // The keyboard was used since the mouse last was: the focused object
    // shows its frame.
    bool keyboardFocus_ = false;
    // The button went down in a text field and is still held.
    bool selectingText_ = false;
    // _focusrect as it was when the keyboard last moved the focus: a
    // later change waits for the next move.
    bool focusRectOnMove_ = true;
    std::optional<swf::Rect> focusHighlight_;
    std::uint64_t focusedField_ = 0;
    // What the focus frame goes around, in window twips.
    std::optional<swf::Rect> focusBox(DisplayObject& object);
    int soundBufTime_ = 5;
    // A movie of version 8 on asked for bounds in its space: from then on,
    // bounds of empty clips taken into another space come out rounded as
    // the newer player rounds them, for every movie of the player.
    bool laterBoundsSeen_ = false;
    // The input field with the focus, if the focus is on one.
    DisplayObject* focusedInputField();
    // The topmost input or selectable field under the pointer.
    DisplayObject* clickableFieldIn(DisplayObject& from, int depth);
    void clickFocus();
    // The character boundary under the pointer in a field, as a click there
    // would put the caret.
    std::size_t indexAtPointer(DisplayObject& field);
    // The pointer moved with the button held since a click in a field: the
    // selection runs from where the click put the caret to the pointer.
    void dragSelect();
    void fieldEdited(DisplayObject& field);
};

}  // namespace player::display
