// Text fields: formatted runs, the HTML they read and print, and the
// TextField, TextFormat and Selection objects as movies built in code use them.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Assembler.h"
#include "player/display/FieldEditor.h"
#include "player/display/FieldLayout.h"
#include "player/display/FieldScroll.h"
#include "player/display/HtmlText.h"
#include "player/display/Player.h"
#include "player/display/TextFieldState.h"
#include "player/render/DisplayRenderer.h"
#include "player/swf/Movie.h"
#include "player/swf/MovieWriter.h"

using namespace player;
using display::HtmlText;
using display::TextFieldState;
using display::TextFormatSpec;

namespace {

std::u32string u32(const std::string& s) { return TextFieldState::decode(s); }

// The FONT tag every paragraph of a field in the default format opens with.
const std::string kFont =
    R"(<FONT FACE="Times New Roman" SIZE="12" COLOR="#000000" LETTERSPACING="0" KERNING="0">)";
std::string para(const std::string& inside, const std::string& align = "LEFT")
{
    return "<P ALIGN=\"" + align + "\">" + kFont + inside + "</FONT></P>";
}

TextFieldState parsed(const std::string& html, bool multiline)
{
    TextFieldState field;
    auto p = HtmlText::parse(html, field.newFormat, false, multiline);
    field.setRuns(std::move(p.text), std::move(p.runs));
    return field;
}

// ---------------------------------------------------------------- script runs

// Small builders for the assembly of a script.
std::string push(const std::string& literal) { return "Push " + literal + "\n"; }
std::string getVar(const std::string& name) { return push("\"" + name + "\"") + "GetVariable\n"; }
std::string member(const std::string& var, const std::string& name)
{
    return getVar(var) + push("\"" + name + "\"") + "GetMember\n";
}
std::string traceMember(const std::string& var, const std::string& name) { return member(var, name) + "Trace\n"; }
std::string setMember(const std::string& var, const std::string& name, const std::string& literal)
{
    return getVar(var) + push("\"" + name + "\", " + literal) + "SetMember\n";
}
// var.method(args...) with literal arguments, result left on the stack.
std::string call(const std::string& var, const std::string& method, const std::vector<std::string>& args = {})
{
    std::string s;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        s += push(*it);
    return s + push(std::to_string(args.size())) + getVar(var) + push("\"" + method + "\"") + "CallMethod\n";
}
// fmt = new TextFormat()
std::string newFormat(const std::string& var)
{
    return push("\"" + var + "\"") + push("0, \"TextFormat\"") + "NewObject\nSetVariable\n";
}
// tf = createTextField("tf", depth, 0, 0, 100, 20)
std::string createField(const std::string& name, int depth)
{
    return push("20, 100, 0, 0, " + std::to_string(depth) + ", \"" + name + "\", 6") + getVar("_root") +
           push("\"createTextField\"") + "CallMethod\nPop\n";
}

// Records what a frame draws: the device text and the shapes.
class RecordingRenderer : public render::Renderer {
public:
    std::vector<render::DeviceText> texts;
    int shapes = 0;
    int width() const override { return 200; }
    int height() const override { return 100; }
    void beginFrame(swf::Rgba, bitmap::BitmapSource*) override {}
    void drawShape(const render::ShapeGeometry&, const swf::Matrix&, const swf::ColorTransform&) override { ++shapes; }
    void drawDeviceText(const render::DeviceText& text, const swf::Matrix&, const swf::ColorTransform&) override
    {
        texts.push_back(text);
    }
    void beginMask() override {}
    void endMask() override {}
    void popMask() override {}
    void beginLayer() override {}
    void endLayer(swf::BlendMode) override {}
    void endFrame() override {}
};

std::shared_ptr<const swf::Movie> movieOf(const std::string& source, int version)
{
    swf::TagWriter tags;
    tags.doAction(swf::DoAction{avm1test::assemble(source)});
    tags.showFrame();
    swf::MovieWriterHeader header;
    header.version = static_cast<std::uint8_t>(version);
    header.frameRate = 10;
    return std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, tags)));
}

std::vector<std::string> run(const std::string& source, int version = 8)
{
    swf::TagWriter tags;
    tags.doAction(swf::DoAction{avm1test::assemble(source)});
    tags.showFrame();
    swf::MovieWriterHeader header;
    header.version = static_cast<std::uint8_t>(version);
    header.frameRate = 10;
    auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, tags)));
    display::Player player(movie);
    player.useVirtualClock(981173106000.0, 0);
    std::vector<std::string> lines;
    player.setTraceHandler([&](const std::string& line) { lines.push_back(line); });
    player.tick();
    return lines;
}

using Lines = std::vector<std::string>;

// A player on a one-frame movie of the given script, its trace lines kept.
struct ScriptedPlayer {
    explicit ScriptedPlayer(const std::string& source)
    {
        swf::TagWriter tags;
        tags.doAction(swf::DoAction{avm1test::assemble(source)});
        tags.showFrame();
        swf::MovieWriterHeader header;
        header.version = 8;
        header.frameRate = 10;
        player = std::make_unique<display::Player>(
            std::make_shared<const swf::Movie>(swf::parseMovie(swf::writeMovie(header, tags))));
        player->setTraceHandler([this](const std::string& line) { lines.push_back(line); });
        player->tick();
    }
    std::unique_ptr<display::Player> player;
    Lines lines;
};

// An input field `name` at (x, y).
std::string inputField(const std::string& name, int depth, int x, int y)
{
    return push("20, 60, " + std::to_string(y) + ", " + std::to_string(x) + ", " + std::to_string(depth) + ", \"" +
                name + "\", 6") +
           getVar("_root") + push("\"createTextField\"") + "CallMethod\nPop\n" + setMember(name, "type", "\"input\"");
}

