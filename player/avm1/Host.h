#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "player/avm1/Value.h"
#include "player/swf/PlaceTypes.h"

namespace player::swf {
class Drawing;
}

namespace player::avm1 {

class ClipObject;
class PixelBuffer;
class Vm;

// Clip properties by the index GetProperty/SetProperty use.
enum class ClipProperty : std::uint8_t {
    X = 0, Y, XScale, YScale, CurrentFrame, TotalFrames, Alpha, Visible, Width, Height, Rotation,
    Target, FramesLoaded, Name, DropTarget, Url, HighQuality, FocusRect, SoundBufTime, Quality,
    XMouse, YMouse,
};
constexpr int kClipPropertyCount = 22;
// Property names in index order ("_x", "_y", ...).
const char* clipPropertyName(ClipProperty p);
// Index for a name such as "_alpha" (case-insensitive), or -1.
int clipPropertyIndex(std::string_view name);

// Everything the virtual machine asks of the player around it: the display
// list, timelines, output and time. The engine implements it on the real
// display list; tests use a small fake.
class Host {
public:
    virtual ~Host() = default;

    // Output of trace().
    virtual void trace(const std::string& line) = 0;
    // Script problems (errors, a script stopped for running too long).
    virtual void warning(const std::string& message) { (void)message; }
    // fscommand() and getURL("FSCommand:...").
    virtual void fscommand(const std::string& command, const std::string& args) { (void)command, (void)args; }
    // getURL / loadMovie / loadVariables; method 0 none, 1 GET, 2 POST,
    // plus kLoadIntoClip when the target names a clip (not a window) and
    // kLoadVariables when variables, not a movie, are to be loaded.
    static constexpr int kLoadIntoClip = 0x40;
    static constexpr int kLoadVariables = 0x80;
    virtual void getUrl(const std::string& url, const std::string& target, int method)
    {
        (void)url, (void)target, (void)method;
    }
    // Loads a movie into a clip, or into a level when clip is nullptr (an
    // empty URL unloads); a MovieClipLoader listener hears its events. False
    // when the target cannot take one.
    virtual bool loadMovie(ClipObject* clip, int level, const std::string& url, Object* listener)
    {
        (void)clip, (void)level, (void)url, (void)listener;
        return false;
    }

    // Milliseconds since the movie started (getTimer, intervals).
    virtual double timerMs() = 0;
    // Wall clock: milliseconds since 1970 UTC, and the local offset in minutes.
    virtual double dateMs() = 0;
    virtual int utcOffsetMinutes() { return 0; }

    // Display list. Levels and clips may be missing (nullptr).
    virtual ClipObject* level(int number) = 0;
    virtual ClipObject* parent(ClipObject* clip) = 0;
    virtual ClipObject* child(ClipObject* clip, std::string_view name) = 0;
    // Names of a clip's children with a script face, as for..in lists them.
    virtual std::vector<std::string> childNames(ClipObject* clip) { (void)clip; return {}; }
    virtual std::string name(ClipObject* clip) = 0;
    // Level number of a root clip, -1 for other clips.
    virtual int levelOf(ClipObject* clip) = 0;

    virtual Value getProperty(Vm& vm, ClipObject* clip, ClipProperty property) = 0;
    virtual void setProperty(Vm& vm, ClipObject* clip, ClipProperty property, const Value& value) = 0;

    // Timeline control; frames are 1-based as scripts count them.
    virtual void gotoFrame(ClipObject* clip, int frame, bool play) = 0;
    // Frame of a label, 0 when the clip has no such label.
    virtual int frameOfLabel(ClipObject* clip, std::string_view label) = 0;
    virtual void play(ClipObject* clip) = 0;
    virtual void stop(ClipObject* clip) = 0;
    virtual void nextFrame(ClipObject* clip) = 0;
    virtual void prevFrame(ClipObject* clip) = 0;
    // ActionCall: run the actions of that frame now, in that clip.
    virtual void callFrame(ClipObject* clip, int frame) { (void)clip, (void)frame; }

    virtual void duplicateClip(ClipObject* clip, const std::string& name, int depth)
    {
        (void)clip, (void)name, (void)depth;
    }
    virtual void removeClip(ClipObject* clip) { (void)clip; }
    virtual void startDrag(ClipObject* clip, bool lockCenter) { (void)clip, (void)lockCenter; }
    virtual void stopDrag() {}

