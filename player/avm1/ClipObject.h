#pragma once

#include <cstdint>
#include <string>

#include "player/avm1/Object.h"

namespace player::avm1 {

// The script face of a movie clip. The host owns the clip itself and
// answers for it through Host; the object keeps the clip's variables.
class ClipObject : public Object {
public:
    ClipObject(Heap& heap, Object* proto, std::uintptr_t hostHandle)
        : Object(heap, proto, ObjectKind::Clip), handle_(hostHandle)
    {
    }

    std::uintptr_t handle() const { return handle_; }
    // Cleared when the host removes the clip; scripts then see a dead clip.
    bool removed = false;
    // The clip's target path when it was removed ("_level0.a.b").
    std::string removedPath;
    // Set while the clip's unload handlers run: they still see the clip
    // itself at its old path.
    bool unloading = false;

private:
    std::uintptr_t handle_;
};

// `super` inside a method: member lookups start above the prototype the
// running method was found on, calls keep the original `this`.
class SuperObject : public Object {
public:
    SuperObject(Heap& heap, Object* thisObject, Object* base)
        : Object(heap, nullptr, ObjectKind::Super), thisObject_(thisObject), base_(base)
    {
    }
    Object* thisObject() const { return thisObject_; }
    Object* base() const { return base_; }
    void trace(Marker& marker) override;

private:
    Object* thisObject_;
    Object* base_;
};

}  // namespace player::avm1
