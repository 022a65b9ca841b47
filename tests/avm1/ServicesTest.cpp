// The service objects a saver meets without a user or a network:
// ContextMenu, LocalConnection between movies of one player, devices that
// stay muted, and text loads beside the movie.
#include <gtest/gtest.h>

#include "Avm1TestSupport.h"

using namespace avm1test;
using namespace player::avm1;

namespace {

class Services : public ::testing::Test {
protected:
    // Each test gets a new fixture, so each starts with a fresh FakeHost and the Vm it returns;
    // later lines assume vm is set here.
    void SetUp() override { vm = &host.start(8); }

    Value global(const char* name) { return vm->getMember(Value(vm->global()), name); }
    Value get(const Value& o, const std::string& name) { return vm->getMember(o, name); }
    Value method(const Value& self, const char* name, std::vector<Value> args = {})
    {
        return vm->callMethod(self, name, args);
    }
    Value make(const char* cls, std::vector<Value> args = {}) { return vm->construct(global(cls), args); }
    std::string str(const Value& v) { return vm->toString(v); }
    // Asks through the script-visible hasOwnProperty method, so the answer is what a movie would
    // see, not a native lookup.
    bool own(const Value& o, const char* name) { return vm->toBoolean(method(o, "hasOwnProperty", {Value(name)})); }
    // Builds "name:value," for each enumerated member in enumeration order, so expected strings in
    // the tests fix both the order and the values.
    std::string forIn(const Value& o)
    {
        std::string out;
        for (const std::string& n : vm->enumerate(o.asObject())) out += n + ":" + str(get(o, n)) + ",";
        return out;
    }
    // Runs a script on _level0 (for functions a test needs).
    void run(const std::string& src) { vm->runActions(assemble(src), host.root().object); }

