#pragma once

#include <string_view>

namespace player::avm1 {

class Vm;
class ClipObject;

// A target path as version 4 movies read it: slash syntax only, "_levelN"
// only at the start, ".." for the parent and child clips for names.
ClipObject* resolveSlashPath(Vm& vm, ClipObject* base, std::string_view path);

}  // namespace player::avm1
