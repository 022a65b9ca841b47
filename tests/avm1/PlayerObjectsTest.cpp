// The built-ins that stand for the player around the scripts (Key, Mouse,
// Stage, Color, Selection, SharedObject, System) and the data objects (XML,
// LoadVars, TextFormat, MovieClipLoader), driven through the VM as a movie
// would and checked against FakeHost's state.
#include <gtest/gtest.h>

#include "Avm1TestSupport.h"
#include "player/avm1/builtins/XmlText.h"

using namespace avm1test;
using namespace player::avm1;

namespace {

class PlayerObjects : public ::testing::Test {
protected:
    void SetUp() override { vm = &host.start(8); }

    Value global(const char* name) { return vm->getMember(Value(vm->global()), name); }
    Value get(const Value& o, const std::string& name) { return vm->getMember(o, name); }
    Value method(const Value& self, const char* name, std::vector<Value> args = {})
    {
        return vm->callMethod(self, name, args);
    }
    Value make(const char* cls, std::vector<Value> args = {}) { return vm->construct(global(cls), args); }
    std::string str(const Value& v) { return vm->toString(v); }
    Value root() { return Value(static_cast<Object*>(host.root().object)); }
    // A listener object whose every handler traces its name and arguments.
    Value recorder(std::initializer_list<const char*> events)
    {
        std::string src;
        for (const char* e : events) {
            src += "Push \"rec\"\nGetVariable\nPush \"" + std::string(e) + "\"\n";
            src += "DefineFunction - a b {\nPush \"" + std::string(e) +
                   " \"\nPush \"a\"\nGetVariable\nAdd2\nPush \" \"\nAdd2\nPush \"b\"\nGetVariable\nAdd2\nTrace\n}\n"
                   "SetMember\n";
        }
        vm->setMember(root(), "rec", Value(vm->newObject()));
        vm->runActions(assemble(src), host.root().object);
        return get(root(), "rec");
    }

