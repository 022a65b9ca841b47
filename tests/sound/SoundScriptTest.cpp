#include <gtest/gtest.h>

#include "../avm1/Assembler.h"
#include "../avm1/FakeHost.h"
#include "MovieFixtures.h"
#include "player/avm1/builtins/Id3Tags.h"

using namespace soundtest;
using namespace player::avm1;

namespace {

// The fake player with the movie's sound system behind it.
class SoundHost : public avm1test::FakeHost {
public:
    SoundControl* control = nullptr;
    SoundControl* soundControl() override { return control; }
};

class ScriptSound : public ::testing::Test {
protected:
    // A movie of ten frames a second with `samples` of sound exported as "tone".
    void load(const std::vector<std::int16_t>& samples, int frames = 4)
    {
        SoundMovie m(10);
        m.defineSound(4, samples);
        m.exportAs(4, "tone");
        for (int f = 0; f < frames; ++f)
            m.showFrame();
        run = std::make_unique<TimelineRun>(m.movie());
        vm = &host.start(8);
        host.control = &run->sounds;
    }

    Value newSound(const Value& target = Value())
    {
        Value ctor = vm->getMember(Value(vm->global()), "Sound");
        std::vector<Value> args;
        if (!target.isUndefined())
            args.push_back(target);
        return vm->construct(ctor, args);
    }
    Value call(const Value& self, const char* name, std::initializer_list<Value> args = {})
    {
        std::vector<Value> list(args);
        return vm->callMethod(self, name, list);
    }
    void script(const std::string& source) { vm->runActions(avm1test::assemble(source), host.root().object); }
    Value root() { return Value(static_cast<Object*>(host.root().object)); }

    SoundHost host;
    Vm* vm = nullptr;
    std::unique_ptr<TimelineRun> run;
};

}  // namespace

TEST_F(ScriptSound, StartWithOffsetVolumeAndPan)
{
    const auto tone = ramp(8000, 1, 2);
    load(tone);
    auto out = run->run(3, [&](int n) {
        if (n != 1)
            return;
        Value s = newSound();
        call(s, "attachSound", {Value("tone")});
        call(s, "setVolume", {Value(50)});
        call(s, "setPan", {Value(50)});
        EXPECT_EQ(vm->toNumber(call(s, "getVolume")), 50);
        EXPECT_EQ(vm->toNumber(call(s, "getPan")), 50);
        call(s, "start", {Value(0.01), Value(1)});  // 441 samples in
    });
    auto left = channel(out, 0), right = channel(out, 1);
    const std::size_t at = frameStart(1, 10);
    EXPECT_EQ(left[at - 1], 0);
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{4409}}) {
        double source = tone[441 + i];
        EXPECT_NEAR(left[at + i], source * 0.25, 1.0) << i;   // half volume, half pan to the right
        EXPECT_NEAR(right[at + i], source * 0.5, 1.0) << i;
    }
}

TEST_F(ScriptSound, ClipSoundObjectSharesItsTimelinesVolumeAndMatrix)
{
    load(std::vector<std::int16_t>(20000, 1000));
    // The timeline of _level0 goes by the root clip's handle, as the player keys it.
    run->setKey(reinterpret_cast<const void*>(host.root().object->handle()));
    auto out = run->run(3, [&](int n) {
        if (n == 0) {
            Value s = newSound(root());
            Object* m = vm->newObject();
            for (const char* k : {"ll", "rl"})
                m->put(k, Value(0));
            m->put("lr", Value(100));  // left input to the right speaker; rr stays 100
            call(s, "setTransform", {Value(m)});
            Value read = call(s, "getTransform");
            EXPECT_EQ(vm->toNumber(vm->getMember(read, "lr")), 100);
            EXPECT_EQ(vm->toNumber(vm->getMember(read, "rr")), 100);  // unchanged when not given
            EXPECT_EQ(vm->toNumber(vm->getMember(read, "ll")), 0);
            EXPECT_EQ(vm->toNumber(call(s, "getPan")), 100);  // pan reads from the matrix
            // The timeline's own sound follows the clip's settings.
            run->sounds.start(4, 0, 1, reinterpret_cast<std::uintptr_t>(run->key()));
        }
        if (n == 1) {
            // Another Sound object on the same clip sees the same volume.
            Value other = newSound(root());
            EXPECT_EQ(vm->toNumber(call(other, "getVolume")), 100);
            call(other, "setVolume", {Value(0)});
            EXPECT_EQ(vm->toNumber(call(newSound(root()), "getVolume")), 0);
        }
    });
    auto left = channel(out, 0), right = channel(out, 1);
    EXPECT_EQ(left[10], 0);
    EXPECT_EQ(right[10], 2000);  // mono plays in both inputs: lr + rr
    EXPECT_EQ(right[4410 + 10], 0);
}

