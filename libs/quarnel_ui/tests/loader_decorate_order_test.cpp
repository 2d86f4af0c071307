// Frame decoration as the frames see it: the methods the loader calls on a frame while it builds it
// from a layout document, recorded in a log, in their fixed order and ending in the frame's OnLoad
// (after the OnLoad of every child frame); and what a decorated frame looks like afterwards.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"

namespace {

namespace ld = quarnel_ui::loader;
using quarnel_ui::script::testing::ObjectHost;

// Every frame CreateFrame makes (and every region a frame makes) records its calls of the methods
// decoration uses in CALLS, as "Name:Method(arg,...)". A method named in FAILING raises after it is
// recorded; a method named in STUBS that the object lacks is recorded and does nothing; with
// SCROLL_CHILD_METHOD set, scroll frames get a SetScrollChild that keeps the child.
constexpr std::string_view kCallLog = R"lua(
CALLS = {}
FAILING = {}
STUBS = {}
local function shown(v)
    if type(v) == "table" then return LOGNAME[v] or "table" end
    if type(v) == "function" then return "function" end
    return tostring(v)
end
LOGNAME = {}
local function record(who, method, args)
    local parts = {}
    for i = 1, args.n do parts[i] = shown(args[i]) end
    table.insert(CALLS, who .. ":" .. method .. "(" .. table.concat(parts, ",") .. ")")
end
local function logged(object, who, methods)
    LOGNAME[object] = who
    for _, method in ipairs(methods) do
        local original = object[method] or (STUBS[method] and function() end)
        if original then
            object[method] = function(self, ...)
                record(who, method, arg)
                if FAILING[method] then error(method .. " refused", 0) end
                return original(self, unpack(arg, 1, arg.n))
            end
        end
    end
end
local region_methods = { "Hide", "SetAlpha" }
local function region_maker(frame, who, method)
    local original = frame[method]
    frame[method] = function(self, ...)
        record(who, method, arg)
        local region = original(self, unpack(arg, 1, arg.n))
        if region then logged(region, region:GetName() or (who .. "." .. method), region_methods) end
        return region
    end
end
local frame_methods = {
    "Hide", "SetFrameStrata", "SetFrameLevel", "SetAlpha", "SetID", "SetClampedToScreen", "EnableMouse",
    "SetHitRectInsets", "SetMinResize", "SetMaxResize", "SetMovable", "SetResizable", "SetToplevel",
    "EnableKeyboard", "EnableMouseWheel", "SetWidth", "SetHeight", "SetAllPoints", "SetPoint", "SetBackdrop",
    "SetBackdropColor", "SetBackdropBorderColor", "SetScript", "SetScrollChild", "SetMinMaxValues", "SetValue",
}
local create = CreateFrame
CreateFrame = function(kind, name, parent)
    local frame = create(kind, name, parent)
    local who = name or ("<" .. kind .. ">")
    if SCROLL_CHILD_METHOD and kind == "ScrollFrame" then
        frame.SetScrollChild = function(self, child) self.scroll_child = child end
    end
    logged(frame, who, frame_methods)
    region_maker(frame, who, "CreateTexture")
    region_maker(frame, who, "CreateFontString")
    region_maker(frame, who, "CreateTitleRegion")
    return frame
end
)lua";

// One host with the call log and a loader over it.
struct DecorationRun {
    // The members are built before this body runs, so CreateFrame is replaced only after the
    // loader exists. The log depends on the loader reaching the global CreateFrame when it builds
    // a frame, not keeping the earlier function. The chunk returns no values, which all() answers
    // as an empty string.
    DecorationRun() { EXPECT_EQ(fix.all(kCallLog), ""); }

