#include <cmath>
#include <limits>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every Math function converts its first two arguments, in order, whatever
// it uses: a script sees the valueOf calls of both.
struct Operands {
    double a = kNaN, b = kNaN;
};

Operands operands(Vm& vm, std::span<const Value> args)
{
    Operands o;
    if (args.size() > 0) o.a = vm.toNumber(args[0]);
    if (args.size() > 1) o.b = vm.toNumber(args[1]);
    return o;
}

template <double (*F)(double)>
Value unary(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.empty()) return Value(kNaN);
    return Value(F(operands(vm, args).a));
}

double absOf(double x) { return std::fabs(x); }
double acosOf(double x) { return std::acos(x); }
double asinOf(double x) { return std::asin(x); }
double atanOf(double x) { return std::atan(x); }
double ceilOf(double x) { return std::ceil(x); }
double cosOf(double x) { return std::cos(x); }
double expOf(double x) { return std::exp(x); }
double floorOf(double x) { return std::floor(x); }
double logOf(double x) { return std::log(x); }
double sinOf(double x) { return std::sin(x); }
double sqrtOf(double x) { return std::sqrt(x); }
double tanOf(double x) { return std::tan(x); }
// Halves round up, toward positive infinity.
double roundOf(double x) { return std::floor(x + 0.5); }

Value atan2(Vm& vm, const Value&, std::span<const Value> args)
{
    Operands o = operands(vm, args);
    if (args.size() < 2) return Value(kNaN);
    return Value(std::atan2(o.a, o.b));
}

Value pow(Vm& vm, const Value&, std::span<const Value> args)
{
    // A missing exponent is NaN, and so is the power (even of 1).
    Operands o = operands(vm, args);
    if (std::isnan(o.a) || std::isnan(o.b)) return Value(kNaN);
    // The player works in extended precision and drops the extra bits
    // toward zero: 2^0.5 prints 1.41421356237309, not ...310.
    long double wide = std::pow(static_cast<long double>(o.a), static_cast<long double>(o.b));
    double r = static_cast<double>(wide);
    if (std::isfinite(r) && std::fabs(static_cast<long double>(r)) > std::fabs(wide)) r = std::nextafter(r, 0.0);
    return Value(r);
}

Value max(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.empty()) return Value(-std::numeric_limits<double>::infinity());
    Operands o = operands(vm, args);
    if (args.size() < 2) return Value(kNaN);
    double a = o.a, b = o.b;
    if (std::isnan(a) || std::isnan(b)) return Value(kNaN);
    return Value(a > b ? a : b);
}

Value min(Vm& vm, const Value&, std::span<const Value> args)
{
    if (args.empty()) return Value(std::numeric_limits<double>::infinity());
    Operands o = operands(vm, args);
    if (args.size() < 2) return Value(kNaN);
    double a = o.a, b = o.b;
    if (std::isnan(a) || std::isnan(b)) return Value(kNaN);
    return Value(a < b ? a : b);
}

Value random(Vm& vm, const Value&, std::span<const Value> args)
{
    operands(vm, args);
    return Value(vm.random01());
}

}  // namespace

void installMath(Vm& vm)
{
    Object* math = vm.newObject();
    constexpr std::uint32_t constant = PropFlag::DontEnum | PropFlag::DontDelete | PropFlag::ReadOnly;
    defineProperties(vm, math,
        {
            {"abs", unary<absOf>},
            {"acos", unary<acosOf>},
            {"asin", unary<asinOf>},
            {"atan", unary<atanOf>},
            {"atan2", atan2},
            {"ceil", unary<ceilOf>},
            {"cos", unary<cosOf>},
            {"exp", unary<expOf>},
            {"floor", unary<floorOf>},
            {"log", unary<logOf>},
            {"max", max},
            {"min", min},
            {"pow", pow},
            {"random", random},
            {"round", unary<roundOf>},
            {"sin", unary<sinOf>},
            {"sqrt", unary<sqrtOf>},
            {"tan", unary<tanOf>},
            {"E", nullptr, Value(2.718281828459045), constant},
            {"LN10", nullptr, Value(2.302585092994046), constant},
            {"LN2", nullptr, Value(0.6931471805599453), constant},
            {"LOG10E", nullptr, Value(0.4342944819032518), constant},
            {"LOG2E", nullptr, Value(1.4426950408889634), constant},
            {"PI", nullptr, Value(3.141592653589793), constant},
            {"SQRT1_2", nullptr, Value(0.7071067811865476), constant},
            {"SQRT2", nullptr, Value(1.4142135623730951), constant},
        });
    vm.global()->put("Math", Value(math), PropFlag::DontEnum);
}

}  // namespace player::avm1
