// The elements of each frame kind as the calls they make. Each frame gets recording stand-ins for
// its kind's methods, so a case shows exactly which methods the loader called, in which order and
// with which arguments, and what it wrote into the report.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"

namespace {

namespace fx = quarnel_ui::framexml;
namespace ld = quarnel_ui::loader;
using quarnel_ui::script::testing::ObjectHost;

// Returns a copy of the first frame or font element, since the parsed document ends with this
// call. Failures are recorded with ADD_FAILURE because the fatal assertions cannot be used in a
// function that returns a value; the caller then receives an empty element.
fx::Element kinds_calls_element(std::string_view xml) {
    auto document = fx::parse("<Ui>" + std::string(xml) + "</Ui>");
    if (!document) {
        ADD_FAILURE() << document.error().message();
        return {};
    }
    for (auto& item : document->items) {
        if (auto* frame = std::get_if<fx::Frame>(&item)) return frame->element;
        if (auto* font = std::get_if<fx::Font>(&item)) return font->element;
    }
    ADD_FAILURE() << "no frame or font in " << xml;
    return {};
}

// CALLS collects "Method(arg,...)" lines; strings are quoted, the stand-in regions and frame tables
// show by name. spy(frame) replaces the kind methods on the frame itself; the getters hand back
// regions made on the frame (THUMB, WHEEL, VALUE, LABEL) so their layout is real.
constexpr std::string_view kSpy = R"lua(
    CALLS = {}
    NAMES = {}
    local function show(v)
        if type(v) == "string" then return '"' .. v .. '"' end
        if type(v) == "table" then return NAMES[v] or "table" end
        return tostring(v)
    end
    local recorded = {
        "SetModel", "SetModelScale", "SetFogNear", "SetFogFar", "SetFogColor",
        "SetMinMaxValues", "SetOrientation", "SetStatusBarTexture", "SetStatusBarColor", "SetValue",
        "SetValueStep", "SetThumbTexture",
        "SetColorWheelTexture", "SetColorWheelThumbTexture", "SetColorValueTexture", "SetColorValueThumbTexture",
        "SetFontString", "SetText", "SetChecked", "SetTextFontObject", "SetHighlightFontObject",
        "SetDisabledFontObject", "SetNormalTexture", "SetPushedTexture", "SetDisabledTexture",
        "SetHighlightTexture", "SetCheckedTexture", "SetDisabledCheckedTexture",
        "SetMaxLetters", "SetHistoryLines", "SetBlinkSpeed", "SetTextInsets", "SetAutoFocus", "SetNumeric",
        "SetPassword", "SetMultiLine", "SetAltArrowKeyMode",
        "SetInsertMode", "SetMaxLines", "SetTimeVisible", "SetFadeDuration", "SetFading",
        "SetHyperlinkFormat", "SetFontObject", "SetTextColor", "SetShadowColor", "SetShadowOffset",
        "SetJustifyH", "SetJustifyV", "SetSpacing",
    }
    function spy(frame)
        CALLS = {}
        for _, name in ipairs(recorded) do
            local method = name
            rawset(frame, method, function(self, ...)
                local parts = {}
                for i, v in ipairs({...}) do parts[i] = show(v) end
                table.insert(CALLS, method .. "(" .. table.concat(parts, ",") .. ")")
            end)
        end
        THUMB = frame:CreateTexture(nil, "ARTWORK")
        WHEEL = frame:CreateTexture(nil, "ARTWORK")
        VALUE = frame:CreateTexture(nil, "ARTWORK")
        LABEL = frame:CreateFontString(nil, "ARTWORK")
        NAMES[THUMB], NAMES[WHEEL], NAMES[VALUE], NAMES[LABEL] = "THUMB", "WHEEL", "VALUE", "LABEL"
        rawset(frame, "GetThumbTexture", function() return THUMB end)
        rawset(frame, "GetColorWheelTexture", function() return WHEEL end)
        rawset(frame, "GetColorValueTexture", function() return VALUE end)
        rawset(frame, "GetFontString", function() return LABEL end)
        rawset(frame, "SetFontString", function(self, fs)
            NAMES[fs] = NAMES[fs] or "fontstring"
            table.insert(CALLS, "SetFontString(" .. show(fs) .. ")")
            LABEL = fs
        end)
    end
    function calls() return table.concat(CALLS, " ") end
)lua";

