// Clip properties (_x, _alpha, _width ...) and geometry questions scripts
// ask of the display list: bounds, coordinate spaces, hit tests.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "player/avm1/NumberText.h"
#include "player/avm1/builtins/PixelBuffer.h"
#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"
#include "player/display/ShapeHitTest.h"
#include "player/display/WindowPlacement.h"

namespace player::display {

using avm1::ClipObject;
using avm1::ClipProperty;
using avm1::Value;

namespace {

constexpr double kTwips = 20.0;
// What an empty clip measures, in twips, on every side.
constexpr double kEmptyBoundsTwips = 134217727.0;

struct Box {
    double xMin = std::numeric_limits<double>::infinity();
    double xMax = -std::numeric_limits<double>::infinity();
    double yMin = std::numeric_limits<double>::infinity();
    double yMax = -std::numeric_limits<double>::infinity();
    bool empty() const { return !(xMin <= xMax); }
    void add(double x, double y)
    {
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    }
    void add(const Box& other, const swf::Matrix& m)
    {
        if (other.empty())
            return;
        for (double x : {other.xMin, other.xMax})
            for (double y : {other.yMin, other.yMax})
                add(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
    }
};

Box boxOf(const swf::Rect& r)
{
    Box b;
    b.add(r.xMin, r.yMin);
    b.add(r.xMax, r.yMax);
    return b;
}

// Bounds of an object in its own space (twips).
Box localBox(const DisplayObject& object, const Dictionary& dictionary, int depth = 0)
{
    Box box;
    if (depth > 64)
        return box;
    if (object.clip) {
        if (auto drawn = object.clip->drawing().bounds())
            box.add(boxOf(*drawn), swf::Matrix{});
        for (const auto& [key, child] : object.clip->displayList())
            box.add(localBox(child, dictionary, depth + 1), child.placement.matrix);
        return box;
    }
    if (object.bitmap) {
        box.add(0, 0);
        box.add(object.bitmap->width() * kTwips, object.bitmap->height() * kTwips);
        return box;
    }
    const swf::Character* c = object.character;
    if (c == nullptr)
        return box;
    if (const auto* shape = std::get_if<swf::DefineShape>(c))
        return boxOf(shape->bounds);
    if (const auto* morph = std::get_if<swf::DefineMorphShape>(c)) {
        Box a = boxOf(morph->startBounds), b = boxOf(morph->endBounds);
        double t = object.placement.ratio / 65535.0;
        box.add(a.xMin + (b.xMin - a.xMin) * t, a.yMin + (b.yMin - a.yMin) * t);
        box.add(a.xMax + (b.xMax - a.xMax) * t, a.yMax + (b.yMax - a.yMax) * t);
        return box;
    }
    if (const auto* text = std::get_if<swf::DefineText>(c)) {
        box.add(boxOf(text->bounds), text->matrix);
        return box;
    }
    if (const auto* edit = std::get_if<swf::DefineEditText>(c))
        return boxOf(edit->bounds);
    if (const auto* video = std::get_if<swf::DefineVideoStream>(c)) {
        // A video fills its declared size, whatever its frames hold.
        box.add(0.0, 0.0);
        box.add(video->width * 20.0, video->height * 20.0);
        return box;
    }
    if (const auto* button = std::get_if<swf::DefineButton>(c)) {
        for (const auto& record : button->records) {
            if (!(record.states & swf::kButtonUp))
                continue;
            DisplayObject part;
            part.character = dictionary.find(record.characterId);
            if (part.character && !std::holds_alternative<swf::DefineSprite>(*part.character))
                box.add(localBox(part, dictionary, depth + 1), record.matrix);
        }
    }
    return box;
}

// Whether the object's outline covers a point of its own space (twips).
// Text and buttons count by their boxes.
bool coversPoint(const DisplayObject& object, const Dictionary& dictionary, double x, double y, int depth = 0)
{
    if (depth > 64)
        return false;
    if (object.clip) {
        if (!object.clip->drawing().empty() && shapeContains(object.clip->drawing().shape(), x, y, false))
            return true;
        for (const auto& [key, child] : object.clip->displayList()) {
            // Masks and hidden parts are not hit; the object asked about
            // answers even when hidden itself.
            if (child.placement.clipDepth != 0 || !child.placement.visible)
                continue;
            swf::Matrix m = child.placement.matrix.inverted();
            if (coversPoint(child, dictionary, m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty, depth + 1))
                return true;
        }
        return false;
    }
    if (const auto* shape = std::get_if<swf::DefineShape>(object.character))
        return shapeContains(shape->shape, x, y, shape->usesFillWindingRule);
    Box box = localBox(object, dictionary, depth);
    return !box.empty() && x >= box.xMin && x <= box.xMax && y >= box.yMin && y <= box.yMax;
}

// From the object's space to the stage (twips).
swf::Matrix toStage(const DisplayObject& object)
{
    swf::Matrix m = object.parent ? object.placement.matrix : swf::Matrix{};
    for (MovieClip* p = object.parent; p != nullptr; p = p->parent()) {
        const DisplayObject* owner = p->owner();
        if (owner == nullptr || owner->parent == nullptr)
            break;
        m = owner->placement.matrix * m;
    }
    return m;
}

// From the object's space to the window: the stage transform and the
// transform a script gave the level's root.
swf::Matrix toWorld(const DisplayObject& object)
{
    const DisplayObject* root = &object;
    while (root->parent && root->parent->owner())
        root = root->parent->owner();
    return root->parent == nullptr ? root->placement.matrix * toStage(object) : toStage(object);
}

void ensureTransform(DisplayObject& object)
{
    if (object.transformKnown)
        return;
    const swf::Matrix& m = object.placement.matrix;
    object.xscale = std::sqrt(m.a * m.a + m.b * m.b) * 100.0;
    object.yscale = std::sqrt(m.c * m.c + m.d * m.d) * 100.0;
    if (m.determinant() < 0)
        object.yscale = -object.yscale;
    object.rotation = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi;
    object.transformKnown = true;
}

void composeTransform(DisplayObject& object)
{
    double r = object.rotation * std::numbers::pi / 180.0;
    double sx = object.xscale / 100.0, sy = object.yscale / 100.0;
    swf::Matrix& m = object.placement.matrix;
    m.a = sx * std::cos(r);
    m.b = sx * std::sin(r);
    m.c = -sy * std::sin(r);
    m.d = sy * std::cos(r);
    object.matrixByScript = true;
}

// A number as the old integer registers took it: what does not fit
// (endless values included) becomes the lowest integer.
double integerOf(double n)
{
    constexpr double kLimit = 2147483648.0;
    if (!(n > -kLimit - 1.0 && n < kLimit))
        return -kLimit;
    return std::trunc(n);
}

double twipsOf(double pixels)
{
    return integerOf(pixels * kTwips);
}

// Property setters take undefined, null and text that is not wholly a
// number as no number at all, whatever the file version makes of them
// elsewhere.
double propertyNumber(avm1::Vm& vm, const Value& value)
{
    if (value.isNullish())
        return std::numeric_limits<double>::quiet_NaN();
    if (value.isString())
        return avm1::text::stringToNumber(value.asString(), std::max(vm.version(), 5));
    return vm.toNumber(value);
}

double normaliseDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    if (degrees > 180.0)
        degrees -= 360.0;
    else if (degrees < -180.0)
        degrees += 360.0;
    return degrees;
}

}  // namespace

Value ScriptStage::getProperty(avm1::Vm& vm, ClipObject* clip, ClipProperty property)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return Value();
    const swf::Matrix& m = object->placement.matrix;
    // A text field's position is its box's corner, not its origin.
    const swf::DefineEditText* edit = object->editText();
    const double boxX = edit ? edit->bounds.xMin : 0.0;
    const double boxY = edit ? edit->bounds.yMin : 0.0;
    switch (property) {
    case ClipProperty::X: return Value((m.tx + boxX) / kTwips);
    case ClipProperty::Y: return Value((m.ty + boxY) / kTwips);
    case ClipProperty::XScale: ensureTransform(*object); return Value(object->xscale);
    case ClipProperty::YScale: ensureTransform(*object); return Value(object->yscale);
    case ClipProperty::Rotation: ensureTransform(*object); return Value(object->rotation);
    case ClipProperty::CurrentFrame:
        // A clip a script made empty has no frame to be on, though it counts one.
        if (object->clip && object->clip->frameCount() == 0)
            return Value(0);
        return Value(object->clip ? std::max(1, object->clip->currentFrame()) : 1);
    case ClipProperty::TotalFrames:
    case ClipProperty::FramesLoaded: return Value(object->clip ? object->clip->framesLoaded() : 1);
    case ClipProperty::Alpha: return Value(object->placement.colorTransform.aMul * 100.0);
    case ClipProperty::Visible: return Value(object->placement.visible);
    case ClipProperty::Width:
    case ClipProperty::Height: {
        Box box;
        box.add(localBox(*object, context_.dictionary), object->parent ? m : swf::Matrix{});
        if (box.empty())
            return Value(0.0);
        double size = property == ClipProperty::Width ? box.xMax - box.xMin : box.yMax - box.yMin;
        return Value(std::round(size) / kTwips);
    }
    case ClipProperty::Target: return Value(vm.targetPath(clip, true));
    case ClipProperty::Name: return Value(object->placement.name);
    case ClipProperty::Url: {
        // The file of the movie the clip belongs to: the nearest loaded one.
        for (const DisplayObject* at = object; at != nullptr; at = at->parent ? at->parent->owner() : nullptr)
            if (!at->loadedUrl.empty())
                return Value("file:///" + at->loadedUrl);
        return Value("file:///" + movieFile);
    }
    case ClipProperty::Quality: return Value(std::string(qualityName(quality_)));
    case ClipProperty::HighQuality:
        return Value(quality_ == Quality::Low ? 0 : quality_ == Quality::Best ? 2 : 1);
    case ClipProperty::FocusRect:
        if (object->parent != nullptr)
            return object->focusRect ? Value(*object->focusRect) : Value::null();
        return vm.version() >= 6 ? Value(focusRect_) : Value(focusRect_ ? 1 : 0);
    case ClipProperty::SoundBufTime: return Value(soundBufTime_);
    case ClipProperty::DropTarget: return dropTargetOf(*object);
    case ClipProperty::XMouse:
    case ClipProperty::YMouse: {
        const swf::Matrix window = stageToWindow(context_.dictionary.movie().header.stage, viewportWidth, viewportHeight);
        const Point at = pointerInObject(window * toWorld(*object), windowX_, windowY_);
        return Value(property == ClipProperty::XMouse ? at.x : at.y);
    }
    }
    return Value();
}