    // Walks the document (its frames are made and decorated) and answers the call log.
    std::vector<std::string> load(std::string_view xml) {
        auto document = quarnel_ui::framexml::parse(xml);
        // EXPECT is used because the ASSERT macros need a function returning void. A document that
        // fails to parse therefore marks the test failed, skips load_doc and still answers the log
        // as it stands.
        EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().message());
        if (document) loader.load_doc(*document);
        // CALLS is not cleared between loads, so a second load on the same run would answer the
        // earlier calls as well.
        return calls();
    }

    // Copies the Lua table CALLS into C++ strings and leaves the Lua stack as it found it. Entries
    // must be strings; the ones a handler inserts itself, such as "Deco OnLoad", stand among the
    // recorded calls in the order they happened.
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        lua_State* L = fix.L();
        lua_getglobal(L, "CALLS");
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            // The string is copied before the pop, since Lua only guarantees the pointer while the
            // value stays on the stack.
            out.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return out;
    }

    [[nodiscard]] const ld::LoadReport& report() const { return loader.report; }

    // Must stay declared before the loader: members are initialised in declaration order and the
    // loader's initialiser takes its Lua state from here. Destruction runs in reverse, so the
    // loader goes first.
    ObjectHost fix;
    // The callback answers an empty optional whatever it is asked, so everything a test builds has
    // to stand in the XML text it passes to load().
    ld::Loader loader{fix.L(), [](std::string_view) { return std::optional<std::string>(); }, "", ""};
};

// GoogleTest makes a new fixture for each test, so each one starts with its own Lua state, log and
// report. Tests that loop over cases build a further DecorationRun per case for the same reason.
class UiDecorate : public ::testing::Test, protected DecorationRun {};

using Calls = std::vector<std::string>;

// The calls of one object in the log.
Calls calls_of(const Calls& log, std::string_view who) {
    Calls out;
    // The colon keeps names that merely begin alike apart: "Deco:" matches "Deco:Hide()" but
    // neither "DecoBg:Hide()" nor "DecoChild OnLoad". Lines a handler writes without a colon after
    // the name are dropped too. Error reports start with the same "Name:" form, so this also
    // filters those.
    const std::string prefix = std::string(who) + ":";
    for (const auto& line : log) {
        if (line.starts_with(prefix)) out.push_back(line);
    }
    return out;
}