class UiLoaderKindCalls : public ::testing::Test {
protected:
    // Defines spy() and calls() as Lua globals once for each test. spy() empties CALLS every time
    // it runs, so each decorate() answers with the calls of its own frame alone.
    void SetUp() override { ASSERT_EQ(fix.all(kSpy), ""); }

    // Creates the frame of the element's kind as F (named when the element is), puts the stand-ins
    // on it and applies the kind's elements; answers the recorded calls.
    std::string decorate(std::string_view xml, std::string_view label = "F") {
        // The element is taken as parsed, without expanding templates, so a case shows just what
        // is written in its XML.
        const fx::Element element = kinds_calls_element(xml);
        const auto name = element.attr("name");
        const std::string create = "F = CreateFrame(\"" + element.tag + "\", " +
                                   (name ? "\"" + std::string(*name) + "\"" : std::string("nil")) + ") spy(F)";
        EXPECT_EQ(fix.all(create), "");
        // Pushes the new frame, which LuaRef::pop takes off the stack again as a reference, so the
        // stack is left as it was.
        lua_getglobal(fix.L(), "F");
        const ld::LuaRef frame = ld::LuaRef::pop(fix.L());
        // The context takes the place of $parent in child names: with a frame called Vol,
        // "$parentThumb" becomes VolThumb. The label, in contrast, is the text put in front of
        // warnings and errors.
        const std::string context = name ? std::string(*name) : std::string("Top");
        // Decoration makes the model section for the model kinds only.
        if (element.tag.ends_with("Model")) loader.decorate_model_attributes(element, frame, label);
        // Runs after the model attributes, and the expected order of the model case depends on
        // that: SetModel and the scale are recorded ahead of the fog calls.
        loader.decorate_kind_elements(element, frame, context, label);
        // Reads back the whole list as one line, so a wrong order or an extra call fails the
        // comparison just as a missing call does.
        return fix.first("return calls()");
    }

    // Declared before the loader, which is built from its Lua state and has to be destroyed first.
    ObjectHost fix;
    ld::Loader loader{fix.L(), [](std::string_view) { return std::optional<std::string>(); }, "", ""};
};