// Selection listener tracing the focus as "old>new".
std::string traceFocusChanges()
{
    std::string s = push("0") + "InitObject\n" + push("\"l\"") + "StackSwap\nSetVariable\n";
    s += getVar("l") + push("\"onSetFocus\"") + R"(DefineFunction - a b {
          Push "a"
          GetVariable
          Push ">"
          Add2
          Push "b"
          GetVariable
          Add2
          Trace
        }
        SetMember
)";
    return s + getVar("l") + push("1, \"Selection\"") + "GetVariable\n" + push("\"addListener\"") + "CallMethod\nPop\n";
}

}  // namespace

// ------------------------------------------------------------- HTML subset

TEST(HtmlText, ParsesAndPrintsTheSubsetAsTheFieldsKeepIt)
{
    struct Case {
        const char* html;
        bool multiline;
        std::string text;
        std::string printed;
    };
    const Case cases[] = {
        // Paragraphs break lines only in multiline fields.
        {"<p>test</p><p>test</p>", true, "test\rtest\r", para("test") + para("test")},
        {"<p>test</p><p>test</p>", false, "testtest", para("testtest")},
        {"line 1 <br> line 2", false, "line 1  line 2", para("line 1  line 2")},
        {"line 1<br>line 2", true, "line 1\rline 2", para("line 1") + para("line 2")},
        // Newlines in the source always break; a last break opens no paragraph.
        {"test\n", false, "test\r", para("test")},
        {"\n\n", false, "\r\r", para("") + para("")},
        {"", true, "", ""},
        // Entities are read, and the printed text is escaped again.
        {"&lt;b&gt; &amp; &quot;&#65;", false, "<b> & \"A", para("&lt;b&gt; &amp; &quot;A")},
        // Styles nest inside the paragraph's font.
        {"hello <b>bold</b> <i><u>x</u></i>", false, "hello bold x", para("hello <B>bold</B> <I><U>x</U></I>")},
        {"<p align=\"right\">r</p>", false, "r", para("r", "RIGHT")},
        {"<li>item</li>", true, "item\r", "<LI>" + kFont + "item</FONT></LI>"},
        {"<textformat leftmargin=\"5\" leading=\"2\">t</textformat>", false, "t",
         "<TEXTFORMAT LEFTMARGIN=\"5\" LEADING=\"2\">" + para("t") + "</TEXTFORMAT>"},
        // A paragraph opens in its first character's settings.
        {"<font color=\"#ff0000\" size=\"+2\">c</font>d", false, "cd",
         R"(<P ALIGN="LEFT"><FONT FACE="Times New Roman" SIZE="14" COLOR="#FF0000" LETTERSPACING="0" KERNING="0">c)"
         R"(<FONT SIZE="12" COLOR="#000000">d</FONT></FONT></P>)"},
        {"<a href=\"http://x/\" target=\"_blank\">link</a>", false, "link",
         para("<A HREF=\"http://x/\" TARGET=\"_blank\">link</A>")},
        // Broken markup keeps its text and loses nothing else.
        {"<b>open <unknown attr=\"1\">text", false, "open text", para("<B>open text</B>")},
        {"tail <b", false, "tail ", para("tail ")},
        {"ok <font color=#00FF00>lost</font>", false, "ok ", para("ok ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        TextFieldState field = parsed(c.html, c.multiline);
        EXPECT_EQ(field.utf8(), c.text);
        EXPECT_EQ(HtmlText::print(field), c.printed);
    }
}

TEST(HtmlText, ARunBackInAnOuterFormatClosesTheTagsOpenedSince)
{
    TextFieldState field = parsed("hello bolded world", false);
    TextFormatSpec face;
    face.font = "Noto Sans";
    TextFormatSpec big;
    big.size = 14;
    field.applyFormat(4, 10, face);
    field.applyFormat(8, 15, big);
    EXPECT_EQ(HtmlText::print(field),
              para("hell<FONT FACE=\"Noto Sans\">o bo<FONT SIZE=\"14\">ld<FONT FACE=\"Times New Roman\">ed "
                   "wo</FONT></FONT></FONT>rld"));
}

TEST(HtmlText, AParagraphBreakTakesTheFormatOfTheTextBeforeIt)
{
    TextFieldState field = parsed("<p><font color=\"#ff0000\" kerning=\"1\">a</font></p><p>b</p>", true);
    ASSERT_EQ(field.utf8(), "a\rb\r");
    EXPECT_EQ(field.formatAt(1).color, std::optional<std::uint32_t>(0xFF0000u));
    EXPECT_EQ(field.formatAt(1).kerning, std::optional<bool>(true));
    EXPECT_EQ(field.formatAt(2).color, std::optional<std::uint32_t>(0u));
}

TEST(HtmlText, AnEmptyListItemKeepsItsBulletOnItsBreak)
{
    // Empty, or after a paragraph of other settings: the break is the item's.
    for (const char* html : {"<li></li>", "<p>a</p><li></li>"}) {
        TextFieldState field = parsed(html, true);
        ASSERT_FALSE(field.text.empty()) << html;
        EXPECT_EQ(field.formatAt(field.text.size() - 1).bullet, std::optional<bool>(true)) << html;
    }
}

// ------------------------------------------------------------ formatted runs

TEST(TextFieldState, FormatsOfRangesAreMergedAndMixedSettingsRead)
{
    TextFieldState field;
    field.multiline = true;
    field.setText(u32("one\rtwo"));
    TextFormatSpec red;
    red.color = 0xFF0000;
    red.align = "center";
    field.applyFormat(1, 2, red);

    // The colour stays on its character; the alignment takes the whole paragraph.
    EXPECT_EQ(field.formatOf(1, 2).color, 0xFF0000u);
    EXPECT_EQ(field.formatOf(0, 1).color, 0u);
    EXPECT_EQ(field.formatOf(0, 3).align, "center");
    EXPECT_EQ(field.formatOf(4, 7).align, "left");
    // A range over both reads what is mixed as unset and the rest as it is.
    TextFormatSpec all = field.formatOf(0, 7);
    EXPECT_FALSE(all.color.has_value());
    EXPECT_FALSE(all.align.has_value());
    EXPECT_EQ(all.font, "Times New Roman");

    // Replacing text keeps the runs covering it exactly; out-of-range ends are clamped.
    field.replace(2, 100, u32("X"), field.newFormat);
    EXPECT_EQ(field.utf8(), "onX");
    std::size_t total = 0;
    for (const auto& run : field.runs)
        total += run.length;
    EXPECT_EQ(total, field.text.size());
    field.applyFormat(50, 10, red);  // an empty range changes nothing
    EXPECT_EQ(field.formatOf(2, 3).color, 0u);

    // Typing over the middle of a run in that run's own format (replaceSel
    // does): the split that makes room must not pull the format away from
    // under the call (seen by the sanitizer as a read after free).
    field.setText(u32("abcdef"));
    field.applyFormat(0, 6, red);
    field.runs.shrink_to_fit();
    field.replace(2, 3, u32("X"), field.formatAt(2));
    EXPECT_EQ(field.utf8(), "abXdef");
    EXPECT_EQ(field.formatOf(0, 6).color, 0xFF0000u);
}

TEST(TextFieldState, DecodingKeepsBrokenBytesAsCharacters)
{
    EXPECT_EQ(u32("a\xC3\xA9"), std::u32string(U"a\u00e9"));
    EXPECT_EQ(u32("\xC3"), std::u32string(U"\u00c3"));
    EXPECT_EQ(u32("\xE2\x82"), std::u32string(U"\u00e2\u0082"));
}

// ------------------------------------------------------------ scripts

TEST(TextFieldScript, SettingsRoundTripThroughThePrototype)
{
    std::string s = createField("tf", 1);
    struct Setting {
        const char* name;
        const char* value;  // assembler literal
    };
    // Each is set, then read back: the field keeps what scripts may set and
    // refuses the rest.
    const Setting settings[] = {
        {"text", "\"ab\""},         {"multiline", "true"},       {"border", "1"},
        {"borderColor", "255"},    {"type", "\"INPUT\""},       {"type", "\"bogus\""},
        {"autoSize", "true"},      {"autoSize", "\"CENTER\""},  {"autoSize", "\"sideways\""},
        {"maxChars", "5"},         {"maxChars", "0"},           {"restrict", "\"a-z\""},
        {"antiAliasType", "\"advanced\""},
    };
    for (const Setting& setting : settings)
        s += setMember("tf", setting.name, setting.value) + traceMember("tf", setting.name);
    s += traceMember("tf", "length");
    // Bound to a variable without a value, the field starts over from its
    // definition's (empty) text.
    s += setMember("tf", "variable", "\"v\"") + traceMember("tf", "variable") + traceMember("tf", "length");
    s += getVar("tf") + "TypeOf\nTrace\n";
    s += member("TextField", "prototype") + push("\"text\"") + "GetMember\nTrace\n";
    EXPECT_EQ(run(s), (Lines{"ab", "true", "true", "255", "input", "input", "left", "center", "none", "5", "null",
                             "a-z", "advanced", "2", "v", "0", "object", "undefined"}));
}

TEST(TextFieldScript, HtmlTextAndFormatsOfRanges)
{
    std::string s = createField("tf", 1);
    s += setMember("tf", "html", "true");
    s += setMember("tf", "htmlText", "\"ab<b>cd</b>\"");
    s += traceMember("tf", "text");
    s += traceMember("tf", "htmlText");
    // Whole text: bold is mixed (null); one character: set.
    s += call("tf", "getTextFormat") + push("\"bold\"") + "GetMember\nTrace\n";
    s += call("tf", "getTextFormat", {"2"}) + push("\"bold\"") + "GetMember\nTrace\n";
    s += call("tf", "getTextFormat", {"0", "0"}) + push("\"font\"") + "GetMember\nTrace\n";
    s += newFormat("fmt") + setMember("fmt", "color", "255") + setMember("fmt", "italic", "true");
    s += push("\"fmt\"") + "GetVariable\n" + push("1, 0, 3") + getVar("tf") + push("\"setTextFormat\"") +
         "CallMethod\nPop\n";
    s += traceMember("tf", "htmlText");
    s += call("tf", "getNewTextFormat") + push("\"color\"") + "GetMember\nTrace\n";
    s += call("tf", "replaceText", {"1", "3", "\"XY\""}) + "Pop\n";
    s += traceMember("tf", "text");
    const std::string font = R"(<FONT FACE="Times New Roman" SIZE="12" COLOR="#000000" LETTERSPACING="0" KERNING="0">)";
    EXPECT_EQ(run(s), (Lines{
                          "abcd",
                          R"(<P ALIGN="LEFT">)" + font + "ab<B>cd</B></FONT></P>",
                          "null",
                          "true",
                          "null",
                          R"(<P ALIGN="LEFT"><FONT FACE="Times New Roman" SIZE="12" COLOR="#0000FF" LETTERSPACING="0" KERNING="0"><I>a</I>)"
                          R"(<FONT COLOR="#000000">b<B>cd</B></FONT></FONT></P>)",
                          "0",
                          "aXYd",
                      }));
}

TEST(TextFieldScript, FocusMovesOnlyToWhatCanTakeItAndTellsBothSides)
{
    std::string s = createField("tf", 1);
    s += push("0") + "InitObject\n";  // a listener
    s += push("\"l\"") + "StackSwap\nSetVariable\n";
    s += getVar("l") + push("\"onSetFocus\"") + R"(DefineFunction - a b {
          Push "listener: "
          Push "a"
          GetVariable
          Add2
          Push " -> "
          Add2
          Push "b"
          GetVariable
          Add2
          Trace
        }
        SetMember
)";
    s += getVar("tf") + push("\"onKillFocus\"") + R"(DefineFunction - n {
          Push "tf lost to "
          Push "n"
          GetVariable
          Add2
          Trace
        }
        SetMember
)";
    s += push("\"l\"") + "GetVariable\n" + push("1, \"Selection\"") + "GetVariable\n" +
         push("\"addListener\"") + "CallMethod\nPop\n";
    s += push("0, \"mc\", 2") + getVar("_root") + push("\"createEmptyMovieClip\"") + "CallMethod\nPop\n";
    // A clip without focusEnabled is refused, even one Tab may stop at; the
    // field and then the enabled clip are not.
    s += setMember("mc", "tabEnabled", "true");
    s += push("\"mc\"") + "GetVariable\n" + push("1, \"Selection\"") + "GetVariable\n" +
         push("\"setFocus\"") + "CallMethod\nTrace\n";
    s += push("\"tf\"") + "GetVariable\n" + push("1, \"Selection\"") + "GetVariable\n" +
         push("\"setFocus\"") + "CallMethod\nTrace\n";
    s += setMember("tf", "text", "\"hello\"");
    s += call("Selection", "setSelection", {"4", "1"}) + "Pop\n";
    s += call("Selection", "getBeginIndex") + "Trace\n" + call("Selection", "getEndIndex") + "Trace\n";
    s += call("tf", "replaceSel", {"\"_\""}) + "Pop\n" + traceMember("tf", "text");
    s += setMember("mc", "focusEnabled", "true");
    s += push("\"mc\"") + "GetVariable\n" + push("1, \"Selection\"") + "GetVariable\n" +
         push("\"setFocus\"") + "CallMethod\nTrace\n";
    s += call("Selection", "getBeginIndex") + "Trace\n";
    EXPECT_EQ(run(s), (Lines{"false", "listener: null -> _level0.tf", "true", "1", "4", "h_o", "tf lost to _level0.mc",
                             "listener: _level0.tf -> _level0.mc", "true", "-1"}));
}

