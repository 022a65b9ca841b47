#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/GeomSupport.h"

namespace player::avm1 {

namespace {

Value constructNothing(Vm&, const Value& self, std::span<const Value>)
{
    return self;
}

// A class of a package this player does not implement yet: a constructor
// with an empty prototype, so movies that test for it find it.
struct PackageClass {
    const char* package;
    const char* name;
};

constexpr PackageClass kClasses[] = {
    {"text", "TextRenderer"},
};

}  // namespace

void installPackages(Vm& vm)
{
    Object* flash = vm.newObject();
    // Scripts listing the packages see them in the order they came.
    Object* geomPackage = vm.newObject();
    flash->put("geom", Value(geomPackage));
    for (const PackageClass& c : kClasses) {
        Object* package = vm.getMember(Value(flash), c.package).asObject();
        if (!package) {
            package = vm.newObject();
            flash->put(c.package, Value(package));
        }
        FunctionObject* ctor = vm.newClass(constructNothing, nullptr, vm.newObject());
        package->put(c.name, Value(static_cast<Object*>(ctor)));
    }
    installPoint(vm, geomPackage);
    installMatrix(vm, geomPackage);
    installRectangle(vm, geomPackage);
    installColorTransform(vm, geomPackage);
    installTransform(vm, geomPackage);
    Object* display = vm.getMember(Value(flash), "display").asObject();
    if (!display) {
        display = vm.newObject();
        flash->put("display", Value(display));
    }
    installBitmapData(vm, display);
    installFilters(vm, flash);
    Object* net = vm.newObject();
    flash->put("net", Value(net));
    installFileReference(vm, net);
    Object* external = vm.newObject();
    flash->put("external", Value(external));
    installExternalInterface(vm, external);
    // The package root came with version 8 movies (older ones may unhide it).
    vm.global()->put("flash", Value(flash), PropFlag::DontEnum | PropFlag::Version8);
}

}  // namespace player::avm1