// Just the setters named in kSpy are recorded; a method outside that list, such as CreateTexture,
// runs for real. For several kinds the order comes from the loader and not from the document:
// ColorSelect lists ColorValueTexture first but its call comes last, and CheckButton lists
// DisabledCheckedTexture ahead of NormalTexture but is called the other way round. The styles of
// SimpleHTML do follow the document.
TEST_F(UiLoaderKindCalls, EachKindCallsItsMethodsInOrder) {
    struct Case {
        const char* what;
        // Numbers that do not parse count as absent, so historyLines="x" makes no call, while
        // letters=" 12 " is trimmed and gives 12. For the edit box, ignoreArrows="1" arrives
        // inverted as SetAltArrowKeyMode(false), and an AbsInset child takes precedence over the
        // insets on its parent: left is 1 and not 9, and the side left out is 0.
        const char* xml;
        // The expected calls are joined by one space, and their arguments by a comma without a
        // space. An empty string means that no recorded method was called. Argument lists are
        // shown up to their first nil, because kSpy walks them with ipairs.
        const char* calls;
    };
    // Similar input is handled differently by kind. A StatusBar with maxValue 100 alone gets the
    // bounds 0 and 100, but a Slider with one bound sets none and also drops its step and value.
    // An empty BarTexture makes no call, while an empty ColorWheelTexture calls its setter without
    // arguments. Colour parts left out are 0 and a missing alpha is 1, so g=1 with a=0.5 arrives
    // as 0,1,0,0.5. HighlightFont with both inherits and font makes two calls, and the one from
    // font comes last.
    const Case cases[] = {
        {"model kinds: file, fog, fog colour with its alpha default",
         R"(<Model file="a.mdx" scale="0.5" fogNear=" 2 " fogFar="8"><FogColor r="1" g="0.5"/></Model>)",
         R"(SetModel("a.mdx") SetModelScale(0.5) SetFogNear(2) SetFogFar(8) SetFogColor(1,0.5,0,1))"},
        {"player model too", R"(<PlayerModel fogFar="3"/>)", "SetFogFar(3)"},
        {"status bar: a missing bound is 0, a file wins over a colour, then colour-only, bar colour, value",
         R"(<StatusBar maxValue="100" orientation="VERTICAL" drawLayer="OVERLAY" defaultValue="25">
              <BarTexture file="bar.blp"><Color r="1"/></BarTexture>
              <BarTexture><Color g="1" a="0.5"/></BarTexture>
              <BarTexture/>
              <BarColor r="0.25" b="1"/>
            </StatusBar>)",
         R"(SetMinMaxValues(0,100) SetOrientation("VERTICAL") SetStatusBarTexture("bar.blp","OVERLAY") )"
         R"(SetStatusBarTexture(0,1,0,0.5) SetStatusBarColor(0.25,0,1,1) SetValue(25))"},
        {"status bar without bounds", R"(<StatusBar minValue="low"/>)", ""},
        {"slider: bounds, step, value, thumb file without a draw layer",
         R"(<Slider orientation="HORIZONTAL" minValue="0" maxValue="10" valueStep="1" defaultValue="5">
              <ThumbTexture file="thumb.blp"/>
            </Slider>)",
         R"(SetOrientation("HORIZONTAL") SetMinMaxValues(0,10) SetValueStep(1) SetValue(5) SetThumbTexture("thumb.blp"))"},
        {"slider with one bound sets neither bounds, step nor value",
         R"(<Slider minValue="0" valueStep="1" defaultValue="5"><ThumbTexture><Color r="1"/></ThumbTexture></Slider>)",
         "SetThumbTexture(1,0,0,1)"},
        {"colour picker: table order, a bare setter call, a file with the draw layer",
         R"(<ColorSelect drawLayer="BORDER">
              <ColorValueTexture file="value.blp"/>
              <ColorWheelTexture/>
              <ColorWheelThumbTexture><Color b="1"/></ColorWheelThumbTexture>
            </ColorSelect>)",
         R"(SetColorWheelTexture() SetColorWheelThumbTexture(0,0,1,1) SetColorValueTexture("value.blp","BORDER"))"},
        {"check button: state textures with the checked pair, checked, text, label fonts",
         R"(<CheckButton checked="1" text="Go">
              <DisabledCheckedTexture file="dc.blp"/>
              <NormalTexture file="n.blp"/>
              <CheckedTexture file="c.blp"/>
              <HighlightFont inherits="FontA" font="FontB"/>
            </CheckButton>)",
         R"(SetNormalTexture("n.blp") SetCheckedTexture("c.blp") SetDisabledCheckedTexture("dc.blp") )"
         R"(SetChecked(true) SetText("Go") SetHighlightFontObject("FontA") SetHighlightFontObject("FontB"))"},
        {"checked other than 1 or true is false", R"(<CheckButton checked="yes"/>)", "SetChecked(false)"},
        {"a plain button has no checked pair and ignores checked",
         R"(<Button checked="1"><CheckedTexture file="c.blp"/><PushedTexture file="p.blp"/></Button>)",
         R"(SetPushedTexture("p.blp"))"},
        {"an unnamed label sets the empty text and makes no font string",
         R"(<Button><ButtonText/><DisabledText inherits="Dim"/></Button>)",
         R"(SetText("") SetDisabledFontObject("Dim"))"},
        {"a named label is made, handed over and given its text",
         R"(<LootButton name="Loot"><ButtonText name="$parentText" text="Take"/></LootButton>)",
         R"(SetFontString(fontstring) SetText("Take"))"},
        {"edit box: trimmed integers, insets from AbsInset, flags only when present",
         R"(<EditBox letters=" 12 " historyLines="x" blinkSpeed="0.5" numeric="false" password="TRUE" ignoreArrows="1">
              <TextInsets left="9"><AbsInset left="1" right="2" bottom="4"/></TextInsets>
            </EditBox>)",
         "SetMaxLetters(12) SetBlinkSpeed(0.5) SetTextInsets(1,2,0,4) SetNumeric(false) SetPassword(true) "
         "SetAltArrowKeyMode(false)"},
        {"edit box integers beyond 64 bits count as absent; a plus sign is allowed",
         R"(<EditBox letters="99999999999999999999" historyLines="+3"/>)", "SetHistoryLines(3)"},
        {"edit box insets on the element itself", R"(<EditBox><TextInsets top="3"/></EditBox>)",
         "SetTextInsets(0,0,3,0)"},
        {"message frame: trimmed insert mode, no max lines, positive durations only",
         R"(<MessageFrame insertMode=" TOP " maxLines="5" displayDuration="-1" fadeDuration="2" fade="TRUE"/>)",
         R"(SetInsertMode("TOP") SetFadeDuration(2) SetFading(true))"},
        {"scrolling message frame: max lines above 0, no insert mode",
         R"(<ScrollingMessageFrame insertMode="TOP" maxLines="7" displayDuration="10" fade="0"/>)",
         "SetMaxLines(7) SetTimeVisible(10) SetFading(false)"},
        {"scrolling message frame with no lines", R"(<ScrollingMessageFrame maxLines="0" fadeDuration="0"/>)", ""},
        {"simple html: styles in document order, other children skipped, then the file",
         R"(<SimpleHTML hyperlinkFormat="[%s]" file="Hello">
              <FontStringHeader2 justifyH="LEFT" justifyV="TOP" spacing="2">
                <Color r="1"/>
                <Shadow><Color a="0.5"/><Offset><AbsDimension x="1"/></Offset></Shadow>
              </FontStringHeader2>
              <Texture file="skip.blp"/>
              <fontstring inherits="Body"/>
            </SimpleHTML>)",
         R"(SetHyperlinkFormat("[%s]") SetTextColor("H2",1,0,0,1) SetShadowColor("H2",0,0,0,0.5) )"
         R"(SetShadowOffset("H2",1,0) SetJustifyH("H2","LEFT") SetJustifyV("H2","TOP") SetSpacing("H2",2) )"
         R"(SetFontObject("P","Body") SetText("Hello"))"},
        {"a plain frame has no kind elements",
         R"(<Frame file="a.mdx" minValue="1" maxValue="2" letters="3"><BarTexture file="x"/></Frame>)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The loader is shared by all the cases, so the report is emptied first; otherwise a
        // message from one case would also fail those after it.
        loader.report = {};
        EXPECT_EQ(decorate(c.xml), c.calls);
        // Skipped or unreadable values in the table, such as minValue="low" or a negative
        // duration, must pass silently: neither errors nor warnings are expected for any case.
        EXPECT_EQ(loader.report.errors, std::vector<std::string>{});
        EXPECT_EQ(loader.report.warnings, std::vector<std::string>{});
    }
}

