#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/avm1/Property.h"
#include "player/avm1/Value.h"

namespace player::avm1 {

class Heap;
class Marker;

// State a built-in keeps on its instances beyond script properties (an XML
// node's tree links, a colour's target). Lives on whatever object the
// constructor ran on, so script subclasses inherit it.
struct NativeData {
    virtual ~NativeData() = default;
    virtual void trace(Marker& marker) { (void)marker; }
};

enum class ObjectKind : std::uint8_t {
    Plain, Function, Array, Clip, Super, Boolean, Number, String, Date, Activation, Arguments
};

// A script object: named properties kept in the order they were added, a
// prototype link and the odds and ends built-ins keep on their instances.
// Name lookups fold case when the movie's version asks for it.
class Object {
public:
    Object(Heap& heap, Object* proto, ObjectKind kind = ObjectKind::Plain);
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Heap& heap() const { return *heap_; }
    ObjectKind kind() const { return kind_; }
    // A native constructor run on a plain object (through super()) makes it
    // one of its own kind.
    void setKind(ObjectKind kind) { kind_ = kind; }
    Object* proto() const { return proto_; }
    void setProto(Object* proto) { proto_ = proto; }

    // Own property lookup, ignoring properties hidden from this version.
    Property* findOwn(std::string_view name);
    // Own property lookup that also finds one hidden from this version.
    Property* findOwnAnyVersion(std::string_view name);
    // Own property, then the prototype chain; `holder` receives the owner.
    Property* find(std::string_view name, Object** holder = nullptr);

    // Adds or replaces an own value (flags only apply when it is created).
    Property& put(std::string_view name, Value value, std::uint32_t flags = 0);
    Property& putAccessor(std::string_view name, Object* getter, Object* setter, std::uint32_t flags = 0);
    // Deletes an own property unless it is DontDelete.
    bool remove(std::string_view name);
    // Own enumerable names, most recently added first.
    void enumerableNames(std::vector<std::string>& out);
    // Every live own property in insertion order (for ASSetPropFlags).
    std::vector<Property*> allOwn();
    std::size_t propertyCount() const { return index_.size(); }

    // What a script stored in __proto__ when that was no object (it reads
    // back, but the chain ends).
    Value protoValue;
    // The attributes of __proto__, kept beside it: hidden and undeletable
    // until ASSetPropFlags says otherwise.
    std::uint32_t protoFlags = PropFlag::Hidden;
    // Wrapper objects (new Number(5)) and Date keep their primitive here.
    Value primitive;
    // Interfaces a prototype declares through `implements`.
    std::vector<Object*> interfaces;
    // watch(): name -> callback and its user data.
    struct Watcher {
        Object* callback;
        Value userData;
    };
    std::unique_ptr<std::unordered_map<std::string, Watcher>> watchers;
    std::unique_ptr<NativeData> nativeState;

    virtual void trace(Marker& marker);

    bool marked = false;

protected:
    std::string key(std::string_view name) const;

    void compact();

    Heap* heap_;
    Object* proto_;
    ObjectKind kind_;
    std::vector<Property> props_;
    std::unordered_map<std::string, std::uint32_t> index_;
    std::size_t dead_ = 0;
};

}  // namespace player::avm1