void ScriptStage::setProperty(avm1::Vm& vm, ClipObject* clip, ClipProperty property, const Value& value)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return;
    switch (property) {
    case ClipProperty::Name: {
        // Newer movies name a clip "0" for a number that is no number.
        if (vm.version() >= 7 && value.isNumber() && std::isnan(value.asNumber()))
            object->placement.name.assign(1, '0');
        else
            object->placement.name = vm.toString(value);
        return;
    }
    case ClipProperty::Quality:
        if (auto quality = qualityFromName(vm.toString(value)))
            quality_ = *quality;
        return;
    case ClipProperty::FocusRect: {
        // Below a level's root each object keeps its own, as a plain truth
        // value that null or undefined clears.
        if (object->parent != nullptr) {
            if (value.isNullish())
                object->focusRect.reset();
            else
                object->focusRect = vm.toBoolean(value);
            return;
        }
        // An object switches the rectangle off without being asked for a number.
        if (value.isObject()) {
            focusRect_ = false;
            return;
        }
        double n = propertyNumber(vm, value);
        if (!std::isnan(n))
            focusRect_ = n != 0.0;
        return;
    }
    default: break;
    }
    // Everything else takes a number; one that is no number is ignored.
    double n = propertyNumber(vm, value);
    if (std::isnan(n))
        return;
    swf::Matrix& m = object->placement.matrix;
    const swf::DefineEditText* edit = object->editText();
    switch (property) {
    case ClipProperty::X:
        m.tx = twipsOf(n) - (edit ? edit->bounds.xMin : 0);
        object->matrixByScript = true;
        break;
    case ClipProperty::Y:
        m.ty = twipsOf(n) - (edit ? edit->bounds.yMin : 0);
        object->matrixByScript = true;
        break;
    case ClipProperty::XScale:
        ensureTransform(*object);
        object->xscale = n;
        composeTransform(*object);
        break;
    case ClipProperty::YScale:
        ensureTransform(*object);
        object->yscale = n;
        composeTransform(*object);
        break;
    case ClipProperty::Rotation:
        ensureTransform(*object);
        // An endless angle reads back as NaN; the shape keeps its last turn
        // rather than collapsing under a matrix of NaNs.
        object->rotation = normaliseDegrees(n);
        if (std::isfinite(object->rotation))
            composeTransform(*object);
        break;
    case ClipProperty::Alpha:
        // Stored as 8.8 fixed point, as the file format keeps colour factors;
        // an endless value wraps to nothing.
        object->placement.colorTransform.aMul = std::isfinite(n) ? std::trunc(n / 100.0 * 256.0) / 256.0 : 0.0;
        object->colorByScript = true;
        break;
    case ClipProperty::Visible: {
        // Only hiding what showed lets go of the focus.
        const bool was = object->placement.visible;
        object->placement.visible = n != 0.0;
        if (was && !object->placement.visible)
            dropFocus(clip);
        break;
    }
    case ClipProperty::Width:
    case ClipProperty::Height: {
        if (n < 0)
            return;
        bool wide = property == ClipProperty::Width;
        if (edit != nullptr && m.a == 1.0 && m.b == 0.0 && m.c == 0.0 && m.d == 1.0) {
            // An unscaled field takes the size as its own box, in whole twips.
            if (object->ownCharacter == nullptr) {
                object->ownCharacter = std::make_shared<swf::Character>(*object->character);
                object->character = object->ownCharacter.get();
            }
            if (auto* own = std::get_if<swf::DefineEditText>(object->ownCharacter.get())) {
                auto size = static_cast<std::int32_t>(std::clamp(twipsOf(n), 0.0, 1e8));
                (wide ? own->bounds.xMax : own->bounds.yMax) = (wide ? own->bounds.xMin : own->bounds.yMin) + size;
                break;
            }
        }
        Box box = localBox(*object, context_.dictionary);
        if (box.empty())
            return;
        ensureTransform(*object);
        double local = wide ? box.xMax - box.xMin : box.yMax - box.yMin;
        if (local <= 0)
            return;
        (wide ? object->xscale : object->yscale) = n * kTwips / local * 100.0;
        composeTransform(*object);
        break;
    }
    case ClipProperty::HighQuality:
        quality_ = n == 0.0 ? Quality::Low : n >= 2.0 ? Quality::Best : Quality::High;
        break;
    case ClipProperty::SoundBufTime: soundBufTime_ = static_cast<int>(integerOf(n)); break;
    default: break;
    }
}

