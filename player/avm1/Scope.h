#pragma once

#include <memory>

namespace player::avm1 {

class Object;

// One link of a scope chain: innermost first. Closures keep the chain that
// was current when their function was defined.
struct Scope {
    Object* object = nullptr;
    std::shared_ptr<const Scope> parent;
    // Pushed by `with`: looked up, but never where new variables go.
    bool with = false;
};

using ScopeChain = std::shared_ptr<const Scope>;

}  // namespace player::avm1
