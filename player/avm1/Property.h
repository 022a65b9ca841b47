#pragma once

#include <cstdint>
#include <string>

#include "player/avm1/Value.h"

namespace player::avm1 {

// Attribute bits as ASSetPropFlags takes them. The version bits hide a
// property from movies older than the named file version.
namespace PropFlag {
constexpr std::uint32_t DontEnum = 0x1;
constexpr std::uint32_t DontDelete = 0x2;
constexpr std::uint32_t ReadOnly = 0x4;
constexpr std::uint32_t Version6 = 0x80;
// Hidden from version 6 movies alone.
constexpr std::uint32_t NotVersion6 = 0x100;
constexpr std::uint32_t Version7 = 0x400;
constexpr std::uint32_t Version8 = 0x1000;
constexpr std::uint32_t Version9 = 0x2000;
constexpr std::uint32_t Version10 = 0x4000;
constexpr std::uint32_t Hidden = DontEnum | DontDelete;
}  // namespace PropFlag

// True when a property carrying these flags exists for a movie of this version.
bool visibleInVersion(std::uint32_t flags, int swfVersion);

struct Property {
    std::string name;
    Value value;
    Object* getter = nullptr;  // addProperty: accessor instead of a value
    Object* setter = nullptr;
    std::uint32_t flags = 0;
    bool accessor = false;
    bool live = true;  // false once deleted (slot awaits compaction)
};

}  // namespace player::avm1