TEST(TextFieldScript, SelectionCallsTakeExactlyTheirArgumentsAndFollowTheText)
{
    std::string s = createField("tf", 1);
    s += call("Selection", "setFocus") + "Trace\n";
    s += call("Selection", "setFocus", {"5", "null"}) + "Trace\n";
    s += getVar("tf") + push("1, \"Selection\"") + "GetVariable\n" + push("\"setFocus\"") + "CallMethod\nTrace\n";
    s += call("Selection", "getCaretIndex") + "Trace\n";
    s += setMember("tf", "text", "\"Some relatively long text\"");
    s += call("Selection", "setSelection", {"10", "15"}) + "Pop\n";
    s += call("Selection", "setSelection", {"3"}) + "Pop\n";
    s += call("Selection", "getBeginIndex") + "Trace\n";
    // Later movies read a missing end as the last character.
    EXPECT_EQ(run(s, 10), (Lines{"false", "false", "true", "-1", "3"}));
    s += call("Selection", "setSelection", {"1", "2", "3"}) + "Pop\n";
    s += call("Selection", "getEndIndex") + "Trace\n";
    // Shorter text pulls the selection back to its end.
    s += setMember("tf", "text", "\"too short\"");
    s += call("Selection", "getBeginIndex") + "Trace\n" + call("Selection", "getEndIndex") + "Trace\n";
    EXPECT_EQ(run(s, 8), (Lines{"false", "false", "true", "0", "10", "15", "9", "9"}));
}

