#pragma once

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "player/avm1/Object.h"

namespace player::avm1 {

// Marks reachable objects during a collection.
class Marker {
public:
    void mark(Object* object);
    void mark(const Value& value);
    void drain();

private:
    std::vector<Object*> pending_;
};

// Owns every script object; objects point at each other freely and are
// reclaimed by mark and sweep from the roots the caller names.
class Heap {
public:
    Heap(int swfVersion, bool caseSensitive);

    template <class T, class... Args>
    T* make(Args&&... args)
    {
        auto owned = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T* raw = owned.get();
        objects_.push_back(std::move(owned));
        return raw;
    }

    // Frees everything the roots (and what they reach) do not reach.
    void collect(std::span<Object* const> roots, const std::vector<Value>& valueRoots = {});

    std::size_t objectCount() const { return objects_.size(); }
    int swfVersion() const { return version_; }
    // Which properties a lookup sees follows the version of the running code.
    void setSwfVersion(int version) { version_ = version; }
    bool caseSensitive() const { return caseSensitive_; }

private:
    int version_;
    bool caseSensitive_;
    std::vector<std::unique_ptr<Object>> objects_;
};

}  // namespace player::avm1
