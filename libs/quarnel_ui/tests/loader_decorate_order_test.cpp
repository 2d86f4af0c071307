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
// decoration uses in CALLS, as "Name:Method(arg,...)".
constexpr std::string_view kCallLog = R"lua(
CALLS = {}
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
        local original = object[method]
        if original then
            object[method] = function(self, ...)
                record(who, method, arg)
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
    "SetBackdropColor", "SetBackdropBorderColor", "SetScript", "SetScrollChild",
}
local create = CreateFrame
CreateFrame = function(kind, name, parent)
    local frame = create(kind, name, parent)
    local who = name or ("<" .. kind .. ">")
    logged(frame, who, frame_methods)
    region_maker(frame, who, "CreateTexture")
    region_maker(frame, who, "CreateFontString")
    region_maker(frame, who, "CreateTitleRegion")
    return frame
end
)lua";

class UiDecorate : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(fix.all(kCallLog), ""); }

    // Walks the document (its frames are made and decorated) and answers the call log.
    std::vector<std::string> load(std::string_view xml) {
        auto document = quarnel_ui::framexml::parse(xml);
        EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().message());
        if (document) loader.load_doc(*document);
        return calls();
    }

    std::vector<std::string> calls() {
        std::vector<std::string> out;
        lua_State* L = fix.L();
        lua_getglobal(L, "CALLS");
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            out.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return out;
    }

    ObjectHost fix;
    ld::Loader loader{fix.L(), [](std::string_view) { return std::optional<std::string>(); }, "", ""};
};

using Calls = std::vector<std::string>;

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

}  // namespace