// Compares the whole log, so an extra, missing or moved call fails just as a wrong argument does.
// When a decoration step is added to the loader, its place in the sequence has to be entered here.
TEST_F(UiDecorate, AppliesEveryRowInItsFixedOrderEndingInOnLoad) {
    // The elements stand in an order of their own; decoration keeps its fixed one.
    const auto log = load(R"(<Ui>
<Frame name="Deco" hidden="true" frameStrata="HIGH" frameLevel="3" alpha="0.5" id="7" clampedToScreen="true"
       enableMouse="true" movable="true" resizable="true" toplevel="true" enableKeyboard="true" setAllPoints="true">
  <Scripts>
    <OnLoad>table.insert(CALLS, this:GetName() .. " OnLoad")</OnLoad>
    <OnEnter>local x = 1</OnEnter>
  </Scripts>
  <Frames>
    <Frame name="$parentChild">
      <Scripts><OnLoad>table.insert(CALLS, this:GetName() .. " OnLoad")</OnLoad></Scripts>
    </Frame>
  </Frames>
  <Backdrop bgFile="Bg" edgeFile="Edge" tile="true">
    <Color r="1" g="0" b="0" a="0.5"/>
    <BorderColor r="0" g="1" b="0"/>
  </Backdrop>
  <Layers>
    <Layer level="BACKGROUND"><Texture name="$parentBg" hidden="TRUE" alpha=" 0.25 "/></Layer>
    <Layer><FontString name="$parentText"/></Layer>
  </Layers>
  <TitleRegion/>
  <Anchors><Anchor point="TOPLEFT"><Offset><AbsDimension x="5" y="-6"/></Offset></Anchor></Anchors>
  <Size><AbsDimension x="100" y="50"/></Size>
  <ResizeBounds><minResize><AbsDimension x="10" y="20"/></minResize></ResizeBounds>
  <HitRectInsets><AbsInset left="1" right="2" top=" 3 " bottom="x"/></HitRectInsets>
</Frame>
</Ui>)");
    // Several rows come from defaults, not from the document. Only minResize is written, yet
    // SetMaxResize(0,0) follows; the inset " 3 " reads as 3 and "x" as 0; the layer without a
    // level gives ARTWORK; the border colour without an alpha gets 1. The second EnableMouse(true)
    // comes from setting OnEnter, not from the attribute. The child is built only after the
    // parent's scripts are set, but its OnLoad still runs before the parent's.
    const Calls expected{
        "Deco:Hide()",
        "Deco:SetFrameStrata(HIGH)",
        "Deco:SetFrameLevel(3)",
        "Deco:SetAlpha(0.5)",
        "Deco:SetID(7)",
        "Deco:SetClampedToScreen(true)",
        "Deco:EnableMouse(true)",
        "Deco:SetHitRectInsets(1,2,3,0)",
        "Deco:SetMinResize(10,20)",
        "Deco:SetMaxResize(0,0)",
        "Deco:SetMovable(true)",
        "Deco:SetResizable(true)",
        "Deco:SetToplevel(true)",
        "Deco:EnableKeyboard(true)",
        "Deco:SetWidth(100)",
        "Deco:SetHeight(50)",
        "Deco:SetAllPoints()",
        "Deco:SetPoint(TOPLEFT,nil,TOPLEFT,5,-6)",
        "Deco:CreateTexture(DecoBg,BACKGROUND)",
        "DecoBg:Hide()",
        "DecoBg:SetAlpha(0.25)",
        "Deco:CreateFontString(DecoText,ARTWORK)",
        "Deco:SetBackdrop(table)",
        "Deco:SetBackdropColor(1,0,0,0.5)",
        "Deco:SetBackdropBorderColor(0,1,0,1)",
        "Deco:CreateTitleRegion()",
        "Deco:SetScript(OnLoad,function)",
        "Deco:SetScript(OnEnter,function)",
        "Deco:EnableMouse(true)",
        "DecoChild:SetScript(OnLoad,function)",
        "DecoChild OnLoad",
        "Deco OnLoad",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(loader.report.errors, std::vector<std::string>{});
    EXPECT_EQ(loader.report.warnings, std::vector<std::string>{});
}

TEST_F(UiDecorate, KindElementsComeBetweenTheTitleRegionAndTheScripts) {
    // Status bar methods belong to a widget kind built elsewhere; stand-ins take the calls here.
    ASSERT_EQ(fix.all("STUBS.SetMinMaxValues = true STUBS.SetValue = true"), "");
    const auto log = load(R"(<Ui><StatusBar name="Bar" minValue="0" maxValue="10" defaultValue="4">
  <Scripts><OnLoad>table.insert(CALLS, "Bar OnLoad")</OnLoad></Scripts>
  <TitleRegion/>
  <Size x="8" y="2"/>
</StatusBar></Ui>)");
    // The document puts the scripts first and the size last, so this order can only come from the
    // loader. The range is set before the value, and both before the scripts.
    EXPECT_EQ(calls_of(log, "Bar"), (Calls{"Bar:SetWidth(8)", "Bar:SetHeight(2)", "Bar:CreateTitleRegion()",
                                           "Bar:SetMinMaxValues(0,10)", "Bar:SetValue(4)",
                                           "Bar:SetScript(OnLoad,function)"}));
    // "Bar OnLoad" has no colon after the name, so calls_of leaves it out and it is checked
    // separately. As the last entry of the log it also shows that nothing is called on the bar
    // after its OnLoad.
    EXPECT_EQ(log.back(), "Bar OnLoad");
}

// A value that does not read as its type leads to no call at all, mostly without a warning. Only
// the unknown strata and the anchor without a point are expected to warn.
TEST_F(UiDecorate, ReadsAttributeValuesStrictly) {
    struct Case {
        std::string_view body;  // attributes and children of <Frame name="F">
        Calls calls;
        std::vector<std::string> warnings;
    };
    // Frame attributes take a leading plus sign but no surrounding space: "+3" gives 3, while " 3"
    // and "0.5 " are dropped. Inset values are looser, so " 2 " gives 2. The id has twenty digits,
    // too many for a 64-bit integer, and is dropped, not clamped. "false" makes no call, so
    // SetResizable(false) is never expected. A second Size with only x changes the width to 30 and
    // leaves the height call of 20 alone.
    const std::vector<Case> cases{
        {R"(hidden="TRUE">)", {"F:Hide()"}, {}},
        {R"(hidden="yes">)", {}, {}},
        {R"(frameLevel=" 3">)", {}, {}},
        {R"(frameLevel="+3">)", {"F:SetFrameLevel(3)"}, {}},
        {R"(frameLevel="-">)", {}, {}},
        {R"(id="99999999999999999999">)", {}, {}},
        {R"(alpha="0.5 ">)", {}, {}},
        {R"(alpha="+0.25">)", {"F:SetAlpha(0.25)"}, {}},
        {R"(movable="1" resizable="false">)", {}, {}},
        {R"(frameStrata="LOUD">)", {}, {"F: Unknown frame strata: LOUD"}},
        {R"(><Size x="10" y="20"/><Size><AbsDimension x="30"/></Size>)",
         {"F:SetWidth(10)", "F:SetHeight(20)", "F:SetWidth(30)"},
         {}},
        {R"(><HitRectInsets left=" 2 "/>)", {"F:SetHitRectInsets(2,0,0,0)"}, {}},
        {R"(><ResizeBounds><maxResize x="5" y="6"/></ResizeBounds>)",
         {"F:SetMinResize(0,0)", "F:SetMaxResize(5,6)"},
         {}},
        {R"(><Anchors><Anchor relativePoint="TOP"/></Anchors>)", {}, {"F: <Anchor> without a point; skipped"}},
        {R"(><Anchors><Anchor point="TOP"/><Anchor point="LEFT" relativePoint="RIGHT"/></Anchors>)",
         {"F:SetPoint(TOP,nil,TOP,0,0)", "F:SetPoint(LEFT,nil,RIGHT,0,0)"},
         {}},
    };
    for (const auto& c : cases) {
        // A new run per case: the log, the report and the global F would otherwise carry over from
        // the case before.
        DecorationRun run;
        // The body closes the start tag itself, because a case may hold attributes, child elements
        // or both. A new case without its own ">" would not parse.
        const std::string xml = std::string("<Ui><Frame name=\"F\" ") + std::string(c.body) + "</Frame></Ui>";
        EXPECT_EQ(calls_of(run.load(xml), "F"), c.calls) << c.body;
        EXPECT_EQ(run.report().warnings, c.warnings) << c.body;
        EXPECT_EQ(run.report().errors, std::vector<std::string>{}) << c.body;
    }
}

TEST_F(UiDecorate, FailingCallsAreReportedAndDecorationGoesOn) {
    // Unlike STUBS, FAILING is read at the time of each call. The wrapper records the call first
    // and then raises in place of the real method, so a refused call still shows in the log but
    // has no effect on the frame.
    ASSERT_EQ(fix.all("FAILING.Hide = true FAILING.SetWidth = true"), "");
    const auto log = load(R"(<Ui><Frame name="F" hidden="true">
  <Size x="10" y="20"/>
  <Scripts><OnLoad>table.insert(CALLS, "loaded") error("late")</OnLoad></Scripts>
</Frame></Ui>)");
    // A refused Hide and a refused SetWidth each cost only their own call: SetHeight, the scripts
    // and OnLoad still follow. "loaded" is logged because the handler inserts it before it raises.
    EXPECT_EQ(log, (Calls{"F:Hide()", "F:SetWidth(10)", "F:SetHeight(20)", "F:SetScript(OnLoad,function)", "loaded"}));
    // An ASSERT, because the lines below index the three entries.
    ASSERT_EQ(loader.report.errors.size(), 3U);
    EXPECT_EQ(loader.report.errors[0], "F: Hide: Hide refused");
    EXPECT_EQ(loader.report.errors[1], "F: SetWidth: SetWidth refused");
    // The first two messages can be compared whole since they are raised with level 0, which adds
    // no position. This one comes from a plain error("late"), where Lua puts the chunk and line in
    // front, so only its start and the word itself are checked.
    EXPECT_TRUE(loader.report.errors[2].starts_with("F: OnLoad: ")) << loader.report.errors[2];
    EXPECT_NE(loader.report.errors[2].find("late"), std::string::npos);
    // The height reached the real method although the width call just before it failed.
    EXPECT_EQ(fix.all("return F:GetHeight()"), "20");
}

// OnLoad is set on the frame each time it is written but run once, after decoration, and only the
// last one counts. With "first" and then "second", SetScript is called twice and only "second"
// runs; an empty OnLoad after "first" leaves nothing to run.
TEST_F(UiDecorate, ScriptsSetHandlersAndHoldTheLastOnLoad) {
    struct Case {
        std::string_view scripts;  // the <Scripts> blocks of <Frame name="F">
        Calls calls;
    };
    // Some handler names also switch on input right after their SetScript: OnMouseWheel the wheel,
    // OnDragStart the mouse, onkeydown and OnChar the keyboard, OnShow nothing. The name is
    // matched without regard to case but passed on as written. An empty OnChar sets nil and still
    // enables the keyboard, so the switch follows the element and not its body.
    const std::vector<Case> cases{
        {"<Scripts><OnLoad/></Scripts>", {"F:SetScript(OnLoad,nil)"}},
        {R"(<Scripts><OnLoad>table.insert(CALLS, "first")</OnLoad></Scripts>
            <Scripts><OnLoad>table.insert(CALLS, "second")</OnLoad></Scripts>)",
         {"F:SetScript(OnLoad,function)", "F:SetScript(OnLoad,function)", "second"}},
        {R"(<Scripts><OnLoad>table.insert(CALLS, "first")</OnLoad><OnLoad/></Scripts>)",
         {"F:SetScript(OnLoad,function)", "F:SetScript(OnLoad,nil)"}},
        {"<Scripts><OnMouseWheel>x = 1</OnMouseWheel><onkeydown>x = 2</onkeydown></Scripts>",
         {"F:SetScript(OnMouseWheel,function)", "F:EnableMouseWheel(true)", "F:SetScript(onkeydown,function)",
          "F:EnableKeyboard(true)"}},
        {"<Scripts><OnDragStart>x = 1</OnDragStart><OnShow>x = 2</OnShow><OnChar/></Scripts>",
         {"F:SetScript(OnDragStart,function)", "F:EnableMouse(true)", "F:SetScript(OnShow,function)",
          "F:SetScript(OnChar,nil)", "F:EnableKeyboard(true)"}},
        // The handler runs as the frame, without an event name.
        {R"(<Scripts><OnLoad>table.insert(CALLS, this:GetName() .. " " .. tostring(event))</OnLoad></Scripts>)",
         {"F:SetScript(OnLoad,function)", "F nil"}},
    };
    for (const auto& c : cases) {
        DecorationRun run;
        const std::string xml = std::string("<Ui><Frame name=\"F\">") + std::string(c.scripts) + "</Frame></Ui>";
        const auto log = run.load(xml);
        Calls seen;
        for (const auto& line : log) {
            if (!line.starts_with("F:GetName")) seen.push_back(line);
        }
        // The whole log is compared, not calls_of, because lines such as "second" and "F nil" come
        // from the handlers and carry no "F:" prefix.
        EXPECT_EQ(seen, c.calls) << c.scripts;
        EXPECT_EQ(run.report().errors, std::vector<std::string>{}) << c.scripts;
    }
}