TEST_F(ScriptSound, PositionDurationAndCompletionEvenWhenUnreferenced)
{
    load(std::vector<std::int16_t>(6615, 500));  // 150 ms
    script(R"(
Push "s", 0, "Sound"
NewObject
SetVariable
Push "s"
GetVariable
Push "onSoundComplete"
DefineFunction - {
  Push "done "
  Push "this"
  GetVariable
  Push "position"
  GetMember
  Add2
  Trace
}
SetMember
Push "tone", 1, "s"
GetVariable
Push "attachSound"
CallMethod
Pop
Push 0, "s"
GetVariable
Push "start"
CallMethod
Pop
)");
    Value s = vm->getMember(root(), "s");
    EXPECT_EQ(vm->toNumber(vm->getMember(s, "duration")), 150);
    EXPECT_EQ(vm->toNumber(vm->getMember(s, "position")), 0);
    std::vector<double> positions;
    run->run(4, [&](int n) {
        if (n == 0) {
            // Only the sound system still knows the object.
            vm->deleteMember(host.root().object, "s");
            vm->collectGarbage(host.clipObjects());
        }
        if (n == 1)
            positions.push_back(vm->toNumber(vm->getMember(s, "position")));
    });
    EXPECT_EQ(positions, std::vector<double>{100});
    // Played out during frame 1, reported after frame 2's scripts.
    EXPECT_EQ(host.output(), "done 150\n");
}