TEST(TextFieldScript, AClickPlacesTheCaretAndADragSelectsToThePointer)
{
    // An input field from (10, 50), 60 by 20 pixels; each release traces
    // the selection as begin,end,caret.
    std::string s = inputField("tf", 1, 10, 50) + setMember("tf", "text", "\"abcdef\"");
    s += push("0") + "InitObject\n" + push("\"l\"") + "StackSwap\nSetVariable\n";
    s += getVar("l") + push("\"onMouseUp\"") + R"(DefineFunction - {
          Push 0, "Selection"
          GetVariable
          Push "getBeginIndex"
          CallMethod
          Push ","
          Add2
          Push 0, "Selection"
          GetVariable
          Push "getEndIndex"
          CallMethod
          Add2
          Push ","
          Add2
          Push 0, "Selection"
          GetVariable
          Push "getCaretIndex"
          CallMethod
          Add2
          Trace
        }
        SetMember
)";
    s += getVar("l") + push("1, \"Mouse\"") + "GetVariable\n" + push("\"addListener\"") + "CallMethod\nPop\n";
    ScriptedPlayer p(s);
    auto drag = [&](double x0, double y0, double x1, double y1) {
        p.player->mouseMove(x0, y0);
        p.player->mouseDown();
        p.player->mouseMove(x1, y1);
        p.player->mouseUp();
    };
    drag(12, 55, 12, 55);    // a click before the first character
    drag(12, 55, 300, 55);   // dragged past the end of the text
    drag(65, 55, 0, 0);      // from past the end back above the start
    drag(300, 300, 0, 0);    // pressed outside: no field, nothing selected
    EXPECT_EQ(p.lines, (Lines{"0,0,0", "0,6,6", "0,6,0", "-1,-1,-1"}));
}