// Frames A and B use the same unsupported handler, and only A, the first, is named in a warning.
// The first frame's handler fails to compile, which is reported as an error and does not keep the
// later frames from being built.
TEST_F(UiDecorate, HandlerFaultsNameTheChunkAndWarnOncePerHandler) {
    load(R"(<Ui>
<Frame><Scripts><OnLoad>this is not Lua</OnLoad></Scripts></Frame>
<Frame name="A"><Scripts><OnNoSuchThing>x = 1</OnNoSuchThing></Scripts></Frame>
<Frame name="B"><Scripts><OnNoSuchThing>x = 1</OnNoSuchThing></Scripts></Frame>
</Ui>)");
    ASSERT_EQ(loader.report.errors.size(), 1U);
    // An unnamed frame appears in two forms: as <Frame> in the report's prefix and as <unnamed> in
    // the chunk name. Lua adds the [string "..."] wrapping and the line number, which counts from
    // the start of the handler's text.
    EXPECT_TRUE(loader.report.errors[0].starts_with(R"(<Frame>: compiling <OnLoad>: [string "<unnamed>:OnLoad"]:1:)"))
        << loader.report.errors[0];
    ASSERT_EQ(loader.report.warnings.size(), 1U);
    EXPECT_TRUE(loader.report.warnings[0].starts_with(R"(A: SetScript("OnNoSuchThing") unsupported in v1: )"))
        << loader.report.warnings[0];
}

