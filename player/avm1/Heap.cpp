#include "player/avm1/Heap.h"

namespace player::avm1 {

void Marker::mark(Object* object)
{
    if (object && !object->marked) {
        object->marked = true;
        pending_.push_back(object);
    }
}

void Marker::mark(const Value& value)
{
    mark(value.asObject());
}

void Marker::drain()
{
    while (!pending_.empty()) {
        Object* o = pending_.back();
        pending_.pop_back();
        o->trace(*this);
    }
}

Heap::Heap(int swfVersion, bool caseSensitive) : version_(swfVersion), caseSensitive_(caseSensitive) {}

void Heap::collect(std::span<Object* const> roots, const std::vector<Value>& valueRoots)
{
    Marker marker;
    for (Object* r : roots) marker.mark(r);
    for (const Value& v : valueRoots) marker.mark(v);
    marker.drain();
    std::size_t kept = 0;
    for (auto& o : objects_) {
        if (o->marked) {
            o->marked = false;
            objects_[kept++] = std::move(o);
        }
    }
    objects_.resize(kept);
}

}  // namespace player::avm1