bool ScriptStage::clipMatrix(ClipObject* clip, ClipMatrix& out)
{
    const DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return false;
    const swf::Matrix& m = object->placement.matrix;
    out = {m.a, m.b, m.c, m.d, m.tx / kTwips, m.ty / kTwips};
    return true;
}

void ScriptStage::setClipMatrix(ClipObject* clip, const ClipMatrix& matrix)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return;
    // Endless factors would leave nothing drawable; they count as none.
    auto factor = [](double v) { return std::isfinite(v) ? v : 0.0; };
    swf::Matrix& m = object->placement.matrix;
    m.a = factor(matrix.a);
    m.b = factor(matrix.b);
    m.c = factor(matrix.c);
    m.d = factor(matrix.d);
    // The offset lands on whole twips as _x and _y would put it.
    m.tx = twipsOf(matrix.tx);
    m.ty = twipsOf(matrix.ty);
    object->matrixByScript = true;
    // Scale and rotation are read from this matrix again, not from what a
    // script set before it.
    object->transformKnown = false;
}

int ScriptStage::swfVersionOf(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return -1;
    // The nearest movie loaded into a clip it is in, or the main movie.
    for (const DisplayObject* at = object; at != nullptr; at = at->parent ? at->parent->owner() : nullptr)
        if (!at->loadedUrl.empty())
            return at->loadedVersion > 0 ? at->loadedVersion : context_.dictionary.movie().header.version;
    return context_.dictionary.movie().header.version;
}