TEST_F(UiDecorate, ChildrenAndRegionsResolveParentNames) {
    load(R"(<Ui>
<Frame name="Top1">
  <Frames>
    <Frame>
      <Layers><Layer><Texture name="$parentTex"/></Layer></Layers>
      <Frames><Frame name="$parentInner"/></Frames>
    </Frame>
    <Frame name="$parentB">
      <Anchors><Anchor point="TOP" relativeTo="$parent"/></Anchors>
    </Frame>
  </Frames>
</Frame>
</Ui>)");
    EXPECT_EQ(loader.report.errors, std::vector<std::string>{});
    EXPECT_EQ(loader.report.warnings, std::vector<std::string>{});
    // The unnamed child passes its parent's name on to its own texture and child frame.
    EXPECT_EQ(fix.all(R"(return Top1Tex:GetParent():GetParent() == Top1, Top1Inner:GetParent():GetParent() == Top1,
                             Top1Tex:GetDrawLayer())"),
              "true,true,ARTWORK");
    // "$parent" in a frame's own anchor is its parent.
    EXPECT_EQ(fix.all("local p, r, rp = Top1B:GetPoint(1) return p, r == Top1, rp"), "TOP,true,TOP");
}

TEST_F(UiDecorate, AnAnchorWithoutRelativeToIsToWhatGetParentAnswers) {
    // The frame's own GetParent is asked; a failing one and one that gives no table both mean nil,
    // and neither is reported.
    EXPECT_EQ(fix.all(R"(local make = CreateFrame
CreateFrame = function(kind, name, parent)
    local frame = make(kind, name, parent)
    if name == "Failing" then frame.GetParent = function() error("no parent", 0) end
    elseif name == "Texty" then frame.GetParent = function() return "a string" end
    elseif name == "Adopted" then frame.GetParent = function() return Other end end
    return frame
end)"),
              "");
    const auto log = load(R"(<Ui>
<Frame name="Host"/>
<Frame name="Other"/>
<Frame name="Plain" parent="Host"><Anchors><Anchor point="TOP"/></Anchors></Frame>
<Frame name="Failing" parent="Host"><Anchors><Anchor point="TOP"/></Anchors></Frame>
<Frame name="Texty" parent="Host"><Anchors><Anchor point="TOP"/></Anchors></Frame>
<Frame name="Adopted" parent="Host"><Anchors><Anchor point="LEFT" relativePoint="RIGHT"/></Anchors></Frame>
</Ui>)");
    // Adopted has Host as its parent attribute but is anchored to Other, which shows that the
    // method's answer decides. The frame names appear here because the log keeps a name for every
    // frame it wraps; an unknown table would print as "table".
    const Calls anchors = {"Plain:SetPoint(TOP,Host,TOP,0,0)", "Failing:SetPoint(TOP,nil,TOP,0,0)",
                           "Texty:SetPoint(TOP,nil,TOP,0,0)", "Adopted:SetPoint(LEFT,Other,RIGHT,0,0)"};
    Calls seen;
    for (const auto& line : log)
        if (line.find(":SetPoint(") != std::string::npos) seen.push_back(line);
    EXPECT_EQ(seen, anchors);
    EXPECT_EQ(loader.report.errors, std::vector<std::string>{});
    EXPECT_EQ(loader.report.warnings, std::vector<std::string>{});
}

