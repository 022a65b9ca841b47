#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string urlDecode(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

Value loadVarsCall(Vm&, const Value&, std::span<const Value>)
{
    return Value();
}

// "a=1&b=two" sets a and b on the object; pieces without "=" are skipped.
Value decode(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (!self.isObject()) return Value();
    if (args.empty()) return Value(false);
    std::string text = vm.toString(args[0]);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t amp = text.find('&', start);
        if (amp == std::string::npos) amp = text.size();
        std::string_view piece = std::string_view(text).substr(start, amp - start);
        std::size_t eq = piece.find('=');
        if (eq != std::string_view::npos)
            vm.setMember(self, urlDecode(piece.substr(0, eq)), Value(urlDecode(piece.substr(eq + 1))));
        start = amp + 1;
    }
    return Value();
}

// The variables in for..in order as name=value pairs, each side passed
// through the movie's own escape() (a movie may replace it).
Value toString(Vm& vm, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    if (!o) return Value();
    Value global(vm.global());
    auto escape = [&](std::string text) {
        Value in[] = {Value(std::move(text))};
        return vm.toString(vm.callMethod(global, "escape", in));
    };
    std::string out;
    for (const std::string& name : vm.enumerate(o)) {
        if (!out.empty()) out += '&';
        out += escape(name) + '=' + escape(vm.toString(vm.getMember(self, name)));
    }
    return Value(out);
}

// The default onData: decode what arrived, or report failure.
Value onData(Vm& vm, const Value& self, std::span<const Value> args)
{
    return finishLoad(vm, self, arg(args, 0), "decode");
}

}  // namespace

void installLoadVars(Vm& vm)
{
    Object* proto = vm.newObject();
    FunctionObject* ctor = vm.newClass(loadVarsCall, nullptr, proto);
    defineProperties(vm, proto,
        {
            {"load", loadNative},
            {"send", sendNative},
            {"sendAndLoad", sendAndLoadNative},
            {"decode", decode},
            {"toString", toString},
            {"getBytesLoaded", bytesLoadedNative},
            {"getBytesTotal", bytesTotalNative},
            {"addRequestHeader", nothingNative},
            {"onData", onData},
            {"onLoad", nothingNative},
            {"contentType", nullptr, Value("application/x-www-form-urlencoded")},
        });
    vm.global()->put("LoadVars", Value(static_cast<Object*>(ctor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