    // Clips made by scripts and depths as scripts count them (a timeline
    // depth minus 16384). Each returns the new clip, nullptr when refused.
    // init: members copied onto the new clip before its class constructor runs.
    virtual ClipObject* attachMovie(ClipObject* parent, const std::string& exportName, const std::string& name,
                                    int depth, Object* init)
    {
        (void)parent, (void)exportName, (void)name, (void)depth, (void)init;
        return nullptr;
    }
    virtual ClipObject* createEmptyClip(ClipObject* parent, const std::string& name, int depth)
    {
        (void)parent, (void)name, (void)depth;
        return nullptr;
    }
    // A text field; its script object answers text and the clip properties.
    virtual ClipObject* createTextField(ClipObject* parent, const std::string& name, int depth, double x, double y,
                                        double width, double height)
    {
        (void)parent, (void)name, (void)depth, (void)x, (void)y, (void)width, (void)height;
        return nullptr;
    }
    // attachBitmap: a script bitmap shown at a script depth of the clip, in
    // place of what was there; it shows the pixels as they are when drawn.
    virtual void attachBitmap(ClipObject* parent, std::shared_ptr<const PixelBuffer> pixels, int depth,
                              bool smoothing)
    {
        (void)parent, (void)pixels, (void)depth, (void)smoothing;
    }
    virtual int depthOf(ClipObject* clip) { (void)clip; return 0; }
    // Swaps with whatever is at depth (or moves there when it is free).
    virtual void swapDepths(ClipObject* clip, int depth) { (void)clip, (void)depth; }
    virtual int nextHighestDepth(ClipObject* clip) { (void)clip; return 0; }
    virtual ClipObject* instanceAtDepth(ClipObject* clip, int depth) { (void)clip, (void)depth; return nullptr; }
    // Bounds in the coordinate space of `space` (pixels): xMin, xMax, yMin, yMax.
    virtual bool bounds(ClipObject* clip, ClipObject* space, double out[4])
    {
        (void)clip, (void)space, (void)out;
        return false;
    }
    // Stage point (pixels) to and from a clip's space.
    virtual void localToGlobal(ClipObject* clip, double& x, double& y) { (void)clip, (void)x, (void)y; }
    virtual void globalToLocal(ClipObject* clip, double& x, double& y) { (void)clip, (void)x, (void)y; }
    // Point against the clip's shapes (shapeFlag) or its bounds, in stage pixels.
    virtual bool hitTestPoint(ClipObject* clip, double x, double y, bool shapeFlag)
    {
        (void)clip, (void)x, (void)y, (void)shapeFlag;
        return false;
    }
    // Bytes of what a clip plays (getBytesTotal): its movie file, or its
    // sprite's tags; and how much of it there is (getBytesLoaded): a file
    // may end before its declared size.
    virtual double movieByteSize(ClipObject* clip)
    {
        (void)clip;
        return 0;
    }
    // File version of the movie the clip belongs to (a loaded one's own).
    virtual int swfVersionOf(ClipObject* clip)
    {
        (void)clip;
        return -1;
    }
    virtual double movieBytesLoaded(ClipObject* clip) { return movieByteSize(clip); }
    // Bytes of a clip's movie file as stored, packed or not: what a loader
    // reports as its progress.
    virtual double movieFileSize(ClipObject* clip) { return movieByteSize(clip); }
    // Members a host keeps for some clips itself (a text field's text);
    // false when the name is not one of them.
    virtual bool getHostMember(ClipObject* clip, std::string_view name, Value& out)
    {
        (void)clip, (void)name, (void)out;
        return false;
    }
    virtual bool setHostMember(ClipObject* clip, std::string_view name, const Value& value)
    {
        (void)clip, (void)name, (void)value;
        return false;
    }

    // setMask: `mask` (a clip or a text field) shows `clip` only where it
    // covers; null takes the mask away.
    virtual void setMask(ClipObject* clip, ClipObject* mask) { (void)clip, (void)mask; }

    // --- Sound (the script Sound object) ---
    // The movie's sound system (player/avm1/SoundControl.h); null plays the
    // movie with sound off.
    virtual class SoundControl* soundControl() { return nullptr; }
    // The shape a clip's scripts draw into with the pen methods, or null
    // where the clip cannot be drawn into.
    virtual swf::Drawing* drawing(ClipObject* clip) { return (void)clip, nullptr; }
    // The filters a clip is drawn through; false where the clip takes none.
    virtual bool filters(ClipObject* clip, std::vector<swf::Filter>& out) { return (void)clip, (void)out, false; }
    virtual void setFilters(ClipObject* clip, std::vector<swf::Filter> filters) { (void)clip, (void)filters; }
    // The owner a clip's Sound objects use: the key the player names the
    // clip's timeline by to the sound system, so the clip's timeline sounds
    // follow its volume. By default the clip's handle.
    virtual std::uintptr_t soundOwner(ClipObject* clip);

    // ---- services of the player around the scripts ----
    // The player reports its events back through Vm::broadcast ("Key",
    // "onKeyDown"; "Mouse", "onMouseMove"; "Stage", "onResize").