// An anchor whose target does not exist yet is held until its own frame has been built, children
// included. HostKid exists by then; Late is made only after Early is finished, so Early gets a
// warning and no point.
TEST_F(UiDecorate, AnchorsToLaterFramesWaitForTheEndOfTheFrame) {
    load(R"(<Ui>
<Frame name="Host">
  <Anchors><Anchor point="CENTER" relativeTo="HostKid"/></Anchors>
  <Frames><Frame name="$parentKid"/></Frames>
</Frame>
<Frame name="Early"><Anchors><Anchor point="TOP" relativeTo="Late"/></Anchors></Frame>
<Frame name="Late"/>
</Ui>)");
    EXPECT_EQ(fix.all("local p, r = Host:GetPoint(1) return p, r == HostKid, Early:GetNumPoints()"), "CENTER,true,0");
    EXPECT_EQ(loader.report.warnings, std::vector<std::string>{"Early: Couldn't find relative frame: Late"});
    // An anchor that could not be resolved is dropped after its warning and not kept for a later
    // try, even though Late exists by the end of the document.
    EXPECT_TRUE(loader.deferred_anchors.empty());
}

TEST_F(UiDecorate, LayersTakeOnlyTexturesAndFontStrings) {
    const auto log = load(R"(<Ui><Frame name="F">
  <Layers>
    <Layer level="OVERLAY"><Frame name="Stray"/><FontString name="$parentLabel" alpha="bad"/></Layer>
  </Layers>
  <FontString name="$parentDirect"/>
</Frame></Ui>)");
    // The region wrappers record CreateFontString under the frame's name. FDirect stands outside
    // the layers and is still expected on OVERLAY, unlike the ARTWORK that a Layer without a level
    // gives.
    EXPECT_EQ(calls_of(log, "F"), (Calls{"F:CreateFontString(FLabel,OVERLAY)", "F:CreateFontString(FDirect,OVERLAY)"}));
    // The stray frame is the only thing warned about: the unreadable alpha of FLabel adds no
    // entry, and the font string beside the stray frame is still made.
    EXPECT_EQ(loader.report.warnings,
              std::vector<std::string>{"F: <Layer> child <Frame> is not a Texture/FontString; skipped"});
    EXPECT_EQ(fix.all("return Stray == nil, FLabel:GetDrawLayer(), FDirect:GetParent() == F"), "true,OVERLAY,true");
}