TEST_F(ScriptSound, StopByNameByClipAndEverything)
{
    struct Case {
        const char* name;
        std::function<void(Value&, Value&)> stop;  // the global and the clip's Sound object
        std::int16_t left;                          // what plays after the stop
    };
    const Case cases[] = {
        {"by name", [&](Value& g, Value&) { call(g, "stop", {Value("tone")}); }, 0},
        {"unknown name", [&](Value& g, Value&) { call(g, "stop", {Value("none")}); }, 200},
        {"the clip's", [&](Value&, Value& c) { call(c, "stop"); }, 100},
        {"everything", [&](Value& g, Value&) { call(g, "stop"); }, 0},
        {"stopAllSounds()", [&](Value&, Value&) { script("StopSounds"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(std::vector<std::int16_t>(40000, 100));
        Value global, clip;
        auto left = channel(run->run(2, [&](int n) {
            if (n == 0) {
                global = newSound();
                clip = newSound(root());
                call(global, "attachSound", {Value("tone")});
                call(clip, "attachSound", {Value("tone")});
                call(global, "start");
                call(clip, "start");
            }
            if (n == 1)
                c.stop(global, clip);
        }), 0);
        EXPECT_EQ(left[10], 200);
        EXPECT_EQ(left[4410 + 10], c.left);
    }
}

TEST_F(ScriptSound, WithoutSoundSystemSettingsStillReadBack)
{
    vm = &host.start(8);
    Value s = newSound();
    EXPECT_EQ(vm->toNumber(call(s, "getVolume")), 100);
    EXPECT_EQ(vm->toNumber(call(s, "getPan")), 0);
    call(s, "setVolume", {Value(30)});
    call(s, "setPan", {Value(-250)});
    call(s, "setVolume", {Value("loud")});  // no number: no change
    EXPECT_EQ(vm->toNumber(call(s, "getVolume")), 30);
    EXPECT_EQ(vm->toNumber(call(s, "getPan")), -100);
    call(s, "attachSound", {Value("tone")});
    call(s, "start");
    EXPECT_TRUE(vm->getMember(s, "duration").isUndefined());
    EXPECT_TRUE(vm->getMember(s, "position").isUndefined());
}

TEST_F(ScriptSound, TargetIsFoundByItsPathEachTime)
{
    vm = &host.start(8);
    host.control = nullptr;
    Value byPath = newSound(Value("_level0.mc"));
    EXPECT_TRUE(call(byPath, "getVolume").isUndefined());  // no such clip yet
    auto& mc = host.addChild(host.root(), "mc");
    EXPECT_EQ(vm->toNumber(call(byPath, "getVolume")), 100);
    Value byReference = newSound(Value(static_cast<Object*>(mc.object)));
    call(byReference, "setVolume", {Value(40)});
    EXPECT_EQ(vm->toNumber(call(byPath, "getVolume")), 40);  // one clip, one volume
    EXPECT_EQ(vm->toNumber(call(newSound(), "getVolume")), 100);  // the movie's own is apart
    // Gone: the clip's Sound objects answer nothing and change nothing.
    mc.object->removed = true;
    host.root().children.clear();
    for (const Value& s : {byPath, byReference}) {
        call(s, "setVolume", {Value(10)});
        EXPECT_TRUE(call(s, "getVolume").isUndefined());
        EXPECT_TRUE(call(s, "getTransform").isUndefined());
    }
}

// A clip target is its full path, so a renamed clip is out of reach until it
// has its name back; a text target starts from the clip whose script runs.
TEST_F(ScriptSound, ClipTargetGoesByNameAndTextTargetByTheRunningClip)
{
    vm = &host.start(8);
    host.control = nullptr;
    auto& mc = host.addChild(host.root(), "mc");
    auto& nested = host.addChild(mc, "nested");
    Value byClip = newSound(Value(static_cast<Object*>(nested.object)));
    Value byText = newSound(Value("nested"));
    call(byClip, "setVolume", {Value(30)});

    EXPECT_TRUE(call(byText, "getVolume").isUndefined());  // no "nested" on _level0
    vm->setMember(Value(static_cast<Object*>(mc.object)), "s", byText);
    vm->runActions(avm1test::assemble(R"(
Push 0, "s"
GetVariable
Push "getVolume"
CallMethod
Trace
)"), mc.object);
    EXPECT_EQ(host.output(), "30\n");

    nested.name = "renamed";
    call(byClip, "setVolume", {Value(5)});
    EXPECT_TRUE(call(byClip, "getVolume").isUndefined());
    nested.name = "nested";
    EXPECT_EQ(vm->toNumber(call(byClip, "getVolume")), 30);
}

// A script class that extends Sound calls the constructor on its own
// instance (super()); the instance then answers as a Sound, and a plain
// object does not.
TEST_F(ScriptSound, SubclassInstanceBecomesASoundThroughSuper)
{
    vm = &host.start(8);
    host.control = nullptr;
    Value ctor = vm->getMember(Value(vm->global()), "Sound");
    auto* instance = vm->newObject();
    instance->setProto(vm->getMember(ctor, "prototype").asObject());
    Value self(static_cast<Object*>(instance));
    EXPECT_TRUE(call(self, "getVolume").isUndefined());
    vm->call(ctor, self, {});
    EXPECT_EQ(vm->toNumber(call(self, "getVolume")), 100);
    call(self, "setVolume", {Value(10)});
    EXPECT_EQ(vm->toNumber(call(self, "getVolume")), 10);
    EXPECT_EQ(vm->toNumber(call(newSound(), "getVolume")), 10);  // made on nothing: the whole movie's
    EXPECT_TRUE(vm->enumerate(instance).empty());  // the state stays out of sight
    vm->setMember(self, "$sound:state", Value(5));  // and out of reach
    const Value elsewhere[] = {Value("_level0.none")};
    vm->call(ctor, self, elsewhere);  // made once only
    EXPECT_EQ(vm->toNumber(call(self, "getVolume")), 10);

    Value getVolume = vm->getMember(ctor, "prototype");
    getVolume = vm->getMember(getVolume, "getVolume");
    EXPECT_TRUE(vm->call(getVolume, Value(vm->newObject()), {}).isUndefined());
}

TEST_F(ScriptSound, LaterMethodsAreHiddenFromVersion5Movies)
{
    for (int version : {5, 6}) {
        vm = &host.start(version);
        Value s = newSound();
        EXPECT_EQ(vm->getMember(s, "getDuration").isObject(), version >= 6) << version;
        EXPECT_TRUE(vm->getMember(s, "setVolume").isObject());
        // The read-only properties take a value a script assigns.
        vm->setMember(s, "position", Value("x"));
        EXPECT_EQ(vm->toString(vm->getMember(s, "position")), "x");
    }
}

namespace {

// An ID3v2.3 tag: each frame is (id, encoding byte + text bytes).
std::vector<std::uint8_t> id3Tag(const std::vector<std::pair<std::string, std::string>>& frames)
{
    std::vector<std::uint8_t> body;
    for (const auto& [id, content] : frames) {
        body.insert(body.end(), id.begin(), id.end());
        auto size = static_cast<std::uint32_t>(content.size());
        for (int shift : {24, 16, 8, 0})
            body.push_back(static_cast<std::uint8_t>(size >> shift));
        body.push_back(0);
        body.push_back(0);
        body.insert(body.end(), content.begin(), content.end());
    }
    std::vector<std::uint8_t> tag{'I', 'D', '3', 3, 0, 0};
    auto size = static_cast<std::uint32_t>(body.size());
    for (int shift : {21, 14, 7, 0})
        tag.push_back(static_cast<std::uint8_t>((size >> shift) & 0x7F));
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

}  // namespace

TEST_F(ScriptSound, LoadSoundReadsAnMp3FileBesideTheMovie)
{
    load(std::vector<std::int16_t>(441, 0));
    std::vector<std::uint8_t> file = id3Tag({{"TIT2", std::string("\0Song", 5)}, {"TPE1", std::string("\0Band", 5)}});
    auto frames = silentMp3Frames(8);  // 8 x 1152 frames at 44.1 kHz: 209 ms
    file.insert(file.end(), frames.begin(), frames.end());
    host.texts["song.mp3"] = std::string(file.begin(), file.end());
    script(R"(
Push "s", 0, "Sound"
NewObject
SetVariable
Push "missing", 0, "Sound"
NewObject
SetVariable
Push "s"
GetVariable
Push "onID3"
DefineFunction - {
  Push "id3 "
  Push "this"
  GetVariable
  Push "id3"
  GetMember
  Push "songname"
  GetMember
  Add2
  Push " "
  Add2
  Push "this"
  GetVariable
  Push "id3"
  GetMember
  Push "TPE1"
  GetMember
  Add2
  Push " "
  Add2
  Push "this"
  GetVariable
  Push "duration"
  GetMember
  Add2
  Trace
}
SetMember
Push "s"
GetVariable
Push "onLoad"
DefineFunction - {
  Push "loaded "
  Push "arguments"
  GetVariable
  Push 0
  GetMember
  Add2
  Push " "
  Add2
  Push "this"
  GetVariable
  Push "duration"
  GetMember
  Add2
  Trace
}
SetMember
Push "missing"
GetVariable
Push "onLoad"
Push "s"
GetVariable
Push "onLoad"
GetMember
SetMember
Push "s"
GetVariable
Push "onSoundComplete"
DefineFunction - {
  Push "complete"
  Trace
}
SetMember
Push true, "song.mp3", 2, "s"
GetVariable
Push "loadSound"
CallMethod
Pop
Push false, "../song.mp3", 2, "missing"
GetVariable
Push "loadSound"
CallMethod
Pop
)");
    // A file on the machine arrives at once; the tags come while the sound
    // still counts as loading.
    EXPECT_EQ(host.output(), "id3 Song Band 0\nloaded true 209\nloaded false undefined\n");
    // The streaming sound plays out by itself.
    run->run(6);
    EXPECT_EQ(host.output(), "id3 Song Band 0\nloaded true 209\nloaded false undefined\ncomplete\n");
}

TEST(Id3Tags, TextFramesInFileOrderInEveryEncoding)
{
    using Frames = std::vector<std::pair<std::string, std::string>>;
    const std::string utf16le("\x01\xFF\xFE" "A\0\xE9\0", 7);
    const std::string utf16be("\x02\0B\0\xE9", 5);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        Frames expected;
    };
    auto tag = id3Tag({{"TALB", std::string("\0Caf\xE9", 5)},
                       {"WOAR", "http://x"},  // a link, not text
                       {"COMM", std::string("\0engShort\0Long", 14)},
                       {"TIT3", utf16le},
                       {"TPE2", utf16be},
                       {"TCON", "\x03\xC3\xA9t\xC3\xA9"}});
    auto truncated = tag;
    truncated.resize(tag.size() - 3);  // the last frame runs past the data
    auto v22 = tag;
    v22[3] = 2;
    Case cases[] = {
        {"all kinds", tag,
         {{"TALB", "Caf\xC3\xA9"}, {"COMM", "Long"}, {"TIT3", "A\xC3\xA9"}, {"TPE2", "B\xC3\xA9"}, {"TCON", "\xC3\xA9t\xC3\xA9"}}},
        {"truncated", truncated, {{"TALB", "Caf\xC3\xA9"}, {"COMM", "Long"}, {"TIT3", "A\xC3\xA9"}, {"TPE2", "B\xC3\xA9"}}},
        {"older version", v22, {}},
        {"no tag", silentMp3Frames(1), {}},
        {"header only", {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readId3Frames(c.file), c.expected) << c.name;
    EXPECT_STREQ(id3Alias("TIT2"), "songname");
    EXPECT_EQ(id3Alias("TIT3"), nullptr);
}