    // Keyboard state for the Key object, in the player's key codes (8
    // backspace, 13 enter, 16 shift, 20 caps lock, 32 space, 37-40 arrows,
    // 48-57 digits, 65-90 letters, 112-126 F1-F15).
    virtual bool keyIsDown(int keyCode) { return (void)keyCode, false; }
    // Lock keys (20 caps, 144 num, 145 scroll): whether the lock is on.
    virtual bool keyIsToggled(int keyCode) { return (void)keyCode, false; }
    // The most recent key pressed: its code and its character (0: none yet).
    virtual int lastKeyCode() { return 0; }
    virtual int lastKeyAscii() { return 0; }

    // Mouse.show() / Mouse.hide().
    virtual void setMouseVisible(bool visible) { (void)visible; }

    // The stage size scripts see: the movie's own size while it is scaled,
    // the window's size in "noScale" mode.
    virtual double stageWidth() { return 550; }
    virtual double stageHeight() { return 400; }
    // Stage.scaleMode ("showAll", "exactFit", "noBorder" or "noScale") and
    // Stage.align (some of the letters "LTRB" in that order, "" centred)
    // after a script changed either.
    virtual void setStageLayout(const std::string& scaleMode, const std::string& align)
    {
        (void)scaleMode, (void)align;
    }

    // A clip's colour transform as the Color object reads and writes it:
    // per channel (red, green, blue, alpha) a multiplier (1 unchanged) and
    // an offset added afterwards (in 0-255 units).
    struct ColorTransform {
        double multiply[4] = {1, 1, 1, 1};
        double add[4] = {0, 0, 0, 0};
    };
    virtual ColorTransform colorTransform(ClipObject* clip) { return (void)clip, ColorTransform{}; }
    virtual void setColorTransform(ClipObject* clip, const ColorTransform& transform)
    {
        (void)clip, (void)transform;
    }

    // A clip's whole placement matrix, shear included, which _xscale and
    // _rotation alone cannot express: a b c d as they multiply, tx ty in
    // pixels. False when the clip is no longer on the display list.
    struct ClipMatrix {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    };
    virtual bool clipMatrix(ClipObject* clip, ClipMatrix& out) { return (void)clip, (void)out, false; }
    // The scale and rotation scripts read afterwards follow from the new matrix.
    virtual void setClipMatrix(ClipObject* clip, const ClipMatrix& matrix) { (void)clip, (void)matrix; }

    // The text at a URL for XML.load and LoadVars.load, relative to the
    // movie; false when it cannot be had (the script then hears onLoad(false)).
    virtual bool loadText(const std::string& url, std::string& text)
    {
        (void)url, (void)text;
        return false;
    }

    // ---- text fields (the TextField object) ----
    // A field's setting by name ("text", "htmlText", "autoSize"...); false
    // when the clip is no text field or the name none of its settings.
    virtual bool textFieldProperty(ClipObject* field, std::string_view name, Value& out)
    {
        (void)field, (void)name, (void)out;
        return false;
    }
    virtual void setTextFieldProperty(ClipObject* field, std::string_view name, const Value& value)
    {
        (void)field, (void)name, (void)value;
    }
    // A method of TextField.prototype (getTextFormat, replaceSel...) on a field.
    virtual Value textFieldMethod(ClipObject* field, std::string_view method, std::span<const Value> args)
    {
        (void)field, (void)method, (void)args;
        return Value();
    }
    virtual bool isTextField(ClipObject* clip) { return (void)clip, false; }
    virtual bool isButton(ClipObject* clip) { return (void)clip, false; }
    // Font names for TextField.getFontList.
    virtual std::vector<std::string> fontNames() { return {}; }
    // TextFormat.getTextExtent: the size of `text` in `format` (a TextFormat
    // object), wrapped to `width` pixels when it is a number, as the object
    // the script receives; undefined when there is no stage to measure on.
    virtual Value textExtent(const Value& format, const std::string& text, std::optional<double> width)
    {
        (void)format, (void)text, (void)width;
        return Value();
    }
    // Whether Selection.setFocus may give the clip the focus (text fields,
    // buttons, clips with focusEnabled).
    virtual bool focusable(ClipObject* clip) { return (void)clip, true; }
    // The selection in a focused text field: begin, end and caret; false
    // when the clip is no text field or has none.
    virtual bool textSelection(ClipObject* field, double out[3]) { return (void)field, (void)out, false; }
    virtual void setTextSelection(ClipObject* field, double begin, double end)
    {
        (void)field, (void)begin, (void)end;
    }
    // ---- static text (the TextSnapshot object) ----
    // The static text objects placed directly in a movie clip, in depth
    // order: their characters (UTF-8) and where each line starts (character
    // indexes). False when the clip is no movie clip.
    struct StaticText {
        std::string text;
        std::vector<std::size_t> lineStarts;
    };
    virtual bool staticTexts(ClipObject* clip, std::vector<StaticText>& out)
    {
        return (void)clip, (void)out, false;
    }
};

}  // namespace player::avm1