TEST_F(UiDecorate, BackdropTableCarriesTheElementsValues) {
    load(R"(<Ui><Frame name="F">
  <Backdrop bgFile="Bg" edgeFile="Edge" tile="false">
    <EdgeSize><AbsValue val="16"/></EdgeSize>
    <TileSize val="32"/>
    <BackgroundInsets><AbsInset left="1" right=" 2 " top="x"/></BackgroundInsets>
    <Color r="1" g="0" b="1"/>
  </Backdrop>
</Frame></Ui>)");
    EXPECT_EQ(loader.report.errors, std::vector<std::string>{});
    // Sizes may be written as an AbsValue child (16) or as val on the element itself (32).
    // tile="false" leaves the field nil, not false. The insets follow the number reading used for
    // hit rectangles: " 2 " gives 2, while "x" and the missing bottom both give 0.
    EXPECT_EQ(fix.all(R"(local b = F:GetBackdrop()
        return b.bgFile, b.edgeFile, tostring(b.tile), b.edgeSize, b.tileSize,
               b.insets.left, b.insets.right, b.insets.top, b.insets.bottom)"),
              "Bg,Edge,nil,16,32,1,2,0,0");
    // The colour is written without an alpha, which is filled in as 1.
    EXPECT_EQ(fix.all("return F:GetBackdropColor()"), "1,0,1,1");
}

