#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"

namespace player::avm1 {

namespace {

Value yes(Vm&, const Value&, std::span<const Value>)
{
    return Value(true);
}

// The player describes itself as a standalone version-8 player on Linux
// with sound and no camera or microphone.
void installCapabilities(Vm& vm, Object* system)
{
    Object* caps = vm.newObject();
    const std::pair<const char*, Value> facts[] = {
        {"avHardwareDisable", Value(true)},
        {"hasAccessibility", Value(false)},
        {"hasAudio", Value(true)},
        {"hasAudioEncoder", Value(false)},
        {"hasEmbeddedVideo", Value(false)},
        {"hasIME", Value(false)},
        {"hasMP3", Value(true)},
        {"hasPrinting", Value(false)},
        {"hasScreenBroadcast", Value(false)},
        {"hasScreenPlayback", Value(false)},
        {"hasStreamingAudio", Value(true)},
        {"hasStreamingVideo", Value(false)},
        {"hasTLS", Value(false)},
        {"hasVideoEncoder", Value(false)},
        {"isDebugger", Value(false)},
        {"language", Value("en")},
        {"localFileReadDisable", Value(false)},
        {"manufacturer", Value("Macromedia Linux")},
        {"os", Value("Linux")},
        {"pixelAspectRatio", Value(1)},
        {"playerType", Value("StandAlone")},
        {"screenColor", Value("color")},
        {"screenDPI", Value(72)},
        {"screenResolutionX", Value(1920)},
        {"screenResolutionY", Value(1080)},
        {"version", Value("LNX 8,0,0,0")},
        {"windowlessDisable", Value(true)},
    };
    for (const auto& [name, value] : facts) caps->put(name, value);
    caps->put("serverString",
              Value("A=t&SA=t&SV=t&EV=f&MP3=t&AE=f&VE=f&ACC=f&PR=f&SP=f&SB=f&DEB=f&V=LNX%208%2C0%2C0%2C0"
                    "&M=Macromedia%20Linux&R=1920x1080&DP=72&COL=color&AR=1.0&OS=Linux&L=en&PT=StandAlone"
                    "&AVD=t&LFD=f"));
    system->put("capabilities", Value(caps), PropFlag::DontEnum);
}

// Allowing no domain at all is refused.
Value allowDomain(Vm&, const Value&, std::span<const Value> args)
{
    return Value(!args.empty());
}

}  // namespace

void installSystem(Vm& vm)
{
    Object* system = vm.newObject();
    installCapabilities(vm, system);
    Object* security = vm.newObject();
    defineProperties(vm, security,
        {
            {"allowDomain", allowDomain},
            {"allowInsecureDomain", yes},
            {"loadPolicyFile", nothingNative},
        });
    // The stage names the sandbox from the movie's file attributes.
    security->put("sandboxType", Value("localWithFile"), PropFlag::DontEnum);
    system->put("security", Value(security), PropFlag::DontEnum);
    Object* ime = vm.newObject();
    initializeBroadcaster(vm, ime);
    system->put("IME", Value(ime), PropFlag::DontEnum);
    defineProperties(vm, system,
        {
            {"setClipboard", yes},
            {"showSettings", nothingNative},
            {"useCodepage", nullptr, Value(false), 0},
            {"exactSettings", nullptr, Value(true), 0},
        });
    // Installed desktop products a movie may start or fetch: none here.
    Object* productProto = vm.newObject();
    defineProperties(vm, productProto, {{"launch", nothingNative}, {"download", nothingNative}});
    FunctionObject* product = vm.newClass(nothingNative, nullptr, productProto);
    system->put("Product", Value(static_cast<Object*>(product)), PropFlag::DontEnum);
    vm.global()->put("System", Value(system), PropFlag::DontEnum);
}

}  // namespace player::avm1