TEST_F(UiLoaderKindCalls, TexturesOfSlidersAndColourPickersAreLaidOutAndPublished) {
    decorate(R"(<Slider name="Vol" minValue="0">
                  <ThumbTexture name="$parentThumb" alphaMode="ADD">
                    <Size><AbsDimension x="12" y="20"/></Size>
                    <TexCoords left="0" right="0.5" top="0.25" bottom="1"/>
                  </ThumbTexture>
                </Slider>)");
    // The eight coordinates are the corners as x,y pairs, left side first: left/top 0,0.25,
    // left/bottom 0,1, right/top 0.5,0.25 and right/bottom 0.5,1. The global VolThumb must be the
    // very texture the getter returned, not a new one.
    EXPECT_EQ(fix.all("return VolThumb == THUMB, THUMB:GetWidth(), THUMB:GetHeight(), THUMB:GetBlendMode(), "
                      "THUMB:GetTexCoord()"),
              "true,12,20,ADD,0,0.25,0,1,0.5,0.25,0.5,1");

    // The new frame replaces F, and spy() makes a fresh WHEEL for it. Here the size stands on the
    // Size element itself, while the slider gives it in an AbsDimension child; both forms must
    // work.
    decorate(R"(<ColorSelect name="Pick"><ColorWheelTexture name="$parentWheel"><Size x="64" y="32"/></ColorWheelTexture></ColorSelect>)");
    EXPECT_EQ(fix.all("return PickWheel == WHEEL, WHEEL:GetWidth(), WHEEL:GetHeight()"), "true,64,32");
    EXPECT_EQ(loader.report.errors, std::vector<std::string>{});
    EXPECT_EQ(loader.report.warnings, std::vector<std::string>{});
}