TEST_F(UiDecorate, ScrollChildIsBuiltAndHandedToTheScrollFrame) {
    struct Case {
        bool method;           // whether scroll frames have SetScrollChild
        std::string_view body;  // children of <ScrollFrame name="S">
        std::vector<std::string> errors;
        // Holds two answers: whether S was handed SKid, and whether SKid exists with S as its
        // parent. "false,true" is the case where the child was built but the scroll frame had no
        // method to take it.
        std::string_view child;  // what S.scroll_child is afterwards
    };
    const std::vector<Case> cases{
        {true, R"(<ScrollChild><Frame name="$parentKid"/><Frame name="Ignored"/></ScrollChild>)", {}, "true,true"},
        {true,
         "<ScrollChild/>",
         {"S: <ScrollChild> is empty \u2014 a ScrollFrame with no child has no scroll "
          "range at all"},
         "false,false"},
        {false,
         R"(<ScrollChild><Frame name="$parentKid"/></ScrollChild>)",
         {"S: <ScrollChild>: attempt to call a nil value (function 'SetScrollChild')"},
         "false,true"},
    };
    for (const auto& c : cases) {
        DecorationRun run;
        if (c.method) {
            // Has to be set between making the run and loading, since the replaced CreateFrame
            // reads it when it makes the scroll frame.
            ASSERT_EQ(run.fix.all("SCROLL_CHILD_METHOD = true"), "");
        }
        run.load(std::string("<Ui><ScrollFrame name=\"S\">") + std::string(c.body) + "</ScrollFrame></Ui>");
        EXPECT_EQ(run.report().errors, c.errors) << c.body;
        EXPECT_EQ(run.fix.all("return S.scroll_child ~= nil and S.scroll_child == SKid, SKid ~= nil and SKid:GetParent() == S"),
                  c.child)
            << c.body;
        // Only the first frame in a ScrollChild is built. The second is passed over without an
        // error, as the empty error list of the first case shows.
        EXPECT_EQ(run.fix.all("return Ignored == nil"), "true");
    }
}

TEST_F(UiDecorate, DirectFontStringsByKind) {
    const auto log = load(R"(<Ui>
<EditBox name="E"><FontString name="$parentText"/></EditBox>
<SimpleHTML name="H"><FontString font="Fonts\x.ttf"/></SimpleHTML>
</Ui>)");
    // The edit box lays the written font string out on its own text region and adopts it.
    EXPECT_EQ(calls_of(log, "E"), Calls{});
    // The FontString of the SimpleHTML frame likewise reaches none of the recorded methods, so no
    // separate region is created through CreateFontString.
    EXPECT_EQ(calls_of(log, "H"), Calls{});
    EXPECT_EQ(calls_of(loader.report.errors, "E"), Calls{});
}

TEST_F(UiDecorate, ATemplateHoldingItselfStopsAtTheNestingBound) {
    // Each child frame inherits the template that holds it: without a bound this never ends.
    load(R"(<Ui>
<Frame name="Loop" virtual="true"><Frames><Frame name="$parentIn" inherits="Loop"/></Frames></Frame>
<Frame name="Start" inherits="Loop"/>
</Ui>)");
    // A single error: the refusal is reported once at the innermost level and not again by each of
    // the frames around it.
    ASSERT_EQ(loader.report.errors.size(), 1U);
    std::string innermost = "Start";
    // Start is level 1 and each level adds "In", so 127 rounds give the name of the frame at level
    // 128, the last one built. The error carries this name because it is the frame whose child was
    // refused. A change of the bound needs the loop limit and the message changed together.
    for (int level = 1; level < 128; ++level) innermost += "In";
    EXPECT_EQ(loader.report.errors[0], innermost + ": <Frame> not built: frames nested deeper than 128 levels");
    // Cutting the last two characters gives the name at level 127, which must be the parent;
    // adding "In" gives level 129, which must not exist. Together they place the stop at exactly
    // 128.
    EXPECT_EQ(fix.all("return " + innermost + ":GetParent():GetName() == \"" + innermost.substr(0, innermost.size() - 2) +
                      "\", " + innermost + "In == nil"),
              "true,true");
}

}  // namespace