void ScriptStage::dropFocus(ClipObject* clip)
{
    // What is hidden cannot keep the focus: it goes to nothing, and the
    // clips and listeners hear of it as of any change.
    Value selection = vm_->getMember(Value(vm_->global()), "Selection");
    Value focus = vm_->callMethod(selection, "getFocus", {});
    if (focus.isString() && focus.asString() == vm_->targetPath(clip)) {
        Value none = Value::null();
        setFocusFromStage(none);
    }
}

swf::Drawing* ScriptStage::drawing(ClipObject* clip)
{
    DisplayObject* object = objectOf(clip);
    return object && object->clip ? &object->clip->drawing() : nullptr;
}

bool ScriptStage::bounds(ClipObject* clip, ClipObject* space, double out[4])
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return false;
    // Without a space, the window's: hit tests compare there.
    swf::Matrix m = space ? toStage(*object) : toWorld(*object);
    if (DisplayObject* target = objectOf(space))
        m = toStage(*target).inverted() * m;
    if (space != nullptr && swfVersionOf(space) >= 8)
        laterBoundsSeen_ = true;
    Box box;
    box.add(localBox(*object, context_.dictionary), m);
    if (box.empty()) {
        // Clips with nothing in them answer the largest twips value. Taken
        // into another space once movies of version 8 play, it goes through
        // single precision on the way and comes out one twip larger.
        bool rounded = space != clip && (laterBoundsSeen_ || context_.dictionary.movie().header.version >= 8);
        out[0] = out[1] = out[2] = out[3] =
            rounded ? static_cast<double>(static_cast<float>(kEmptyBoundsTwips)) / kTwips : kEmptyBoundsTwips / kTwips;
        return true;
    }
    out[0] = box.xMin / kTwips;
    out[1] = box.xMax / kTwips;
    out[2] = box.yMin / kTwips;
    out[3] = box.yMax / kTwips;
    return true;
}

