#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMsPerDay = 86400000.0;

// Field order used by the getter and setter tables below.
enum Field { Year, Month, Day, Hours, Minutes, Seconds, Millis, FieldCount };
using Fields = std::array<double, FieldCount>;

double daysFromCivil(double y, double m, double d)
{
    // Month may be out of range (setMonth(14)); fold it into the year first.
    y += std::floor(m / 12);
    m = std::fmod(m, 12);
    if (m < 0) m += 12;
    double yy = m < 2 ? y - 1 : y;
    double era = std::floor(yy / 400);
    double yoe = yy - era * 400;
    double mp = m < 2 ? m + 10 : m - 2;
    double doy = std::floor((153 * mp + 2) / 5);
    double doe = yoe * 365 + std::floor(yoe / 4) - std::floor(yoe / 100) + doy;
    return era * 146097 + doe - 719468 + d - 1;
}

Fields split(double t)
{
    double days = std::floor(t / kMsPerDay);
    double msInDay = t - days * kMsPerDay;
    double z = days + 719468;
    double era = std::floor(z / 146097);
    double doe = z - era * 146097;
    double yoe = std::floor((doe - std::floor(doe / 1460) + std::floor(doe / 36524) - std::floor(doe / 146096)) / 365);
    double doy = doe - (365 * yoe + std::floor(yoe / 4) - std::floor(yoe / 100));
    double mp = std::floor((5 * doy + 2) / 153);
    double d = doy - std::floor((153 * mp + 2) / 5) + 1;
    double m = mp < 10 ? mp + 3 : mp - 9;
    double y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {y, m - 1, d, std::floor(msInDay / 3600000), std::fmod(std::floor(msInDay / 60000), 60),
            std::fmod(std::floor(msInDay / 1000), 60), std::fmod(msInDay, 1000)};
}

double join(const Fields& f)
{
    for (double v : f)
        if (!std::isfinite(v)) return kNaN;
    double days = daysFromCivil(std::trunc(f[Year]), std::trunc(f[Month]), std::trunc(f[Day]));
    double t = days * kMsPerDay + std::trunc(f[Hours]) * 3600000 + std::trunc(f[Minutes]) * 60000 +
               std::trunc(f[Seconds]) * 1000 + std::trunc(f[Millis]);
    return std::fabs(t) > 8.64e15 ? kNaN : t;
}

double offsetMs(Vm& vm)
{
    return vm.host().utcOffsetMinutes() * 60000.0;
}

double timeOf(const Value& self)
{
    Object* o = self.asObject();
    return o && o->kind() == ObjectKind::Date && o->primitive.isNumber() ? o->primitive.asNumber() : kNaN;
}

// Readers called on anything but a date (an object merely inheriting
// from one) answer undefined.
bool isDate(const Value& self)
{
    Object* o = self.asObject();
    return o && o->kind() == ObjectKind::Date;
}

void setTimeOf(const Value& self, double t)
{
    if (Object* o = self.asObject(); o && o->kind() == ObjectKind::Date) o->primitive = Value(t);
}

Fields fieldsOf(Vm& vm, double t, bool utc)
{
    return split(utc ? t : t + offsetMs(vm));
}

double fromFields(Vm& vm, const Fields& f, bool utc)
{
    double t = join(f);
    return utc ? t : t - offsetMs(vm);
}

// Reads fields from args into f starting at `first`.
void applyArgs(Vm& vm, Fields& f, int first, std::span<const Value> args)
{
    for (std::size_t i = 0; i < args.size() && first + static_cast<int>(i) < FieldCount; ++i)
        f[static_cast<std::size_t>(first) + i] = vm.toNumber(args[i]);
}

std::string format(Vm& vm, double t)
{
    if (std::isnan(t)) return "Invalid Date";
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    double local = t + offsetMs(vm);
    Fields f = split(local);
    double wd = std::fmod(std::floor(local / kMsPerDay) + 4, 7);
    if (wd < 0) wd += 7;
    int off = vm.host().utcOffsetMinutes();
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %s %d %02d:%02d:%02d GMT%c%02d%02d %.0f", days[static_cast<int>(wd)],
                  months[static_cast<int>(f[Month])], static_cast<int>(f[Day]), static_cast<int>(f[Hours]),
                  static_cast<int>(f[Minutes]), static_cast<int>(f[Seconds]), off < 0 ? '-' : '+', std::abs(off) / 60,
                  std::abs(off) % 60, f[Year]);
    return buf;
}

Value dateCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (!vm.constructing()) return Value(format(vm, vm.nowDateMs()));
    Object* o = self.asObject();
    if (!o) return self;
    double t;
    if (args.empty()) {
        t = vm.nowDateMs();
    } else if (args.size() == 1) {
        t = vm.toNumber(args[0]);
    } else {
        Fields f{0, 0, 1, 0, 0, 0, 0};
        applyArgs(vm, f, 0, args);
        if (f[Year] >= 0 && f[Year] <= 99) f[Year] += 1900;
        t = fromFields(vm, f, false);
    }
    // A plain object becomes the date itself; one a native constructor
    // already made (an array, a wrapped primitive) stays what it is.
    if (o->kind() == ObjectKind::Plain && o->primitive.isUndefined() && !o->nativeState) {
        o->setKind(ObjectKind::Date);
        o->primitive = Value(t);
    }
    return self;
}