TEST(TextFieldScript, TheWheelScrollsTheFieldUnderThePointerAfterMouseListenersHearIt)
{
    // Three fields of six one-line paragraphs, one line in view each: `tf`
    // scrolls, `off` has the wheel switched off, `still` cannot be selected.
    std::string s;
    const std::pair<const char*, int> fields[] = {{"tf", 10}, {"off", 80}, {"still", 150}};
    for (const auto& [name, x] : fields)
        s += inputField(name, x, x, 50) + setMember(name, "type", "\"dynamic\"") + setMember(name, "multiline", "true") +
             setMember(name, "text", "\"a\\nb\\nc\\nd\\ne\\nf\"") + getVar(name) + push("\"onScroller\"") +
             R"(DefineFunction - field {
          Push "scroll "
          Push "field"
          GetVariable
          Push "_name"
          GetMember
          Add2
          Push " "
          Add2
          Push "field"
          GetVariable
          Push "scroll"
          GetMember
          Add2
          Trace
        }
        SetMember
)";
    s += setMember("off", "mouseWheelEnabled", "false") + setMember("still", "selectable", "false");
    // A field inside a clip: listeners are given that clip.
    s += push("300, \"mc\", 2") + getVar("_root") + push("\"createEmptyMovieClip\"") + "CallMethod\nPop\n";
    s += push("20, 60, 50, 220, 1, \"inner\", 6") + getVar("mc") + push("\"createTextField\"") + "CallMethod\nPop\n";
    s += push("0") + "InitObject\n" + push("\"l\"") + "StackSwap\nSetVariable\n";
    s += getVar("l") + push("\"onMouseWheel\"") + R"(DefineFunction - delta target {
          Push "wheel "
          Push "delta"
          GetVariable
          Add2
          Push " "
          Add2
          Push "target"
          GetVariable
          Add2
          Push " "
          Add2
          Push "arguments"
          GetVariable
          Push "length"
          GetMember
          Add2
          Trace
        }
        SetMember
)";
    s += getVar("l") + push("1, \"Mouse\"") + "GetVariable\n" + push("\"addListener\"") + "CallMethod\nPop\n";
    s += traceMember("tf", "maxscroll");
    ScriptedPlayer p(s);
    ASSERT_EQ(p.lines, (Lines{"6"}));
    p.lines.clear();

    p.player->mouseMove(12, 55);
    p.player->mouseWheel(-1);   // a line down
    p.player->mouseWheel(-50);  // far past the last line: stops there
    p.player->mouseWheel(-1);   // at the bottom already: no scroll to tell of
    p.player->mouseWheel(2);    // back up
    p.player->mouseWheel(0);    // no turn at all
    p.player->mouseMove(85, 55);
    p.player->mouseWheel(-1);
    p.player->mouseMove(155, 55);
    p.player->mouseWheel(-1);
    p.player->mouseMove(230, 55);
    p.player->mouseWheel(3);
    p.player->mouseMove(300, 300);
    p.player->mouseWheel(1);
    EXPECT_EQ(p.lines, (Lines{"wheel -1 _level0 2", "scroll tf 2", "wheel -50 _level0 2", "scroll tf 6",
                              "wheel -1 _level0 2", "wheel 2 _level0 2", "scroll tf 4", "wheel -1 _level0 2",
                              "wheel -1 _level0 2", "wheel 3 _level0.mc 2", "wheel 1 undefined 2"}));
}

TEST(TextFieldScript, TabFollowsRowsThenTabIndexesAndShiftGoesBack)
{
    // Placed out of row order on purpose: c is above a, b shares a's row.
    std::string s = traceFocusChanges() + inputField("a", 1, 10, 50) + inputField("b", 2, 100, 50) +
                    inputField("c", 3, 200, 10) + inputField("off", 4, 10, 90) + setMember("off", "tabEnabled", "false");
    ScriptedPlayer p(s);
    auto tab = [&](bool shift = false) {
        if (shift)
            p.player->keyDown(16, 0);
        p.player->keyDown(9, 9);
        p.player->keyUp(9, 9);
        if (shift)
            p.player->keyUp(16, 0);
    };
    for (int i = 0; i < 4; ++i)
        tab();
    tab(true);
    EXPECT_EQ(p.lines, (Lines{"null>_level0.c", "_level0.c>_level0.a", "_level0.a>_level0.b", "_level0.b>_level0.c",
                              "_level0.c>_level0.b"}));

    // Once any of them has a tabIndex only those take part, lowest first
    // and compared as signed 32-bit numbers.
    ScriptedPlayer q(traceFocusChanges() + inputField("a", 1, 10, 10) + inputField("b", 2, 10, 30) +
                     inputField("c", 3, 10, 50) + setMember("a", "tabIndex", "4294967295") +
                     setMember("c", "tabIndex", "0"));
    for (int i = 0; i < 3; ++i) {
        q.player->keyDown(9, 9);
        q.player->keyUp(9, 9);
    }
    EXPECT_EQ(q.lines, (Lines{"null>_level0.a", "_level0.a>_level0.c", "_level0.c>_level0.a"}));
}

