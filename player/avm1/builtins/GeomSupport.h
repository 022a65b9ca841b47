#pragma once

#include <span>
#include <string_view>

#include "player/avm1/Value.h"

namespace player::avm1 {

class Vm;
class Object;

// The geometry classes work on whatever values a script stored in their
// members, with the operators a script would use: `+` joins text, the others
// convert to numbers as the movie's version does.
namespace geom {

Value plus(Vm& vm, const Value& a, const Value& b);
Value minus(Vm& vm, const Value& a, const Value& b);
Value times(Vm& vm, const Value& a, const Value& b);
Value divide(Vm& vm, const Value& a, const Value& b);
double num(Vm& vm, const Value& v);

// self[name] read like a script reads it.
Value get(Vm& vm, const Value& self, std::string_view name);
void set(Vm& vm, const Value& self, std::string_view name, const Value& v);

// A new instance of flash.geom.<name> (the class installed by the player,
// found again even where the movie's version hides the package).
Value makeInstance(Vm& vm, std::string_view name, std::span<const Value> args);
// True when v was made by flash.geom.<name>.
bool isInstance(Vm& vm, const Value& v, std::string_view name);

// "(k1=v1, k2=v2...)" with each member's text as a script would join it.
Value describe(Vm& vm, const Value& self, std::span<const char* const> names);

}  // namespace geom

// The classes of flash.geom, each added to the package object.
void installPoint(Vm& vm, Object* package);
void installMatrix(Vm& vm, Object* package);
void installRectangle(Vm& vm, Object* package);
void installColorTransform(Vm& vm, Object* package);
// flash.geom.Transform and the transform property of movie clips.
void installTransform(Vm& vm, Object* package);
// flash.display.BitmapData.
void installBitmapData(Vm& vm, Object* package);
// flash.filters and the filters property of clips.
void installFilters(Vm& vm, Object* flash);

}  // namespace player::avm1