TEST_F(UiLoaderKindCalls, AButtonLabelIsReanchoredLaidOutAndPublished) {
    decorate(R"(<Button name="Ok"><ButtonText name="$parentLabel"><Size x="40" y="10"/></ButtonText></Button>)");
    EXPECT_EQ(fix.all("return OkLabel == LABEL, OkLabel:GetName(), LABEL:GetWidth(), LABEL:GetNumPoints()"),
              "true,OkLabel,40,1");
    EXPECT_EQ(loader.report.errors, std::vector<std::string>{});
}

// Lower case is accepted, so justifyH="left" on NormalFont passes without a message. LEFTRIGHT is
// refused although it begins with a valid word, and TOP because it is a vertical one.
TEST_F(UiLoaderKindCalls, LabelJustificationTakesOnlyHorizontalWords) {
    // The horizontal words reach the label-font operation of the button widget; anything else is a
    // warning and no call.
    decorate(R"(<Button>
                  <NormalFont justifyH="left"/>
                  <HighlightText justifyH="LEFTRIGHT"/>
                  <DisabledFont justifyH="TOP"/>
                </Button>)",
             "<Button>");
    EXPECT_EQ(loader.report.errors, std::vector<std::string>{});
    // The warnings follow the document order of the children and name the child as well as the
    // frame label, so two bad values on one button can be told apart.
    EXPECT_EQ(loader.report.warnings,
              (std::vector<std::string>{
                  "<Button>: <HighlightText> justifyH=\"LEFTRIGHT\" is not a horizontal token \u2014 ignored",
                  "<Button>: <DisabledFont> justifyH=\"TOP\" is not a horizontal token \u2014 ignored"}));
}

// A refused scale makes no SetModelScale call. M1 is decorated twice with the same bad value but
// appears once in the warnings; M2 has its own label and so warns too. The value is quoted as
// written, with the trailing space of "big ".
TEST_F(UiLoaderKindCalls, ModelScaleMustBeAboveZeroAndWarnsOncePerLabel) {
    EXPECT_EQ(decorate(R"(<Model scale="0"/>)", "M1"), "");
    EXPECT_EQ(decorate(R"(<Model scale="0"/>)", "M1"), "");
    EXPECT_EQ(decorate(R"(<TabardModel scale="big "/>)", "M2"), "");
    EXPECT_EQ(loader.report.warnings, (std::vector<std::string>{"Frame M1: Invalid model scale: 0",
                                                                 "Frame M2: Invalid model scale: big "}));
}