TEST(TextFieldScript, TypingGoesToTheFocusedInputFieldUnderItsRestrictAndLength)
{
    std::string s = inputField("tf", 1, 0, 0) + setMember("tf", "restrict", "\"a-z^q\"") +
                    setMember("tf", "maxChars", "5") + getVar("tf") + push("\"onChanged\"") + R"(DefineFunction - f {
          Push "f"
          GetVariable
          Push "text"
          GetMember
          Trace
        }
        SetMember
)" + push("\"tf\"") + "GetVariable\n" + push("1, \"Selection\"") + "GetVariable\n" + push("\"setFocus\"") +
                    "CallMethod\nPop\n";
    ScriptedPlayer p(s);
    p.player->textInput("aQ1");  // Q refused, 1 outside the ranges
    p.player->textInput("B");    // taken in lower case
    p.player->textControl(display::TextControl::Backspace);
    p.player->textInput("xyzuvw");  // only four more fit
    p.player->textControl(display::TextControl::SelectAll);
    p.player->setClipboard("");
    p.player->textControl(display::TextControl::Paste);  // pasting nothing keeps the text
    EXPECT_EQ(p.lines, (Lines{"a", "ab", "a", "axyzu"}));
}

TEST(FieldEditor, RestrictPatternsReadAsTheOldPlayerReadThem)
{
    struct Case {
        const char32_t* pattern;
        std::u32string allowed;  // of the probe characters below
    };
    const std::u32string probe = U"abcABC012^\\-* &ą";
    const Case cases[] = {
        {U"a-z", U"abcabc"},           {U"a-zA-Z^bC", U"aBcABc"},  {U"-b", U"abCABC012^\\-* &"},
        {U"b-a", U"bb"},               {U"-", U""},                 {U"a-", U"aa"},
        {U"a-b-A", U"abAb012-* &"},    {U"\\^-\\\\", U"^"},        {U"^aą", U"AbcABC012^\\-* &"},
        {U"a\\", U"aa"},               {U" -~", U"abcABC012^\\-* &"},
    };
    for (const Case& c : cases) {
        std::u32string got;
        for (char32_t ch : probe)
            if (auto ok = display::FieldEditor::admit(c.pattern, ch))
                got += *ok;
        EXPECT_EQ(got, c.allowed) << "pattern index " << (&c - cases);
    }
}

// ------------------------------------------------------------ drawing

TEST(TextFieldDrawing, AFieldDrawsInTheFormatScriptsGaveIt)
{
    std::string s = createField("tf", 1);
    s += setMember("tf", "text", "\"hi\"");
    s += newFormat("fmt") + setMember("fmt", "color", "16711680") + setMember("fmt", "size", "20") +
         setMember("fmt", "align", "\"right\"");
    s += push("\"fmt\"") + "GetVariable\n" + push("1") + getVar("tf") + push("\"setTextFormat\"") +
         "CallMethod\nPop\n";
    s += setMember("tf", "border", "true");
    auto movie = movieOf(s, 8);
    display::Player player(movie);
    player.tick();
    render::DisplayRenderer renderer(movie);
    RecordingRenderer target;
    renderer.render(player, target);

    ASSERT_EQ(target.texts.size(), 1u);
    const render::DeviceText& text = target.texts[0];
    EXPECT_EQ(text.text, "hi");
    EXPECT_EQ(text.color.r, 255);
    EXPECT_EQ(text.color.g, 0);
    EXPECT_EQ(text.height, 400.0);
    EXPECT_EQ(text.frame.align, swf::TextAlign::Right);
    EXPECT_EQ(target.shapes, 1);  // the border's box
}

TEST(TextFormatScript, SettersTakeEachKindAndVersionEightRounds)
{
    struct Case {
        const char* name;
        const char* value;  // assembler literal
        const char* seven;  // read back in a version 7 movie
        const char* eight;  // and in a version 8 one
    };
    const Case cases[] = {
        {"size", "2.5", "2", "2"},           {"size", "3.5", "3", "4"},
        {"size", "-10.9", "-10", "-11"},     {"leftMargin", "-3.5", "0", "0"},
        {"indent", "-3.5", "0", "-4"},       {"leading", "1.9", "1", "2"},
        {"color", "-11", "4294967285", "4294967285"},
        {"align", "\"cEnter\"", "center", "center"},
        {"align", "\"sideways\"", "center", "center"},
        {"align", "null", "center", "center"},
        {"bold", "\"0\"", "true", "true"},  {"font", "5", "5", "5"},
        {"font", "undefined", "null", "null"},
        {"letterSpacing", "0.25", "0.25", "0.25"},
    };
    std::string s = newFormat("fmt");
    Lines seven, eight;
    for (const Case& c : cases) {
        s += setMember("fmt", c.name, c.value) + traceMember("fmt", c.name);
        seven.emplace_back(c.seven);
        eight.emplace_back(c.eight);
    }
    // The constructor cuts its numbers: new TextFormat("f", 2.9, -1.5, 1).
    s += push("\"c\"") + push("1, -1.5, 2.9, \"f\", 4") + push("\"TextFormat\"") + "NewObject\nSetVariable\n";
    s += traceMember("c", "size") + traceMember("c", "color") + traceMember("c", "bold") + traceMember("c", "align");
    for (Lines* lines : {&seven, &eight})
        lines->insert(lines->end(), {"2", "4294967295", "true", "null"});
    EXPECT_EQ(run(s, 7), seven);
    EXPECT_EQ(run(s, 8), eight);
}

