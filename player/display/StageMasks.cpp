// Masks and scroll rectangles that scripts give clips. The display objects
// only record them; the renderer draws them.
#include <algorithm>
#include <array>
#include <cmath>

#include "player/display/MovieClip.h"
#include "player/display/ScriptStage.h"

namespace player::display {

using avm1::ClipObject;
using avm1::Value;

namespace {

// Past this many pixels a rectangle means nothing more on any screen, and
// twips of it still fit in 32 bits.
constexpr double kMaxPixels = 1.0e7;

double pixels(avm1::Vm& vm, const Value& rect, std::string_view name)
{
    double v = vm.toNumber(vm.getMember(rect, name));
    return std::isfinite(v) ? std::clamp(v, -kMaxPixels, kMaxPixels) : 0.0;
}

}  // namespace

void ScriptStage::setMask(ClipObject* clip, ClipObject* mask)
{
    DisplayObject* object = objectOf(clip);
    if (object == nullptr)
        return;
    DisplayObject* by = mask != nullptr ? objectOf(mask) : nullptr;
    if (by == object)
        by = nullptr;  // an object cannot show through itself
    object->maskSerial = by != nullptr ? by->serial : 0;
    if (by != nullptr)
        by->masksSerial = object->serial;
}

bool ScriptStage::masksByScript(const DisplayObject& object)
{
    if (object.masksSerial == 0)
        return false;
    // The link holds while the masked object still names this one.
    bool linked = false;
    walk(root_, [&](DisplayObject& other) {
        linked = linked || (other.serial == object.masksSerial && other.maskSerial == object.serial);
    });
    return linked;
}

Value ScriptStage::scrollRectOf(const DisplayObject& object)
{
    if (!object.scrollRect)
        return Value();
    const ScrollRect& r = *object.scrollRect;
    const std::array<Value, 4> args{Value(r.x), Value(r.y), Value(r.width), Value(r.height)};
    Value geom = vm_->getMember(vm_->getMember(Value(vm_->global()), "flash"), "geom");
    Value rectangle = geom.isObject() ? vm_->getMember(geom, "Rectangle") : Value();
    if (rectangle.isObject())
        return vm_->construct(rectangle, args);
    // Without the Rectangle class the same four numbers come in a plain object.
    avm1::Object* plain = vm_->newObject();
    static constexpr const char* kNames[] = {"x", "y", "width", "height"};
    for (std::size_t i = 0; i < args.size(); ++i)
        plain->put(kNames[i], args[i]);
    return Value(plain);
}

void ScriptStage::setScrollRect(DisplayObject& object, const Value& value)
{
    if (!value.isObject()) {
        object.scrollRect.reset();
        return;
    }
    object.scrollRect = ScrollRect{pixels(*vm_, value, "x"), pixels(*vm_, value, "y"),
                                   pixels(*vm_, value, "width"), pixels(*vm_, value, "height")};
}

}  // namespace player::display