std::optional<swf::Rect> ScriptStage::focusBox(DisplayObject& object)
{
    // A button is framed where it can be clicked, which need not be what
    // it shows.
    const swf::Matrix m = toWorld(object);
    Box box;
    const auto* button = object.character ? std::get_if<swf::DefineButton>(object.character) : nullptr;
    if (button != nullptr) {
        for (const auto& record : button->records) {
            if (!(record.states & swf::kButtonHitTest))
                continue;
            DisplayObject part;
            part.character = context_.dictionary.find(record.characterId);
            if (part.character)
                box.add(localBox(part, context_.dictionary, 1), m * record.matrix);
        }
    } else {
        box.add(localBox(object, context_.dictionary), m);
    }
    // Bounds beyond what twips can say are no place to draw.
    constexpr double kLimit = 1e9;
    if (box.empty() || !(box.xMax > box.xMin) || !(box.yMax > box.yMin) || std::abs(box.xMin) > kLimit ||
        std::abs(box.xMax) > kLimit || std::abs(box.yMin) > kLimit || std::abs(box.yMax) > kLimit)
        return std::nullopt;
    return swf::Rect{static_cast<std::int32_t>(std::lround(box.xMin)), static_cast<std::int32_t>(std::lround(box.xMax)),
                     static_cast<std::int32_t>(std::lround(box.yMin)), static_cast<std::int32_t>(std::lround(box.yMax))};
}