// A version 2 font of three glyphs: "a" 300 units, "b" 1000, " " 250;
// ascent 800, descent 200 (in a 1024-unit em).
swf::DefineFont threeGlyphFont()
{
    swf::DefineFont font;
    font.version = 2;
    font.name = "F";
    font.codes = {'a', 'b', ' '};
    font.advances = {300, 1000, 250};
    font.hasLayout = true;
    font.ascent = 800;
    font.descent = 200;
    return font;
}

TEST(FieldLayout, MeasuresInWholeTwipsAndWrapsInsideTheMargins)
{
    const swf::DefineFont font = threeGlyphFont();
    auto fontFor = [&](const TextFormatSpec&) { return &font; };
    struct Case {
        const char* text;
        bool wrap;
        const char* align;
        double leading;       // pixels
        double margin;        // left margin, pixels
        double width;         // of the field, twips
        std::size_t lines;
        double textWidth;     // twips
        double textHeight;    // twips
    };
    // At 10 pixels (200 twips) "a" is 58.59 twips, cut to 58; " " 48; "b" 195.
    // Ascent 156 + descent 39 = 195 twips a line.
    const Case cases[] = {
        {"aaa", false, "left", 0, 0, 2000, 1, 174, 195},
        // One line keeps its leading; of several the last one's is dropped.
        {"aaa", false, "left", 2, 0, 2000, 1, 174, 235},
        {"a\rb\ra", false, "left", 2, 0, 2000, 3, 195, 3 * 235 - 40},
        // Room for 200 twips inside the gutters: the break space stays on a
        // left-aligned line and counts, not on a centred one.
        {"aa aa", true, "left", 0, 0, 280, 2, 164, 390},
        {"aa aa", true, "center", 0, 0, 280, 2, 116, 390},
        // A word wider than the line breaks inside it; the margin narrows it.
        {"bbb", true, "left", 0, 0, 500, 2, 390, 390},
        {"bbb", true, "left", 0, 2, 500, 3, 195, 585},
    };
    for (const Case& c : cases) {
        TextFieldState field;
        field.multiline = true;
        field.wordWrap = c.wrap;
        field.newFormat.font = "F";
        field.newFormat.size = 10;
        field.newFormat.align = c.align;
        field.newFormat.leading = c.leading;
        field.newFormat.leftMargin = c.margin;
        field.setText(u32(c.text));
        auto lines = display::FieldLayout::layout(field, c.width, fontFor);
        SCOPED_TRACE(std::string(c.text) + " " + c.align);
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(display::FieldLayout::textWidth(lines), c.textWidth);
        EXPECT_EQ(display::FieldLayout::textHeight(lines), c.textHeight);
    }
}

TEST(FieldLayout, TabsRunToTheStopsAndBulletsTakeRoomAndHeight)
{
    const swf::DefineFont font = threeGlyphFont();
    auto fontFor = [&](const TextFormatSpec&) { return &font; };
    auto field = [](const char* text, bool bullet) {
        TextFieldState f;
        f.multiline = f.wordWrap = true;
        f.newFormat.font = "F";
        f.newFormat.size = 10;
        f.newFormat.bullet = bullet;
        f.newFormat.tabStops = std::vector<double>{10, 20};
        f.setText(u32(text));
        return f;
    };
    // "a" is 58 twips: to the stop at 200, on to 400, then past the last
    // stop a tab takes nothing.
    auto tabs = display::FieldLayout::layout(field("a\ta\ta\ta", false), 2000, fontFor);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].width, 400 + 58 + 58);

    struct Case {
        const char* text;
        bool bullet;
        double width;  // of the field, twips
        std::size_t lines;
    };
    const Case cases[] = {
        // 1000 - 80 of gutters leaves room for both words, less the bullet's
        // 720 for one.
        {"aa aa", false, 1000, 1},
        {"aa aa", true, 1000, 2},
        // A list's closing break opens no empty line; a paragraph's does.
        {"aa\r", false, 2000, 2},
        {"aa\r", true, 2000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.bullet ? " bullet" : ""));
        EXPECT_EQ(display::FieldLayout::layout(field(c.text, c.bullet), c.width, fontFor).size(), c.lines);
    }

    // Small text beside a bullet: the line is as tall as the bullet at the
    // field's own size (156 + 39), not the 78 + 19 of the 5-pixel text.
    TextFieldState small = field("aa", true);
    TextFormatSpec five;
    five.size = 5;
    small.applyFormat(0, 2, five);
    auto lines = display::FieldLayout::layout(small, 2000, fontFor);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].ascent + lines[0].descent, 195);
}

TEST(FieldLayout, APointFindsTheNearestBoundaryOnItsLine)
{
    const swf::DefineFont font = threeGlyphFont();
    auto fontFor = [&](const TextFormatSpec&) { return &font; };
    // At 10 pixels "a" is 58 twips, "b" 195; lines 195 twips apart below a
    // 40-twip gutter, text 40 twips in.
    struct Case {
        const char* text;
        const char* align;
        int scroll;
        int hscroll;  // pixels
        double x, y;  // twips from the bounds' corner
        std::size_t index;
    };
    const Case cases[] = {
        {"ab\rba", "left", 1, 0, 0, 0, 0},        // left of and above everything: the start
        {"ab\rba", "left", 1, 0, 68, 100, 0},     // before the middle of "a"
        {"ab\rba", "left", 1, 0, 70, 100, 1},     // past it
        {"ab\rba", "left", 1, 0, 1900, 100, 2},   // past the line's end: before its break
        {"ab\rba", "left", 1, 0, 1900, 300, 5},   // second line, at its end
        {"ab\rba", "left", 1, 0, 100, 9000, 3},   // below all: the last line
        {"ab\rba", "left", 2, 0, 240, 100, 4},    // scrolled: the top band is the second line
        {"ab\rba", "left", 1, 5, 70, 100, 1},     // scrolled left by 100 twips: past "a", before the middle of "b"
        {"aa", "right", 1, 0, 1925, 100, 1},       // right-aligned: text ends 40 in from 2000
        {"aa", "center", 1, 0, 1000, 100, 1},      // centred: text from 942 to 1058
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.align + " x " + std::to_string(c.x) + " y " + std::to_string(c.y));
        TextFieldState field;
        field.multiline = true;
        field.newFormat.font = "F";
        field.newFormat.size = 10;
        field.newFormat.align = c.align;
        field.setText(u32(c.text));
        field.scroll = c.scroll;
        field.hscroll = c.hscroll;
        auto lines = display::FieldLayout::layout(field, 2000, fontFor);
        EXPECT_EQ(display::FieldLayout::indexAt(field, lines, 2000, fontFor, display::FieldLayout::Glyphs::Embedded,
                                                c.x, c.y),
                  c.index);
    }
}

