#pragma once

#include <array>
#include <cstddef>

#include "player/avm1/Object.h"
#include "player/avm1/Value.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

// The settings of a camera or microphone as scripts read them. The player
// never gets the user's leave to use a device, so every device stays muted
// and its settings are only what scripts last asked for.
template <std::size_t N>
struct MediaDevice : NativeData {
    std::array<Value, N> fields;
};

// The device a class's get() hands out, kept on the class so every get()
// answers the same object.
struct DeviceHolder : NativeData {
    Object* device = nullptr;
    void trace(Marker& marker) override { marker.mark(device); }
};

// Reads field I of the device behind self (undefined for other objects).
template <std::size_t N, std::size_t I>
Value readDeviceField(Vm&, const Value& self, std::span<const Value>)
{
    auto* d = nativeOf<MediaDevice<N>>(self);
    return d ? d->fields[I] : Value();
}

// Clamps a requested level to 0..100 as the player does.
inline double clampLevel(double v)
{
    return v < 0 ? 0 : v > 100 ? 100 : v;
}

}  // namespace player::avm1
