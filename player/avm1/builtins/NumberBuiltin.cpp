#include <cmath>
#include <limits>

#include "player/avm1/NumberText.h"
#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

Value numberCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    double n = args.empty() ? 0.0 : vm.toNumber(args[0]);
    if (vm.constructing()) {
        if (Object* o = self.asObject()) o->primitive = Value(n);
        return self;
    }
    return Value(n);
}

// The number behind self, or nullopt when self is no number at all.
bool thisNumber(const Value& self, double& out)
{
    if (self.isNumber()) {
        out = self.asNumber();
        return true;
    }
    Object* o = self.asObject();
    if (o && o->primitive.isNumber()) {
        out = o->primitive.asNumber();
        return true;
    }
    return false;
}

Value toString(Vm& vm, const Value& self, std::span<const Value> args)
{
    double n = 0;
    if (!thisNumber(self, n)) return Value("[object Object]");
    int radix = args.empty() || args[0].isUndefined() ? 10 : vm.toInt32(args[0]);
    return Value(text::numberToRadix(n, radix));
}

Value valueOf(Vm&, const Value& self, std::span<const Value>)
{
    double n = 0;
    if (!thisNumber(self, n)) return self;
    return Value(n);
}

}  // namespace

void installNumber(Vm& vm)
{
    Object* proto = vm.heap().make<Object>(vm.protos.object, ObjectKind::Number);
    proto->primitive = Value(0.0);
    vm.protos.number = proto;
    FunctionObject* ctor = vm.newClass(numberCall, nullptr, proto);
    defineProperties(vm, proto, {{"toString", toString}, {"valueOf", valueOf}});
    constexpr std::uint32_t constant = PropFlag::DontEnum | PropFlag::DontDelete | PropFlag::ReadOnly;
    defineProperties(vm, ctor,
        {
            {"MAX_VALUE", nullptr, Value(std::numeric_limits<double>::max()), constant},
            {"MIN_VALUE", nullptr, Value(std::numeric_limits<double>::denorm_min()), constant},
            {"NaN", nullptr, Value(std::numeric_limits<double>::quiet_NaN()), constant},
            {"NEGATIVE_INFINITY", nullptr, Value(-std::numeric_limits<double>::infinity()), constant},
            {"POSITIVE_INFINITY", nullptr, Value(std::numeric_limits<double>::infinity()), constant},
        });
    vm.global()->put("Number", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