TEST(FieldLayout, SystemTextAdvancesLandOnWholePixels)
{
    const swf::DefineFont font = threeGlyphFont();
    struct Case {
        const char* text;
        double size;
        bool movieFace;    // the movie has outlines of the face
        double textWidth;  // twips
    };
    const Case cases[] = {
        // The movie's "a" is 2.93 pixels at 10: 3, where outlines keep 58 twips.
        {"aaa", 10, true, 3 * 60},
        // Without outlines the default face's table: a digit is half an em.
        {"12", 12, false, 2 * 120},
        // "t" is 5.56 pixels at 20: just past the half still rounds down,
        // "a" at 13 (5.77) up.
        {"t", 20, false, 100},
        {"a", 13, false, 120},
        // Characters the movie's face lacks come from the table: "," is 3.
        {"a,", 12, true, 60 + 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextFieldState field;
        field.newFormat.font = "F";
        field.newFormat.size = c.size;
        field.setText(u32(c.text));
        auto fontFor = [&](const TextFormatSpec&) { return c.movieFace ? &font : nullptr; };
        auto lines = display::FieldLayout::layout(field, 4000, fontFor, display::FieldLayout::Glyphs::System);
        EXPECT_EQ(display::FieldLayout::textWidth(lines), c.textWidth);
    }
}

TEST(FieldScroll, ShowsTheLinesThatFitWrapsScriptNumbersAndStopsTheWheelAtTheEnds)
{
    using display::FieldScroll;
    std::vector<display::FieldLine> lines(10);
    for (auto& line : lines) {
        line.ascent = 160;
        line.descent = 40;
    }
    // Room for three whole lines of 200 twips.
    EXPECT_EQ(FieldScroll::maxScroll(lines, 650), 8);
    EXPECT_EQ(FieldScroll::bottomScroll(lines, 650, 2), 4);
    // A line taller than the box still shows on its own.
    EXPECT_EQ(FieldScroll::maxScroll(lines, 100), 10);
    EXPECT_EQ(FieldScroll::bottomScroll(lines, 100, 3), 3);
    EXPECT_EQ(FieldScroll::maxScroll({}, 100), 1);

    const std::pair<double, int> requests[] = {
        {1.5, 1}, {4, 4}, {100, 5}, {-10, 1}, {std::nan(""), 1}, {2147483647, 5},
        // Counted from 0 inside: the most negative 32-bit number, less one,
        // wraps to the top of the range and so to the bottom of the text.
        {767100486418432.0, 5}, {767100486418433.0, 1},
    };
    for (auto [requested, scroll] : requests) {
        SCOPED_TRACE(requested);
        EXPECT_EQ(FieldScroll::fromScript(requested, 5), scroll);
    }

    // The wheel: positive lines go up; no turn runs past either end, nor
    // overflows, and a scroll the text has outgrown comes back in range.
    const std::array<int, 4> turns[] = {
        // scroll, lines, maxscroll, result
        {1, -1, 5, 2}, {3, 10, 5, 1}, {2, INT_MIN, 5, 5}, {2, INT_MAX, 5, 1}, {9, 0, 5, 5}, {1, -3, 1, 1},
    };
    for (const auto& [scroll, turned, most, result] : turns) {
        SCOPED_TRACE(turned);
        EXPECT_EQ(FieldScroll::byWheel(scroll, turned, most), result);
    }
}

TEST(HtmlText, FontColoursKeepTheirLastSixDigitsAndIgnoreNone)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"#abcdef", 0xABCDEF},   {"#  234567", 0x234567}, {"#23g45", 0x23},
        {"#23456789a", 0x56789A}, {"#g101010", 0x123456}, {"# ", 0x123456},
    };
    for (const auto& [colour, expected] : cases) {
        TextFieldState field = parsed(std::string("<font color=\"#123456\"><font color=\"") + colour +
                                          "\">x</font></font>",
                                      false);
        EXPECT_EQ(field.formatAt(0).color.value_or(0), expected) << colour;
    }
}

TEST(HtmlText, CondensingWhiteSpaceWorksOnEachPieceBetweenTags)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\n ", ""},
        {"\n test  \n", " test "},
        {"<b>test</b> \n", "test"},
        {"<b> a </b><i> b </i>", " a  b "},
        {"a \t\n b", "a b"},
    };
    for (const auto& [html, text] : cases) {
        TextFieldState field;
        auto p = HtmlText::parse(html, field.newFormat, true, false);
        EXPECT_EQ(TextFieldState::decode(text), p.text) << html;
    }
}