TEST_F(UiLoaderKindCalls, SimpleHtmlFontsGoToFontObjectsOrToTheStyleFontParts) {
    // Registers the font object first; without it the name would be unknown and the SimpleHTML
    // below would warn instead of calling SetFontObject.
    loader.do_font(kinds_calls_element(R"(<Font name="GameFontNormalLarge" font="Fonts\big.ttf"/>)"));
    ASSERT_EQ(loader.report.errors, std::vector<std::string>{});
    // The font attribute on SimpleHTML itself is applied to all four styles, P, H1, H2 and H3,
    // before the children are read. FontStringHeader1 then sets H1 once more, which accounts for
    // the fifth call. The FontString child names a file and not a font object, so it adds no
    // SetFontObject call.
    EXPECT_EQ(decorate(R"(<SimpleHTML font="GameFontNormalLarge">
                            <FontStringHeader1 font="GameFontNormalLarge"/>
                            <FontString font="Fonts\body.ttf"><FontHeight val="12"/></FontString>
                          </SimpleHTML>)"),
              R"(SetFontObject("P","GameFontNormalLarge") SetFontObject("H1","GameFontNormalLarge") )"
              R"(SetFontObject("H2","GameFontNormalLarge") SetFontObject("H3","GameFontNormalLarge") )"
              R"(SetFontObject("H1","GameFontNormalLarge"))");
    // A font file goes to the style's font parts, an operation of the SimpleHTML widget not built yet.
    EXPECT_EQ(loader.report.errors,
              std::vector<std::string>{"F: <SimpleHTML> P font attrs: SimpleHTML text styles are not available"});

    // A font that names no font object warns once per font, whichever frame names it.
    EXPECT_EQ(decorate(R"(<SimpleHTML font="Nope"/>)", "A"), "");
    // Frame B stays silent because the warning is keyed by the font and A has already used it up;
    // the one message therefore carries A's label.
    EXPECT_EQ(decorate(R"(<SimpleHTML font="Nope"/>)", "B"), "");
    // An empty font name counts as not given: there is neither a call nor a warning.
    EXPECT_EQ(decorate(R"(<SimpleHTML font=""/>)", "C"), "");
    EXPECT_EQ(loader.report.warnings,
              std::vector<std::string>{"A: <SimpleHTML font=\"Nope\">: couldn't find font object"});
}

TEST_F(UiLoaderKindCalls, LookedUpMethodsThatAreNotFunctionsAreReported) {
    // The broken fields are set after spy(), which needs the real CreateFontString to build its
    // own LABEL. A number and a string stand where functions are expected, one for a method that
    // makes a region and one for a style setter.
    ASSERT_EQ(fix.all("F = CreateFrame('Button', 'B') spy(F) rawset(F, 'CreateFontString', 7) "
                      "G = CreateFrame('SimpleHTML') spy(G) rawset(G, 'SetShadowOffset', 'x')"),
              "");
    lua_getglobal(fix.L(), "F");
    const ld::LuaRef button = ld::LuaRef::pop(fix.L());
    lua_getglobal(fix.L(), "G");
    const ld::LuaRef html = ld::LuaRef::pop(fix.L());
    // With no font string created there is nothing to hand over, so SetFontString is not called,
    // but the loader goes on and still sets the text.
    loader.decorate_kind_elements(kinds_calls_element(R"(<Button><ButtonText name="$parentText" text="t"/></Button>)"),
                                  button, "B", "B");
    // Both frames were prepared before either was decorated, so CALLS now collects the calls of
    // the button and of this frame in one list.
    loader.decorate_kind_elements(
        kinds_calls_element(R"(<SimpleHTML><FontString><Shadow><Offset x="1" y="2"/></Shadow></FontString></SimpleHTML>)"),
        html, "Top", "<SimpleHTML>");
    // The two failures land in different lists: being unable to create the label's font string is
    // a warning, while a failing style setter is an error. Each names the method that was looked
    // up, and the type found in its place.
    EXPECT_EQ(loader.report.warnings,
              std::vector<std::string>{
                  "B: ButtonText CreateFontString: attempt to call a integer value (function 'CreateFontString')"});
    EXPECT_EQ(loader.report.errors,
              std::vector<std::string>{
                  "<SimpleHTML>: SetShadowOffset: attempt to call a string value (function 'SetShadowOffset')"});
    // The label still gets its text and its region.
    EXPECT_EQ(fix.first("return calls()"), R"(SetText("t"))");
}

}  // namespace
