#include "player/avm1/Object.h"

#include <algorithm>

#include "player/avm1/Heap.h"
#include "player/avm1/builtins/CaseTable.h"

namespace player::avm1 {

bool visibleInVersion(std::uint32_t flags, int v)
{
    // Each version bit names the versions that see the property.
    struct Rule {
        std::uint32_t bit;
        bool (*visible)(int version);
    };
    static constexpr Rule kRules[] = {
        {PropFlag::Version6, [](int version) { return version >= 6; }},
        {PropFlag::NotVersion6, [](int version) { return version != 6; }},
        {PropFlag::Version7, [](int version) { return version >= 7; }},
        {PropFlag::Version8, [](int version) { return version >= 8; }},
        {PropFlag::Version9, [](int version) { return version >= 9; }},
        {PropFlag::Version10, [](int version) { return version >= 10; }},
    };
    for (const Rule& rule : kRules)
        if ((flags & rule.bit) && !rule.visible(v)) return false;
    return true;
}

Object::Object(Heap& heap, Object* proto, ObjectKind kind) : heap_(&heap), proto_(proto), kind_(kind) {}

std::string Object::key(std::string_view name) const
{
    return heap_->caseSensitive() ? std::string(name) : casing::foldName(name);
}

Property* Object::findOwn(std::string_view name)
{
    Property* p = findOwnAnyVersion(name);
    return p && visibleInVersion(p->flags, heap_->swfVersion()) ? p : nullptr;
}

Property* Object::findOwnAnyVersion(std::string_view name)
{
    auto it = index_.find(key(name));
    return it == index_.end() ? nullptr : &props_[it->second];
}

Property* Object::find(std::string_view name, Object** holder)
{
    // Prototype loops are possible (a.__proto__ = a); a bounded walk stops them.
    Object* o = this;
    for (int depth = 0; o && depth < 256; ++depth, o = o->proto_) {
        if (Property* p = o->findOwn(name)) {
            if (holder) *holder = o;
            return p;
        }
    }
    return nullptr;
}

Property& Object::put(std::string_view name, Value value, std::uint32_t flags)
{
    std::string k = key(name);
    auto it = index_.find(k);
    if (it != index_.end()) {
        Property& p = props_[it->second];
        p.value = std::move(value);
        p.accessor = false;
        p.getter = p.setter = nullptr;
        return p;
    }
    index_.emplace(std::move(k), static_cast<std::uint32_t>(props_.size()));
    props_.push_back(Property{std::string(name), std::move(value), nullptr, nullptr, flags, false, true});
    return props_.back();
}

Property& Object::putAccessor(std::string_view name, Object* getter, Object* setter, std::uint32_t flags)
{
    // A value the property held stays behind the accessor: a watch on an
    // object inheriting it reports that value as the old one.
    Property* existing = findOwn(name);
    Value kept = existing ? existing->value : Value();
    Property& p = put(name, std::move(kept), flags);
    p.accessor = true;
    p.getter = getter;
    p.setter = setter;
    return p;
}

bool Object::remove(std::string_view name)
{
    auto it = index_.find(key(name));
    if (it == index_.end()) return false;
    Property& p = props_[it->second];
    if (p.flags & PropFlag::DontDelete) return false;
    p.live = false;
    p.value = Value();
    index_.erase(it);
    if (++dead_ > 16 && dead_ * 2 > props_.size()) compact();
    return true;
}

void Object::compact()
{
    std::vector<Property> kept;
    kept.reserve(props_.size() - dead_);
    for (auto& p : props_)
        if (p.live) kept.push_back(std::move(p));
    props_ = std::move(kept);
    index_.clear();
    for (std::uint32_t i = 0; i < props_.size(); ++i) index_.emplace(key(props_[i].name), i);
    dead_ = 0;
}

void Object::enumerableNames(std::vector<std::string>& out)
{
    // Version bits hide a property from reads, not from for..in: an older
    // movie still lists the names of newer enumerable methods.
    for (auto it = props_.rbegin(); it != props_.rend(); ++it)
        if (it->live && !(it->flags & PropFlag::DontEnum))
            out.push_back(it->name);
}

std::vector<Property*> Object::allOwn()
{
    std::vector<Property*> out;
    for (auto& p : props_)
        if (p.live) out.push_back(&p);
    return out;
}

void Object::trace(Marker& m)
{
    m.mark(proto_);
    m.mark(primitive);
    m.mark(protoValue);
    for (auto& p : props_) {
        if (!p.live) continue;
        m.mark(p.value);
        m.mark(p.getter);
        m.mark(p.setter);
    }
    for (Object* i : interfaces) m.mark(i);
    if (nativeState) nativeState->trace(m);
    if (watchers)
        for (auto& [name, w] : *watchers) {
            m.mark(w.callback);
            m.mark(w.userData);
        }
}

}  // namespace player::avm1