// The transform a script gave the level's root counts here.
void ScriptStage::localToGlobal(ClipObject* clip, double& x, double& y)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return;
    swf::Matrix m = toWorld(*object);
    double px = x * kTwips, py = y * kTwips;
    x = (m.a * px + m.c * py + m.tx) / kTwips;
    y = (m.b * px + m.d * py + m.ty) / kTwips;
}

void ScriptStage::globalToLocal(ClipObject* clip, double& x, double& y)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return;
    // A clip squashed flat has no way back: the point stays as it was.
    const swf::Matrix world = toWorld(*object);
    if (world.determinant() == 0)
        return;
    swf::Matrix m = world.inverted();
    double px = x * kTwips, py = y * kTwips;
    x = (m.a * px + m.c * py + m.tx) / kTwips;
    y = (m.b * px + m.d * py + m.ty) / kTwips;
}

// The point is in the coordinates of the level's root, as placed before
// any transform a script gave that root.
bool ScriptStage::coversStagePoint(ClipObject* clip, double x, double y)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr || masksByScript(*object))
        return false;
    swf::Matrix m = toStage(*object).inverted();
    double wx = x * kTwips, wy = y * kTwips;
    return coversPoint(*object, context_.dictionary, m.a * wx + m.c * wy + m.tx, m.b * wx + m.d * wy + m.ty);
}

bool ScriptStage::hitTestPoint(ClipObject* clip, double x, double y, bool shapeFlag)
{
    if (shapeFlag) {
        DisplayObject* object = objectOf(clip);
        if (object == nullptr || masksByScript(*object))
            return false;
        // A script's point reaches the object's parent through the
        // parent's transform taken forwards, not undone (so a moved or
        // scaled parent, the level's root included, shifts the point the
        // other way), and only then through the inverse of the object's own
        // placement. The pointer is found right (coversStagePoint).
        double wx = x * kTwips, wy = y * kTwips;
        const DisplayObject* owner = object->parent ? object->parent->owner() : nullptr;
        if (owner != nullptr) {
            const swf::Matrix up = toWorld(*owner);
            const double px = up.a * wx + up.c * wy + up.tx;
            const double py = up.b * wx + up.d * wy + up.ty;
            const swf::Matrix own = object->placement.matrix.inverted();
            wx = own.a * px + own.c * py + own.tx;
            wy = own.b * px + own.d * py + own.ty;
        }
        return coversPoint(*object, context_.dictionary, wx, wy);
    }
    double b[4];
    if (!bounds(clip, nullptr, b) || b[0] >= kEmptyBoundsTwips / kTwips)
        return false;
    // The bounds are in the window's space: the point, given in the root's,
    // goes there through the root's own transform.
    if (DisplayObject* object = objectOf(clip)) {
        swf::Matrix root = toWorld(*object) * toStage(*object).inverted();
        double px = x * kTwips, py = y * kTwips;
        // The point lands on a whole twip there, as the bounds do.
        x = std::round(root.a * px + root.c * py + root.tx) / kTwips;
        y = std::round(root.b * px + root.d * py + root.ty) / kTwips;
    }
    return x >= b[0] && x <= b[1] && y >= b[2] && y <= b[3];
}

}  // namespace player::display