    FakeHost host;
    Vm* vm = nullptr;
};

TEST_F(PlayerObjects, KeyReadsTheHostAndTellsListeners)
{
    Value key = global("Key");
    const std::pair<const char*, int> constants[] = {{"BACKSPACE", 8}, {"TAB", 9},   {"ENTER", 13},     {"SHIFT", 16},
                                                     {"CONTROL", 17},  {"CAPSLOCK", 20}, {"ESCAPE", 27}, {"SPACE", 32},
                                                     {"PGUP", 33},     {"PGDN", 34}, {"END", 35},       {"HOME", 36},
                                                     {"LEFT", 37},     {"UP", 38},   {"RIGHT", 39},     {"DOWN", 40},
                                                     {"INSERT", 45},   {"DELETEKEY", 46}};
    for (const auto& [name, code] : constants) EXPECT_EQ(vm->toNumber(get(key, name)), code) << name;
    // Constants cannot be overwritten by a script.
    vm->setMember(key, "LEFT", Value(1));
    EXPECT_EQ(vm->toNumber(get(key, "LEFT")), 37);

    host.keysDown = {37};
    host.keysToggled = {20};
    host.keyCode = 65;
    host.keyAscii = 97;
    EXPECT_TRUE(vm->toBoolean(method(key, "isDown", {Value(37)})));
    EXPECT_FALSE(vm->toBoolean(method(key, "isDown", {Value(39)})));
    EXPECT_TRUE(method(key, "isDown").isUndefined());
    EXPECT_TRUE(vm->toBoolean(method(key, "isToggled", {Value(20)})));
    EXPECT_EQ(vm->toNumber(method(key, "getCode")), 65);
    EXPECT_EQ(vm->toNumber(method(key, "getAscii")), 97);

    Value listener = recorder({"onKeyDown"});
    EXPECT_TRUE(vm->toBoolean(method(key, "addListener", {listener})));
    vm->broadcast("Key", "onKeyDown", std::vector<Value>{Value(1), Value(2)});
    EXPECT_TRUE(vm->toBoolean(method(key, "removeListener", {listener})));
    vm->broadcast("Key", "onKeyDown");
    EXPECT_EQ(host.output(), "onKeyDown 1 2\n");
}

TEST_F(PlayerObjects, MouseVisibilityAnswersThePreviousState)
{
    Value mouse = global("Mouse");
    EXPECT_EQ(vm->toNumber(method(mouse, "hide")), 1);
    EXPECT_FALSE(host.mouseVisible);
    EXPECT_EQ(vm->toNumber(method(mouse, "hide")), 0);
    EXPECT_EQ(vm->toNumber(method(mouse, "show")), 0);
    EXPECT_TRUE(host.mouseVisible);
    EXPECT_EQ(vm->toNumber(method(mouse, "show")), 1);
}

TEST_F(PlayerObjects, StageLayoutIsNormalisedAndResizesWhenTheSizeChanges)
{
    Value stage = global("Stage");
    struct Case {
        Value align;
        const char* expected;
    } aligns[] = {{Value("TL"), "LT"}, {Value("br"), "RB"}, {Value(" @!l!!"), "L"},
                  {Value("TllLBbbtRrrlBr"), "LTRB"}, {Value("xyz"), ""}, {Value(true), "TR"}};
    for (const Case& c : aligns) {
        vm->setMember(stage, "align", c.align);
        EXPECT_EQ(str(get(stage, "align")), c.expected) << str(c.align);
    }
    struct ModeCase {
        const char* set;
        const char* expected;
    } modes[] = {{"EXACTFIT", "exactFit"}, {"noborder", "noBorder"}, {"nonsense", "showAll"}};
    for (const ModeCase& c : modes) {
        vm->setMember(stage, "scaleMode", Value(c.set));
        EXPECT_EQ(str(get(stage, "scaleMode")), c.expected);
        EXPECT_EQ(host.scaleMode, c.expected);
    }
    EXPECT_EQ(host.align, "TR");

    host.windowWidth = 900;
    host.windowHeight = 700;
    method(stage, "addListener", {recorder({"onResize"})});
    EXPECT_EQ(vm->toNumber(get(stage, "width")), 550);
    vm->setMember(stage, "scaleMode", Value("noScale"));
    EXPECT_EQ(vm->toNumber(get(stage, "width")), 900);
    EXPECT_EQ(vm->toNumber(get(stage, "height")), 700);
    // Read-only: the size comes from the player.
    vm->setMember(stage, "width", Value(1));
    EXPECT_EQ(vm->toNumber(get(stage, "width")), 900);
    // A mode change that keeps the size says nothing.
    vm->setMember(stage, "align", Value("B"));
    EXPECT_EQ(host.output(), "onResize undefined undefined\n");
}

TEST_F(PlayerObjects, ColorTransformArithmetic)
{
    FakeHost::Clip& clip = host.addChild(host.root(), "mc");
    Value color = make("Color", {Value(static_cast<Object*>(clip.object))});
    auto transform = [&] {
        Value t = method(color, "getTransform");
        std::string out;
        for (const char* n : {"ra", "ga", "ba", "aa", "rb", "gb", "bb", "ab"}) out += str(get(t, n)) + " ";
        return out;
    };
    EXPECT_EQ(transform(), "100 100 100 100 0 0 0 0 ");
    EXPECT_EQ(vm->toNumber(method(color, "getRGB")), 0);

    // Only the given members change; multipliers keep 1/256 steps and
    // values wrap at 16 bits as the player stores them.
    Object* t = vm->newObject();
    t->put("ra", Value(50));
    t->put("ga", Value(-100));
    t->put("aa", Value(0.9));
    t->put("rb", Value(100));
    t->put("gb", Value(32768 + 5));
    method(color, "setTransform", {Value(t)});
    EXPECT_EQ(transform(), "50 -100 100 0.78125 100 -32763 0 0 ");
    EXPECT_DOUBLE_EQ(clip.color.multiply[0], 0.5);
    EXPECT_DOUBLE_EQ(clip.color.add[0], 100);

    method(color, "setRGB", {Value(0x336699)});
    EXPECT_EQ(transform(), "0 0 0 0.78125 51 102 153 0 ");
    EXPECT_EQ(vm->toNumber(method(color, "getRGB")), 0x336699);

    // Negative offsets spread their sign over the higher channels.
    clip.color.add[0] = -50;
    clip.color.add[1] = -25;
    clip.color.add[2] = 25;
    EXPECT_EQ(vm->toNumber(method(color, "getRGB")), -6375);

    // A path is looked up on each use; a missing target answers undefined.
    Value byPath = make("Color", {Value("mc")});
    EXPECT_EQ(vm->toNumber(method(byPath, "getRGB")), -6375);
    Value nowhere = make("Color", {Value("nothing")});
    EXPECT_TRUE(method(nowhere, "getRGB").isUndefined());
    EXPECT_TRUE(method(nowhere, "getTransform").isUndefined());
}

TEST_F(PlayerObjects, SelectionFocusAndListeners)
{
    FakeHost::Clip& clip = host.addChild(host.root(), "a");
    Value selection = global("Selection");
    EXPECT_TRUE(method(selection, "getFocus").isNull());
    method(selection, "addListener", {recorder({"onSetFocus"})});
    EXPECT_FALSE(vm->toBoolean(method(selection, "setFocus", {Value(false)})));
    EXPECT_TRUE(vm->toBoolean(method(selection, "setFocus", {Value(static_cast<Object*>(clip.object))})));
    EXPECT_EQ(str(method(selection, "getFocus")), "_level0.a");
    EXPECT_TRUE(vm->toBoolean(method(selection, "setFocus", {Value::null()})));
    EXPECT_EQ(vm->toNumber(method(selection, "getCaretIndex")), -1);
    method(selection, "setFocus", {Value("a")});
    EXPECT_TRUE(vm->toBoolean(method(selection, "setFocus", {Value()})));  // undefined clears too
    EXPECT_TRUE(method(selection, "getFocus").isNull());
    EXPECT_EQ(host.output(), "onSetFocus null _level0.a\nonSetFocus _level0.a null\n"
                             "onSetFocus null _level0.a\nonSetFocus _level0.a null\n");
}

TEST_F(PlayerObjects, TextSnapshotReadsTheStaticTextOfAClip)
{
    FakeHost::Clip& clip = host.addChild(host.root(), "mc");
    // Two text objects; the second has a second line starting at its "J".
    host.staticText["mc"] = {{"ABCDEF", {}}, {"GHIJK", {3}}};
    Value ts = method(Value(static_cast<Object*>(clip.object)), "getTextSnapshot");
    ASSERT_TRUE(vm->instanceOf(ts.asObject(), global("TextSnapshot").asObject()));
    EXPECT_EQ(vm->toNumber(method(ts, "getCount")), 11);
    // Text later given to the clip is not in a snapshot already made.
    host.staticText["mc"].push_back({"Z", {}});
    EXPECT_EQ(vm->toNumber(method(ts, "getCount")), 11);

    struct Case {
        std::vector<Value> args;
        const char* text;
    };
    const Case cases[] = {
        {{Value(1), Value(3)}, "BC"},
        {{Value(100), Value(200)}, "K"},     // the start stays inside the text
        {{Value(3), Value(1)}, "D"},         // the end comes after the start
        {{Value(-5), Value(-2)}, "A"},
        {{Value("3"), Value("5")}, "DE"},
        {{Value(0), Value(100), Value(true)}, "ABCDEF\nGHI\nJK"},
        {{Value(6), Value(9), Value(true)}, "GHI"},  // no break before the first
        {{Value(0), Value(100), Value(false)}, "ABCDEFGHIJK"},
    };
    for (const Case& c : cases) EXPECT_EQ(str(method(ts, "getText", c.args)), c.text);
    // Two or three arguments, no more and no less.
    EXPECT_TRUE(method(ts, "getText", {Value(0)}).isUndefined());
    EXPECT_TRUE(method(ts, "getText", {Value(0), Value(1), Value(true), Value(1)}).isUndefined());
    EXPECT_TRUE(method(ts, "getCount", {Value(0)}).isUndefined());

    EXPECT_EQ(vm->toNumber(method(ts, "findText", {Value(0), Value("hij"), Value(false)})), 7);
    EXPECT_EQ(vm->toNumber(method(ts, "findText", {Value(0), Value("hij"), Value(true)})), -1);
    EXPECT_EQ(vm->toNumber(method(ts, "findText", {Value(8), Value("HIJ"), Value(true)})), -1);
    EXPECT_TRUE(method(ts, "findText", {Value(0), Value("A")}).isUndefined());

    EXPECT_FALSE(vm->toBoolean(method(ts, "getSelected", {Value(0), Value(11)})));
    method(ts, "setSelected", {Value(5), Value(7), Value(true)});
    EXPECT_TRUE(vm->toBoolean(method(ts, "getSelected", {Value(0), Value(6)})));
    EXPECT_FALSE(vm->toBoolean(method(ts, "getSelected", {Value(7), Value(11)})));
    EXPECT_EQ(str(method(ts, "getSelectedText", {Value(true)})), "F\nG");

    // Made for anything but one movie clip, it answers nothing.
    for (Value bad : {Value("mc"), Value(static_cast<Object*>(vm->newObject()))}) {
        Value none = make("TextSnapshot", {bad});
        EXPECT_TRUE(method(none, "getCount").isUndefined());
        EXPECT_TRUE(method(none, "getText", {Value(0), Value(1)}).isUndefined());
    }
}

TEST_F(PlayerObjects, SharedObjectKeepsDataForTheRun)
{
    Value so = global("SharedObject");
    Value a = method(so, "getLocal", {Value("prefs")});
    ASSERT_TRUE(a.isObject());
    vm->setMember(get(a, "data"), "score", Value(42));
    EXPECT_TRUE(vm->toBoolean(method(a, "flush")));
    Value again = method(so, "getLocal", {Value("prefs")});
    EXPECT_EQ(again.asObject(), a.asObject());
    EXPECT_EQ(vm->toNumber(get(get(again, "data"), "score")), 42);
    EXPECT_NE(method(so, "getLocal", {Value("prefs"), Value("/other")}).asObject(), a.asObject());
    EXPECT_TRUE(method(so, "getLocal", {Value("bad/../name?")}).isNull());
    method(a, "clear");
    EXPECT_TRUE(get(get(a, "data"), "score").isUndefined());
}

TEST_F(PlayerObjects, SystemDescribesALinuxPlayerOfVersion8)
{
    Value caps = get(global("System"), "capabilities");
    EXPECT_EQ(str(get(caps, "os")), "Linux");
    EXPECT_EQ(str(get(caps, "version")).substr(0, 6), "LNX 8,");
    EXPECT_TRUE(vm->toBoolean(get(caps, "hasAudio")));
    EXPECT_EQ(vm->typeOf(get(get(global("System"), "security"), "allowDomain")), "function");
}

TEST(XmlText, ParserEventsAndStatusCodes)
{
    struct Case {
        const char* text;
        const char* events;  // one letter per event: D decl, T doctype, x text, O open, S self-closing, C close
        int status;
    } cases[] = {
        {"<?xml version=\"1.0\"?><!DOCTYPE a><a x='1'>t<b/></a>", "DTOxSC", 0},
        {"<a><!-- note --><![CDATA[<raw>]]></a>", "OxC", 0},
        {"<a><![CDATA[open", "O", -2},
        {"<?xml", "", -3},
        {"<!DOCTYPE a", "", -4},
        {"<a><!-- open", "O", -5},
        {"<a b=1>", "", -6},
        {"<a b=\"1>", "", -8},
        {"<", "", -6},
    };
    for (const Case& c : cases) {
        player::avm1::xml::Parser parser(c.text);
        player::avm1::xml::Event e;
        std::string events;
        while (parser.next(e)) {
            using K = player::avm1::xml::Event;
            const char letters[] = {'D', 'T', 'x', 'O', 'C'};
            events += e.kind == K::Open && e.selfClosing ? 'S' : letters[e.kind];
        }
        EXPECT_EQ(events, c.events) << c.text;
        EXPECT_EQ(parser.status(), c.status) << c.text;
    }
    EXPECT_EQ(player::avm1::xml::unescape("&lt;&amp;&thing;&#65;&#x42;&quot;&apos;&"), "<&&thing;AB\"'&");
    EXPECT_EQ(player::avm1::xml::escape("<a href=\"x\">it's & </a>"),
              "&lt;a href=&quot;x&quot;&gt;it&apos;s &amp; &lt;/a&gt;");
}

TEST_F(PlayerObjects, XmlParsesAndSerialisesRoundTrip)
{
    struct Case {
        const char* source;
        const char* serialised;
        int status;
    } cases[] = {
        {"<a x=\"1\" y='2'><b>t &amp; u</b><c/></a>", "<a x=\"1\" y=\"2\"><b>t &amp; u</b><c /></a>", 0},
        {"<?xml version=\"1.0\"?><r/>", "<?xml version=\"1.0\"?><r />", 0},
        {"<a>I'm \"here\"</a>", "<a>I&apos;m &quot;here&quot;</a>", 0},
        {"<a><![CDATA[<x>]]><!-- gone --></a>", "<a>&lt;x&gt;</a>", 0},
        {"<a><b></a>", "<a><b /></a>", -9},
        {"<a>", "<a />", -9},
        {"</a>", "", -10},
        {"<a b=\"open", "", -8},
    };
    for (const Case& c : cases) {
        Value doc = make("XML", {Value(c.source)});
        EXPECT_EQ(str(doc), c.serialised) << c.source;
        EXPECT_EQ(vm->toNumber(get(doc, "status")), c.status) << c.source;
    }
}

TEST_F(PlayerObjects, XmlTreeNavigationAndEditing)
{
    Value doc = make("XML", {Value("<r><a id=\"first\"/>text<b/></r>")});
    Value r = get(doc, "firstChild");
    EXPECT_EQ(str(get(r, "nodeName")), "r");
    EXPECT_TRUE(get(doc, "nodeName").isNull());
    Value a = get(r, "firstChild");
    Value text = get(a, "nextSibling");
    EXPECT_EQ(vm->toNumber(get(text, "nodeType")), 3);
    EXPECT_EQ(str(get(text, "nodeValue")), "text");
    EXPECT_TRUE(get(a, "previousSibling").isNull());
    EXPECT_EQ(get(get(r, "lastChild"), "previousSibling").asObject(), text.asObject());
    EXPECT_EQ(get(a, "parentNode").asObject(), r.asObject());
    EXPECT_EQ(str(get(get(a, "attributes"), "id")), "first");
    EXPECT_EQ(get(get(doc, "idMap"), "first").asObject(), a.asObject());

    // childNodes is one array that follows the tree.
    Value children = get(r, "childNodes");
    Value c = method(doc, "createElement", {Value("c")});
    method(r, "appendChild", {c});
    EXPECT_EQ(str(children), "<a id=\"first\" />,text,<b />,<c />");
    method(text, "removeNode");
    EXPECT_EQ(str(r), "<r><a id=\"first\" /><b /><c /></r>");
    method(r, "insertBefore", {text, a});
    EXPECT_EQ(str(r), "<r>text<a id=\"first\" /><b /><c /></r>");
    // Adopting an ancestor would make a cycle and is refused.
    method(a, "appendChild", {r});
    EXPECT_EQ(str(get(r, "parentNode")), "<r>text<a id=\"first\" /><b /><c /></r>");
    // Moving a node takes it from its old parent.
    method(a, "appendChild", {c});
    EXPECT_EQ(str(r), "<r>text<a id=\"first\"><c /></a><b /></r>");

    Value shallow = method(a, "cloneNode", {Value(false)});
    Value deep = method(a, "cloneNode", {Value(true)});
    EXPECT_EQ(str(shallow), "<a id=\"first\" />");
    EXPECT_EQ(str(deep), "<a id=\"first\"><c /></a>");
    EXPECT_TRUE(get(deep, "parentNode").isNull());

    vm->setMember(r, "nodeName", Value("renamed"));
    vm->setMember(r, "nodeName", Value());  // undefined leaves the name alone
    EXPECT_EQ(str(get(r, "nodeName")), "renamed");
    Value node = make("XMLNode", {Value(3), Value("a<b")});
    EXPECT_EQ(str(node), "a&lt;b");
}

TEST_F(PlayerObjects, XmlIgnoreWhiteAndNamespaces)
{
    Value doc = make("XML");
    vm->setMember(doc, "ignoreWhite", Value(true));
    method(doc, "parseXML", {Value("<p:a xmlns:p=\"urn:x\">\n  <p:b/>\n</p:a>")});
    Value a = get(doc, "firstChild");
    EXPECT_EQ(vm->toNumber(get(get(a, "childNodes"), "length")), 1);
    Value b = get(a, "firstChild");
    EXPECT_EQ(str(get(b, "localName")), "b");
    EXPECT_EQ(str(get(b, "prefix")), "p");
    EXPECT_EQ(str(get(b, "namespaceURI")), "urn:x");
    EXPECT_EQ(str(method(b, "getPrefixForNamespace", {Value("urn:x")})), "p");
}

TEST_F(PlayerObjects, LoadsReportThroughOnDataAtTheNextTimerRound)
{
    host.texts["vars.txt"] = "a=1&b=two+words&c=%26";
    host.texts["doc.xml"] = "<r><i/></r>";
    auto script = assemble(R"(
Push "lv"
Push 0, "LoadVars"
NewObject
SetVariable
Push "lv"
GetVariable
Push "onLoad"
DefineFunction - ok {
  Push "vars "
  Push "ok"
  GetVariable
  Add2
  Push " "
  Add2
  Push "this"
  GetVariable
  Push "b"
  GetMember
  Add2
  Push " "
  Add2
  Push "this"
  GetVariable
  Push "c"
  GetMember
  Add2
  Trace
}
SetMember
Push "vars.txt", 1, "lv"
GetVariable
Push "load"
CallMethod
Trace
Push "x"
Push 0, "XML"
NewObject
SetVariable
Push "x"
GetVariable
Push "onLoad"
DefineFunction - ok {
  Push "xml "
  Push "ok"
  GetVariable
  Add2
  Push " "
  Add2
  Push "this"
  GetVariable
  Add2
  Trace
}
SetMember
Push "missing.xml", 1, "x"
GetVariable
Push "load"
CallMethod
Pop
Push "doc.xml", 1, "x"
GetVariable
Push "load"
CallMethod
Pop
)");
    vm->runActions(script, host.root().object);
    EXPECT_EQ(host.output(), "true\n");  // nothing arrives while the script runs
    vm->runTimers();
    EXPECT_EQ(host.output(), "true\nvars true two words &\nxml false \nxml true <r><i /></r>\n");
    Value lv = get(root(), "lv");
    EXPECT_TRUE(vm->toBoolean(get(lv, "loaded")));
    EXPECT_EQ(vm->toNumber(method(lv, "getBytesTotal")), 21);
}

TEST_F(PlayerObjects, LoadVarsEncodesAndDecodes)
{
    Value lv = make("LoadVars");
    method(lv, "decode", {Value("name=J%C3%BCrg+S&empty=&flag&x=1=2")});
    EXPECT_EQ(str(get(lv, "name")), "J\xc3\xbcrg S");
    EXPECT_EQ(str(get(lv, "empty")), "");
    EXPECT_TRUE(get(lv, "flag").isUndefined());
    EXPECT_EQ(str(get(lv, "x")), "1=2");
    Value out = make("LoadVars");
    vm->setMember(out, "k", Value("a b&c"));
    vm->setMember(out, "l", Value(1));
    // for..in order, newest first; everything but letters and digits escaped.
    EXPECT_EQ(str(out), "l=1&k=a%20b%26c");
}

TEST_F(PlayerObjects, TextFormatStartsUnsetAndTakesConstructorArguments)
{
    Value empty = make("TextFormat");
    for (const char* n : {"font", "size", "color", "bold", "align", "leading", "tabStops"})
        EXPECT_TRUE(get(empty, n).isNull()) << n;
    Value tf = make("TextFormat", {Value("Arial"), Value(12), Value(0xff0000), Value(true)});
    EXPECT_EQ(str(get(tf, "font")), "Arial");
    EXPECT_EQ(vm->toNumber(get(tf, "size")), 12);
    EXPECT_EQ(vm->toNumber(get(tf, "color")), 0xff0000);
    EXPECT_TRUE(vm->toBoolean(get(tf, "bold")));
    EXPECT_TRUE(get(tf, "italic").isNull());
    // display keeps "inline" and "none"; anything else, null included, is "block".
    const std::pair<Value, const char*> displays[] = {
        {Value("inline"), "inline"}, {Value("Inline"), "block"}, {Value("none"), "none"},
        {Value::null(), "block"},    {Value("none"), "none"},    {Value(), "block"}};
    for (const auto& [set, read] : displays) {
        vm->setMember(tf, "display", set);
        EXPECT_EQ(str(get(tf, "display")), read);
    }
}

TEST_F(PlayerObjects, MovieClipLoaderFailsLoadsGracefully)
{
    host.addChild(host.root(), "mc1");
    Value loader = make("MovieClipLoader");
    // The loader listens to itself first.
    EXPECT_EQ(get(get(loader, "_listeners"), "0").asObject(), loader.asObject());
    method(loader, "addListener", {recorder({"onLoadError"})});
    EXPECT_TRUE(method(loader, "loadClip", {Value("a.swf")}).isUndefined());
    EXPECT_FALSE(vm->toBoolean(method(loader, "loadClip", {Value(0), Value(0)})));
    EXPECT_FALSE(vm->toBoolean(method(loader, "loadClip", {Value("a.swf"), Value("nothing")})));
    EXPECT_TRUE(vm->toBoolean(method(loader, "loadClip", {Value("a.swf"), Value("mc1")})));
    EXPECT_EQ(host.output(), "");
    vm->runTimers();
    EXPECT_EQ(host.output(), "onLoadError _level0.mc1 URLNotFound\n");
    EXPECT_TRUE(method(loader, "getProgress", {Value(vm->newObject())}).isUndefined());
}

}  // namespace

namespace {

TEST_F(PlayerObjects, ForInOverAClipListsItsNamedChildrenWithoutOwningThem)
{
    host.addChild(host.root(), "first");
    host.addChild(host.root(), "second");
    const char* src = R"(
Push "v", 1
SetVariable
Push "_root"
GetVariable
Enumerate2
loop:
StoreRegister 0
Push null
Equals2
If done
Push r0
Trace
Jump loop
done:
Push "first", 1, "_root"
GetVariable
Push "hasOwnProperty"
CallMethod
Trace
)";
    auto code = assemble(src);
    vm->runActions(code, host.root().object);
    EXPECT_EQ(host.output(), "v\nsecond\nfirst\nfalse\n");
}

}  // namespace
