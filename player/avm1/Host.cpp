#include "player/avm1/Host.h"

#include <array>

namespace player::avm1 {

namespace {
constexpr std::array<const char*, kClipPropertyCount> kNames = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible",
    "_width", "_height", "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url",
    "_highquality", "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse",
};
}

const char* clipPropertyName(ClipProperty p)
{
    auto i = static_cast<std::size_t>(p);
    return i < kNames.size() ? kNames[i] : "";
}

int clipPropertyIndex(std::string_view name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        std::string_view n = kNames[i];
        if (n.size() != name.size()) continue;
        bool same = true;
        for (std::size_t j = 0; j < n.size() && same; ++j) {
            char c = name[j];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == n[j];
        }
        if (same) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace player::avm1
