#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/display/Placement.h"
#include "player/swf/CharacterTypes.h"
#include "player/swf/ClipActions.h"

namespace player::avm1 {
class ClipObject;
class PixelBuffer;
}

namespace player::display {

class MovieClip;
class TextFieldState;

// Depths as display lists key them: timeline depths as stored in the file,
// depths given by scripts shifted up by kScriptDepthOffset so that script
// depth 0 sits above every timeline depth below 16384.
constexpr int kScriptDepthOffset = 16384;

// Button states as the renderer picks the records to draw.
enum class ButtonVisual : std::uint8_t { Up, Over, Down };

// A number no other display object of the process shares, so that links
// between objects (a script mask and what it masks) survive moves between
// depths and can never point at an object that is gone.
inline std::uint64_t nextDisplaySerial()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// A clip's scrollRect in its own pixels: only this part of the clip shows,
// moved to the clip's origin.
struct ScrollRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// One instance on a display list: its placement, its character and, for a
// sprite, the sprite's own playing timeline.
struct DisplayObject {
    Placement placement;
    const swf::Character* character = nullptr;
    std::unique_ptr<MovieClip> clip;
    // An edit-text field's current text once a script or a bound variable
    // set it; until then the field shows its initial text.
    std::optional<std::string> text;

    // Where it sits: the clip whose list holds it (nullptr for a root) and
    // its key in that list.
    MovieClip* parent = nullptr;
    int depth = 0;
    // The script face of a sprite, a text field or a button; nullptr until
    // scripts run in the movie.
    avm1::ClipObject* object = nullptr;
    // Taken off its list while it or a clip inside it has unload handlers:
    // it waits, parked below every other depth, for those handlers and is
    // still reached by its name until its parent's next frame.
    bool unloaded = false;
    // Made by a script (attachMovie, duplicateMovieClip...): timeline
    // rewinds leave it alone and removeMovieClip may take it away.
    bool scriptCreated = false;
    // ... and made by one, not only moved by one (swapDepths).
    bool madeByScript = false;
    // _lockroot: _root inside it names it instead of the level.
    bool lockRoot = false;
    // The URL of a movie loaded into it; empty for the movie's own content.
    std::string loadedUrl;
    // ... and that movie's file version.
    int loadedVersion = 0;
    // ... and the size it declares, and its file's size as stored.
    double loadedBytes = 0;
    double loadedFileBytes = 0;
    // A script set the transform or the colour: the timeline no longer
    // moves it, as the scripted value would otherwise be lost on the next
    // frame.
    bool matrixByScript = false;
    bool colorByScript = false;
    // Scale and rotation as scripts last set them: decomposing the matrix
    // again would lose the sign and the exact values a script reads back.
    double xscale = 100.0;
    double yscale = 100.0;
    double rotation = 0.0;
    bool transformKnown = false;
    // onClipEvent handlers from the PlaceObject tag (or copied by
    // duplicateMovieClip).
    std::shared_ptr<const std::vector<swf::ClipAction>> clipActions;
    // A button's state, for drawing and for its transitions.
    ButtonVisual buttonVisual = ButtonVisual::Up;
    // Fields made by createTextField have no character in the movie;
    // `character` then points here.
    std::shared_ptr<swf::Character> ownCharacter;

    // A script bitmap attached to a clip: shown from its top left corner at
    // one twentieth of a pixel per twip, drawn again whenever it changes.
    std::shared_ptr<const avm1::PixelBuffer> bitmap;
    bool bitmapSmoothing = false;

    // An edit-text field's formatted text and settings, made when scripts
    // first meet the field.
    std::shared_ptr<TextFieldState> field;

    std::uint64_t serial = nextDisplaySerial();
    // setMask: the object masking this one, and the one this object masks.
    // A link counts only while both ends name each other.
    std::uint64_t maskSerial = 0;
    std::uint64_t masksSerial = 0;
    std::optional<ScrollRect> scrollRect;
    // Its own _focusrect; unset, the stage-wide setting of the level roots
    // decides whether a focus rectangle shows around it.
    std::optional<bool> focusRect;

    const swf::DefineEditText* editText() const { return std::get_if<swf::DefineEditText>(character); }
    bool isButton() const { return character && std::holds_alternative<swf::DefineButton>(*character); }
    // Shapes, pictures and static text are never given a script object:
    // scripts that name them reach the clip they are in.
    bool hasScriptFace() const { return clip || editText() != nullptr || isButton(); }
};

}  // namespace player::display
