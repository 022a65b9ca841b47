#include "player/avm1/SlashPath.h"

#include "player/avm1/LevelName.h"
#include "player/avm1/Vm.h"

namespace player::avm1 {

ClipObject* resolveSlashPath(Vm& vm, ClipObject* base, std::string_view path)
{
    if (path.empty()) return base;
    ClipObject* cur = base;
    std::size_t i = 0;
    if (int level = levelIndex(path); level >= 0) {
        cur = vm.host().level(level);
        // Whatever follows the level's digits up to the next slash is never read.
        i = path.find('/', levelNameEnd(path));
        if (i == std::string_view::npos) return cur;
        ++i;
    } else if (path[0] == '/') {
        cur = vm.rootOf(base);
        i = 1;
    }
    while (cur && i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view name = path.substr(i, j - i);
        if (name.empty()) return nullptr;
        cur = name == ".." ? vm.host().parent(cur) : vm.host().child(cur, name);
        i = j + 1;
    }
    return cur;
}

}  // namespace player::avm1
