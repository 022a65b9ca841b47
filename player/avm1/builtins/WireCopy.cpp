#include "player/avm1/builtins/WireCopy.h"

#include <unordered_map>

#include "player/avm1/ArrayObject.h"
#include "player/avm1/Vm.h"

namespace player::avm1 {

namespace {

// Deeper nesting than this arrives cut off (undefined): the sender's data
// is the movie's own and must not run the copy out of stack.
constexpr int kMaxDepth = 64;
// Members copied in all, so a huge object graph cannot stall the frame.
constexpr std::size_t kMaxMembers = 1u << 16;

class Copier {
public:
    explicit Copier(Vm& vm) : vm_(vm), xml_(vm.getMember(Value(vm.global()), "XML").asObject()) {}

    Value copy(const Value& v, int depth)
    {
        Object* o = v.asObject();
        if (!o) return v;
        if (depth > kMaxDepth) return Value();
        if (auto it = done_.find(o); it != done_.end()) return Value(it->second);
        switch (o->kind()) {
        case ObjectKind::Clip:
            return Value();
        case ObjectKind::Date: {
            Value time[] = {o->primitive};
            return remember(o, vm_.construct(vm_.getMember(Value(vm_.global()), "Date"), time));
        }
        case ObjectKind::Function:
            return remember(o, Value(vm_.newObject()));
        case ObjectKind::Array:
            return copyArray(o, depth);
        default:
            break;
        }
        if (xml_ && vm_.instanceOf(o, xml_)) {
            Value text[] = {Value(vm_.toString(v))};
            return remember(o, vm_.construct(Value(xml_), text));
        }
        Object* out = vm_.newObject();
        remember(o, Value(out));
        // for..in lists newest first; the copy is built oldest first so it
        // lists in the same order.
        std::vector<std::string> names = vm_.enumerate(o);
        for (auto it = names.rbegin(); it != names.rend() && members_ < kMaxMembers; ++it, ++members_)
            out->put(*it, copy(vm_.getMember(v, *it), depth + 1), 0);
        return Value(out);
    }

private:
    Value remember(Object* from, const Value& to)
    {
        if (Object* o = to.asObject()) done_[from] = o;
        return to;
    }

    Value copyArray(Object* from, int depth)
    {
        ArrayObject* out = vm_.newArray();
        remember(from, Value(static_cast<Object*>(out)));
        auto length = static_cast<ArrayObject*>(from)->length;
        for (std::uint32_t i = 0; i < length && members_ < kMaxMembers; ++i, ++members_)
            vm_.arrayPush(out, copy(vm_.getMember(Value(from), std::to_string(i)), depth + 1));
        return Value(static_cast<Object*>(out));
    }

    Vm& vm_;
    Object* xml_;
    std::unordered_map<Object*, Object*> done_;
    std::size_t members_ = 0;
};

}  // namespace

Value wireCopy(Vm& vm, const Value& value)
{
    return Copier(vm).copy(value, 0);
}

}  // namespace player::avm1