    FakeHost host;
    Vm* vm = nullptr;
};

TEST_F(Services, ContextMenuShapeHidingAndCopying)
{
    Value menu = make("ContextMenu");
    // customItems is an empty array, so its value prints as nothing, while builtInItems prints as
    // a plain object.
    EXPECT_EQ(forIn(menu), "customItems:,builtInItems:[object Object],onSelect:undefined,");
    EXPECT_EQ(forIn(get(menu, "builtInItems")),
              "save:true,zoom:true,quality:true,play:true,loop:true,rewind:true,forward_back:true,print:true,");
    // The third argument 1 turns on separatorBefore; the undefined second argument leaves onSelect
    // undefined.
    Value item = make("ContextMenuItem", {Value("Go"), Value(), Value(1)});
    EXPECT_EQ(forIn(item), "visible:true,enabled:true,separatorBefore:true,onSelect:undefined,caption:Go,");
    method(get(menu, "customItems"), "push", {item});
    // A number that is not a menu item is pushed too, to show what copy does with it.
    method(get(menu, "customItems"), "push", {Value(3)});

    // Hiding works on any object and replaces the switches with a fresh set.
    Value plain(vm->newObject());
    // Borrows hideBuiltInItems from the prototype onto an object that never had builtInItems;
    // calling it still creates the switches, all off.
    vm->setMember(plain, "hide", get(get(global("ContextMenu"), "prototype"), "hideBuiltInItems"));
    method(plain, "hide");
    EXPECT_EQ(str(get(get(plain, "builtInItems"), "print")), "false");

    // The copy shares the same builtInItems object but builds new item objects, and the non-item
    // entry comes back undefined.
    Value copy = method(menu, "copy");
    EXPECT_EQ(get(copy, "builtInItems").asObject(), get(menu, "builtInItems").asObject());
    Value copiedItems = get(copy, "customItems");
    EXPECT_EQ(vm->toNumber(get(copiedItems, "length")), 2);
    Value copiedItem = get(copiedItems, "0");
    EXPECT_NE(copiedItem.asObject(), item.asObject());
    EXPECT_EQ(str(get(copiedItem, "caption")), "Go");
    EXPECT_TRUE(get(copiedItems, "1").isUndefined());  // a number cannot copy itself
}

TEST_F(Services, LocalConnectionNamesAndMethods)
{
    Value a = make("LocalConnection");
    Value b = make("LocalConnection");
    EXPECT_EQ(str(method(a, "domain")), "localhost");
    // Each pair is connect's arguments and the expected result: no argument, a number, an empty
    // string and a name containing a colon all fail; only "chan" succeeds.
    const std::pair<std::vector<Value>, bool> connects[] = {
        {{}, false}, {{Value(3)}, false}, {{Value("")}, false}, {{Value("x:y")}, false}, {{Value("chan")}, true},
    };
    for (const auto& [args, ok] : connects)
        EXPECT_EQ(vm->toBoolean(method(a, "connect", args)), ok) << (args.empty() ? "" : str(args[0]));
    EXPECT_FALSE(vm->toBoolean(method(a, "connect", {Value("other")})));  // already connected
    // Names are compared without regard to case, so "CHAN" clashes with the open "chan".
    EXPECT_FALSE(vm->toBoolean(method(b, "connect", {Value("CHAN")})));   // name taken, in any case
    // Closing frees the name, so the other connection can take it next.
    method(a, "close");
    EXPECT_TRUE(vm->toBoolean(method(b, "connect", {Value("chan")})));

    // send needs a string channel and a non-empty string method name, and the test expects
    // "Connect" and "onStatus" to be refused as method names.
    const std::pair<std::vector<Value>, bool> sends[] = {
        {{}, false},
        {{Value("chan")}, false},
        {{Value("chan"), Value(1)}, false},
        {{Value("chan"), Value("")}, false},
        {{Value("chan"), Value("Connect")}, false},
        {{Value("chan"), Value("onStatus")}, false},
        {{Value(""), Value("m")}, false},
        {{Value("chan"), Value("m")}, true},
    };
    for (const auto& [args, ok] : sends) EXPECT_EQ(vm->toBoolean(method(a, "send", args)), ok);
}

TEST_F(Services, LocalConnectionDeliversCopiesAFrameLater)
{
    // rx gets a "got" method that traces o.v and the type of its second argument; tx gets an
    // onStatus handler that traces info.level.
    run(R"(
Push "rx", 0, "LocalConnection"
NewObject
SetVariable
Push "rx"
GetVariable
Push "got"
DefineFunction - o c {
  Push "got "
  Push "o"
  GetVariable
  Push "v"
  GetMember
  Add2
  Push " "
  Add2
  Push "c"
  GetVariable
  TypeOf
  Add2
  Trace
}
SetMember
Push "tx", 0, "LocalConnection"
NewObject
SetVariable
Push "tx"
GetVariable
Push "onStatus"
DefineFunction - info {
  Push "status "
  Push "info"
  GetVariable
  Push "level"
  GetMember
  Add2
  Trace
}
SetMember
)");
    Value rx = get(Value(host.root().object), "rx");
    Value tx = get(Value(host.root().object), "tx");
    ASSERT_TRUE(vm->toBoolean(method(rx, "connect", {Value("pipe")})));
    Value payload(vm->newObject());
    vm->setMember(payload, "v", Value(1));
    // The root clip is passed as a fourth argument; the expected trace shows it arrives at the
    // receiver as undefined.
    Value clip(static_cast<Object*>(host.root().object));
    EXPECT_TRUE(vm->toBoolean(method(tx, "send", {Value("pipe"), Value("got"), payload, clip})));
    // Sending to a name nobody holds still returns true; the failure only shows later as an error
    // status.
    EXPECT_TRUE(vm->toBoolean(method(tx, "send", {Value("nobody"), Value("got")})));
    vm->setMember(payload, "v", Value(2));  // too late: the message holds a copy
    // Nothing is delivered during send, only when timers run.
    EXPECT_EQ(host.output(), "");
    vm->runTimers();
    // Order after one timer pass: the delivered call traces v as 1, then status for the first
    // send, then error for the unheard one.
    EXPECT_EQ(host.output(), "got 1 undefined\nstatus status\nstatus error\n");
}

TEST_F(Services, DevicesStayMutedAndClampTheirLevels)
{
    // A directly constructed Microphone lacks gain; the device from get carries it, since gain
    // lives on the prototype.
    Value before = make("Microphone");
    EXPECT_TRUE(get(before, "gain").isUndefined());
    Value mic = method(global("Microphone"), "get");
    // get hands back the same object on every call.
    EXPECT_EQ(method(global("Microphone"), "get").asObject(), mic.asObject());
    EXPECT_TRUE(own(get(global("Microphone"), "prototype"), "gain"));
    EXPECT_TRUE(vm->toBoolean(get(mic, "muted")));
    // Levels are clamped: gain 150 becomes 100 and silence level -5 becomes 0, while the timeout
    // 500 is kept as given.
    method(mic, "setGain", {Value(150)});
    method(mic, "setSilenceLevel", {Value(-5), Value(500)});
    method(mic, "setUseEchoSuppression", {Value("yes")});
    EXPECT_EQ(vm->toNumber(get(mic, "gain")), 100);
    EXPECT_EQ(vm->toNumber(get(mic, "silenceLevel")), 0);
    EXPECT_EQ(vm->toNumber(get(mic, "silenceTimeout")), 500);
    // The string "yes" is stored as a true flag, reading back as 1 when converted to a number.
    EXPECT_EQ(vm->toNumber(get(mic, "useEchoSuppression")), 1);

    Value cam = method(global("Camera"), "get");
    EXPECT_TRUE(vm->toBoolean(get(cam, "muted")));
    method(cam, "setMode", {Value(320), Value(240), Value(30)});
    // setMode changes nothing here, so width keeps its -1.
    EXPECT_EQ(vm->toNumber(get(cam, "width")), -1);  // no picture from a muted camera
    method(cam, "setMotionLevel", {Value(200)});
    // Bandwidth 18000 is kept, quality 420 is clamped to 100, and motion level 200 to 100;
    // motionTimeout keeps 2000, as no call sets it.
    method(cam, "setQuality", {Value(18000), Value(420)});
    EXPECT_EQ(vm->toNumber(get(cam, "motionLevel")), 100);
    EXPECT_EQ(vm->toNumber(get(cam, "motionTimeout")), 2000);
    EXPECT_EQ(vm->toNumber(get(cam, "bandwidth")), 18000);
    EXPECT_EQ(vm->toNumber(get(cam, "quality")), 100);
}

TEST_F(Services, TextLoadsCountOnArrivalAndDropTheByteOrderMark)
{
    // Three mark bytes plus "a=1" make 6 bytes: the total counts them, but they are dropped before
    // parsing, so the variable name is read as "a".
    host.texts["bom.txt"] = "\xEF\xBB\xBF" "a=1";
    host.texts["empty.txt"] = "";
    Value lv = make("LoadVars");
    EXPECT_TRUE(vm->toBoolean(method(lv, "load", {Value("bom.txt")})));
    // Before timers run, nothing has arrived: zero bytes loaded and no total yet.
    EXPECT_EQ(vm->toNumber(method(lv, "getBytesLoaded")), 0);
    EXPECT_TRUE(method(lv, "getBytesTotal").isUndefined());
    Value empty = make("LoadVars");
    method(empty, "load", {Value("empty.txt")});
    Value doc = make("XML");
    method(doc, "load", {Value("empty.txt")});
    vm->runTimers();
    EXPECT_EQ(vm->toNumber(method(lv, "getBytesTotal")), 6);
    EXPECT_EQ(str(get(lv, "a")), "1");
    EXPECT_TRUE(vm->toBoolean(get(lv, "loaded")));
    // An empty text loads no variables and leaves loaded false.
    EXPECT_FALSE(vm->toBoolean(get(empty, "loaded")));
    // A document's loaded flag is kept off the document itself.
    EXPECT_FALSE(vm->toBoolean(get(doc, "loaded")));
    EXPECT_FALSE(own(doc, "loaded"));
    // decode with no argument returns a false value.
    EXPECT_FALSE(vm->toBoolean(method(make("LoadVars"), "decode")));
}

TEST_F(Services, StyleSheetLoadsReplaceNamedStylesOnlyWhenTheWholeSheetReads)
{
    host.texts["one.css"] = "a { color: blue }\nb { color: red }";
    host.texts["two.css"] = "a { font-style: italic }";
    // The second line has no block, which makes the whole sheet fail to read.
    host.texts["bad.css"] = "a { color: green }\nno block here";
    Value sheet = vm->construct(get(global("TextField"), "StyleSheet"), {});
    // The callback is a lambda with no captures, so the collected text lives in a static; clearing
    // it keeps earlier runs out.
    static std::string heard;
    heard.clear();
    NativeFn hear = [](Vm& v, const Value&, std::span<const Value> args) {
        heard += v.toString(args.empty() ? Value() : args[0]) + ";";
        return Value();
    };
    vm->setMember(sheet, "onLoad", Value(static_cast<Object*>(vm->newNative(hear))));
    auto style = [&](const char* name) {
        Value s = method(sheet, "getStyle", {Value(name)});
        return s.isNull() ? std::string("null") : forIn(s);
    };
    // load returns true for every URL, even a missing one; success or failure only reaches onLoad
    // once timers run.
    for (const char* url : {"one.css", "two.css", "bad.css", "missing.css"}) {
        EXPECT_TRUE(vm->toBoolean(method(sheet, "load", {Value(url)}))) << url;
        vm->runTimers();
    }
    EXPECT_EQ(heard, "true;true;false;false;");
    // two.css replaced style "a" whole rather than merging with one.css, and the failed bad.css
    // left it untouched.
    EXPECT_EQ(style("a"), "fontStyle:italic ,");
    EXPECT_EQ(style("b"), "color:red ,");
    EXPECT_EQ(style("c"), "null");
    // load with no URL returns false at once.
    EXPECT_FALSE(vm->toBoolean(method(sheet, "load")));

    // Styles set by script are copies; null takes one away.
    Value own = vm->construct(global("Object"), {});
    vm->setMember(own, "color", Value("#ff0000"));
    // setStyle stores a copy, so changing the object afterwards does not alter style "c".
    method(sheet, "setStyle", {Value("c"), own});
    vm->setMember(own, "color", Value("#00ff00"));
    EXPECT_EQ(style("c"), "color:#ff0000,");
    // A null style removes "a", leaving b and c as the listed names.
    method(sheet, "setStyle", {Value("a"), Value::null()});
    EXPECT_EQ(str(method(sheet, "getStyleNames")), "b,c");
    // An unclosed block makes parseCSS return false.
    EXPECT_FALSE(vm->toBoolean(method(sheet, "parseCSS", {Value("x {")})));
    EXPECT_TRUE(vm->toBoolean(method(sheet, "parseCSS", {Value("x { y: z }")})));
    method(sheet, "clear");
    EXPECT_EQ(str(method(sheet, "getStyleNames")), "");
}

}  // namespace