template <Field F, bool Utc>
Value getField(Vm& vm, const Value& self, std::span<const Value>)
{
    if (!isDate(self)) return Value();
    double t = timeOf(self);
    if (std::isnan(t)) return Value(kNaN);
    return Value(fieldsOf(vm, t, Utc)[F]);
}

template <bool Utc>
Value getDay(Vm& vm, const Value& self, std::span<const Value>)
{
    if (!isDate(self)) return Value();
    double t = timeOf(self);
    if (std::isnan(t)) return Value(kNaN);
    double local = Utc ? t : t + offsetMs(vm);
    double wd = std::fmod(std::floor(local / kMsPerDay) + 4, 7);
    return Value(wd < 0 ? wd + 7 : wd);
}

Value getYear(Vm& vm, const Value& self, std::span<const Value> args)
{
    Value y = getField<Year, false>(vm, self, args);
    return y.isNumber() ? Value(y.asNumber() - 1900) : y;
}

template <Field F, bool Utc>
Value setField(Vm& vm, const Value& self, std::span<const Value> args)
{
    double t = timeOf(self);
    if (std::isnan(t)) t = 0;
    Fields f = fieldsOf(vm, t, Utc);
    if (args.empty()) {
        f[F] = kNaN;
    } else {
        applyArgs(vm, f, F, args);
    }
    double r = fromFields(vm, f, Utc);
    setTimeOf(self, r);
    return Value(r);
}

Value setYear(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (!args.empty()) {
        double y = vm.toNumber(args[0]);
        if (y >= 0 && y <= 99) y += 1900;
        Value adjusted[] = {Value(y)};
        return setField<Year, false>(vm, self, adjusted);
    }
    return setField<Year, false>(vm, self, args);
}

Value getTime(Vm&, const Value& self, std::span<const Value>)
{
    return Value(timeOf(self));
}

Value setTime(Vm& vm, const Value& self, std::span<const Value> args)
{
    double t = args.empty() ? kNaN : vm.toNumber(args[0]);
    if (std::isfinite(t)) t = std::trunc(t);
    setTimeOf(self, t);
    return Value(t);
}

Value getTimezoneOffset(Vm& vm, const Value&, std::span<const Value>)
{
    return Value(static_cast<double>(-vm.host().utcOffsetMinutes()));
}

Value toString(Vm& vm, const Value& self, std::span<const Value>)
{
    return Value(format(vm, timeOf(self)));
}

Value utc(Vm& vm, const Value&, std::span<const Value> args)
{
    Fields f{0, 0, 1, 0, 0, 0, 0};
    applyArgs(vm, f, 0, args);
    if (f[Year] >= 0 && f[Year] <= 99) f[Year] += 1900;
    return Value(join(f));
}

}  // namespace

void installDate(Vm& vm)
{
    Object* proto = vm.heap().make<Object>(vm.protos.object);
    vm.protos.date = proto;
    FunctionObject* ctor = vm.newClass(dateCall, nullptr, proto);
    defineProperties(vm, proto,
        {
            {"getFullYear", getField<Year, false>},
            {"getYear", getYear},
            {"getMonth", getField<Month, false>},
            {"getDate", getField<Day, false>},
            {"getDay", getDay<false>},
            {"getHours", getField<Hours, false>},
            {"getMinutes", getField<Minutes, false>},
            {"getSeconds", getField<Seconds, false>},
            {"getMilliseconds", getField<Millis, false>},
            {"getUTCFullYear", getField<Year, true>},
            {"getUTCMonth", getField<Month, true>},
            {"getUTCDate", getField<Day, true>},
            {"getUTCDay", getDay<true>},
            {"getUTCHours", getField<Hours, true>},
            {"getUTCMinutes", getField<Minutes, true>},
            {"getUTCSeconds", getField<Seconds, true>},
            {"getUTCMilliseconds", getField<Millis, true>},
            {"setFullYear", setField<Year, false>},
            {"setYear", setYear},
            {"setMonth", setField<Month, false>},
            {"setDate", setField<Day, false>},
            {"setHours", setField<Hours, false>},
            {"setMinutes", setField<Minutes, false>},
            {"setSeconds", setField<Seconds, false>},
            {"setMilliseconds", setField<Millis, false>},
            {"setUTCFullYear", setField<Year, true>},
            {"setUTCMonth", setField<Month, true>},
            {"setUTCDate", setField<Day, true>},
            {"setUTCHours", setField<Hours, true>},
            {"setUTCMinutes", setField<Minutes, true>},
            {"setUTCSeconds", setField<Seconds, true>},
            {"setUTCMilliseconds", setField<Millis, true>},
            {"getTime", getTime},
            {"valueOf", getTime},
            {"setTime", setTime},
            {"getTimezoneOffset", getTimezoneOffset},
            {"toString", toString},
        });
    defineProperties(vm, ctor, {{"UTC", utc}});
    vm.global()->put("Date", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
