#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

namespace player::avm1 {

class Object;

// Accessor properties of one machine whose getter, setter or watcher is
// running, by owner and name, and how deep each watcher runs. Kept by name
// because a call may add properties and so move the one it runs for.
class AccessorsInUse {
public:
    using Key = std::pair<const Object*, std::string>;

    bool inUse(const Object* owner, const std::string& name) const
    {
        return owner && inUse_.count(Key{owner, name}) > 0;
    }
    // False when the property was marked already (the outer run unmarks it).
    bool mark(const Key& key) { return inUse_.insert(key).second; }
    void unmark(const Key& key) { inUse_.erase(key); }

    int watcherDepth(const Key& key) const
    {
        auto it = watcherDepth_.find(key);
        return it == watcherDepth_.end() ? 0 : it->second;
    }
    int enterWatcher(const Key& key) { return ++watcherDepth_[key]; }
    void leaveWatcher(const Key& key)
    {
        auto it = watcherDepth_.find(key);
        if (it != watcherDepth_.end() && --it->second <= 0) watcherDepth_.erase(it);
    }

private:
    std::set<Key> inUse_;
    std::map<Key, int> watcherDepth_;
};

}  // namespace player::avm1
