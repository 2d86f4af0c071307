// Button state textures: each child of the tag goes through the button's setter and then the region
// its getter gives back, in the fixed order of the helper, on a real Button frame whose state-texture
// pair is written here (the frame model has none yet) and whose texture is a real region.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader_calls_fixture.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::loader {
namespace {

using testing::CallHost;
using testing::element_of;
using Lines = std::vector<std::string>;

// `state_button(name, setter, getter)`: a spied Button named `name` whose setter logs, makes one
// texture on first use and gives it the file (an empty path clears it), and whose getter gives that
// texture, spied as "tex".
constexpr std::string_view kStateButton = R"lua(
function state_button(name, setter, getter)
    local real = CreateFrame("Button", name)
    local button = spy(real, "btn")
    local texture
    rawset(button, setter, function(self, file)
        log_call("btn", setter, rawequal(self, button), {n = 1, file})
        if not texture then texture = spy(real:CreateTexture(), "tex") end
        if file ~= "" then texture:SetTexture(file) end
    end)
    rawset(button, getter, function(self) return texture end)
    return button
end
)lua";

struct StateHost : CallHost {
    StateHost() { EXPECT_TRUE(run(kStateButton)); }

    LuaRef button(const std::string& name, const std::string& setter, const std::string& getter) {
        const auto made = run("Made = state_button('" + name + "', '" + setter + "', '" + getter + "')");
        EXPECT_TRUE(made.has_value()) << made.error();
        take_log();
        return global("Made");
    }
};

TEST(LoaderStateTextures, AFileChildSetsItAndLaysTheRegionOut) {
    StateHost host;
    const LuaRef button = host.button("OkButton", "SetNormalTexture", "GetNormalTexture");
    const auto element = element_of(R"(<Button><NormalTexture file="Up.blp" alphaMode="ADD">
        <Size x="16"/><Color r="1"/><TexCoords left="0" right="0.5" top="0" bottom="1"/>
      </NormalTexture></Button>)");
    host.loader.apply_button(element, button, "NormalTexture", "SetNormalTexture", "OkButton", "OkButton");
    // The file wins over the colour: no SetTexture with numbers on the region.
    EXPECT_EQ(host.take_log(), (Lines{"btn:SetNormalTexture(Up.blp)", "tex:SetTexture(Up.blp)",
                                      "tex:SetBlendMode(ADD)", "tex:ClearAllPoints()", "tex:SetWidth(16)",
                                      "tex:SetTexCoord(0,0.5,0,1)"}));
    EXPECT_TRUE(host.loader.report.errors.empty()) << host.loader.report.errors.front();
    EXPECT_TRUE(host.loader.report.warnings.empty());
    // The implicit creation anchor after the layout: the texture covers the button again.
    EXPECT_EQ(host.first("return Made:GetNormalTexture():GetNumPoints()"), "2");
}

TEST(LoaderStateTextures, AColourOnlyChildClearsTheFileAndColoursTheRegion) {
    StateHost host;
    const LuaRef button = host.button("Tinted", "SetPushedTexture", "GetPushedTexture");
    const auto element =
        element_of(R"(<Button><PUSHEDTEXTURE><Color r="0.5" g="0.25" b="1" a="0.75"/></PUSHEDTEXTURE></Button>)");
    host.loader.apply_button(element, button, "PushedTexture", "SetPushedTexture", "Tinted", "Tinted");
    EXPECT_EQ(host.take_log(), (Lines{"btn:SetPushedTexture()", "tex:SetTexture(0.5,0.25,1,0.75)",
                                      "tex:ClearAllPoints()"}));
    EXPECT_TRUE(host.loader.report.errors.empty());
}

TEST(LoaderStateTextures, TwoChildrenApplyInOrderAndTheSecondWins) {
    StateHost host;
    const LuaRef button = host.button("Twice", "SetNormalTexture", "GetNormalTexture");
    const auto element = element_of(
        R"(<Button><NormalTexture file="First.blp"/><PushedTexture file="Other.blp"/><NormalTexture file="Second.blp"/></Button>)");
    host.loader.apply_button(element, button, "NormalTexture", "SetNormalTexture", "Twice", "Twice");
    EXPECT_EQ(host.take_log(),
              (Lines{"btn:SetNormalTexture(First.blp)", "tex:SetTexture(First.blp)", "tex:ClearAllPoints()",
                     "btn:SetNormalTexture(Second.blp)", "tex:SetTexture(Second.blp)", "tex:ClearAllPoints()"}));
    // The region's texture path is reported without its extension.
    EXPECT_EQ(host.first("return Made:GetNormalTexture():GetTexture()"), "Second");
}

TEST(LoaderStateTextures, ANamedTextureBecomesTheGlobalOfItsResolvedName) {
    StateHost host;
    ASSERT_TRUE(host.run("OkButtonHighlight = 'taken before'"));
    const LuaRef button = host.button("OkButton", "SetHighlightTexture", "GetHighlightTexture");
    const auto element = element_of(R"(<Button><HighlightTexture name="$parentHighlight" file="Glow.blp"/></Button>)");
    host.loader.apply_button(element, button, "HighlightTexture", "SetHighlightTexture", "OkButton", "OkButton");
    // The global is replaced, and the name reaches the region in name lookups.
    EXPECT_EQ(host.first("return rawequal(OkButtonHighlight, Made:GetHighlightTexture())"), "true");
    const auto model = host.model();
    const auto named = model->region_names.find("OkButtonHighlight");
    ASSERT_NE(named, model->region_names.end());
    EXPECT_TRUE(host.loader.report.warnings.empty());
}

TEST(LoaderStateTextures, WithoutARegionFromTheGetterTheChildEndsSilently) {
    CallHost host;
    ASSERT_TRUE(host.run("B = recorder('btn'); absent.GetDisabledTexture = true; "
                         "C = recorder('btn2'); raising.GetCheckedTexture = true"));
    const auto element = element_of(
        R"(<Button><DisabledTexture file="Off.blp" alphaMode="ADD"/><CheckedTexture file="On.blp"/></Button>)");
    host.loader.apply_button(element, host.global("B"), "DisabledTexture", "SetDisabledTexture", "B", "B");
    host.loader.apply_button(element, host.global("C"), "CheckedTexture", "SetCheckedTexture", "C", "C");
    EXPECT_EQ(host.take_log(), (Lines{"btn:SetDisabledTexture(Off.blp)", "btn2:SetCheckedTexture(On.blp)",
                                      "btn2:GetCheckedTexture()"}));
    EXPECT_TRUE(host.loader.report.errors.empty());
    EXPECT_TRUE(host.loader.report.warnings.empty());
}

TEST(LoaderStateTextures, ASetterTheButtonLacksAndARegionThatIsNoRegionAreReported) {
    CallHost host;
    // A plain frame has no state-texture setters.
    ASSERT_TRUE(host.run("Real = CreateFrame('Frame', 'Plain'); "
                         "Fake = recorder('fake'); R = recorder('r'); Fake.GetNormalTexture = function() return R end"));
    const auto element = element_of(R"(<Button><NormalTexture file="Up.blp"/></Button>)");
    host.loader.apply_button(element, host.global("Real"), "NormalTexture", "SetNormalTexture", "Plain", "Plain");
    host.loader.apply_button(element, host.global("Fake"), "NormalTexture", "SetNormalTexture", "Fake", "Fake");
    ASSERT_EQ(host.loader.report.errors.size(), 2u);
    EXPECT_EQ(host.loader.report.errors[0],
              "Plain: SetNormalTexture: attempt to call a nil value (function 'SetNormalTexture')");
    EXPECT_TRUE(host.loader.report.errors[1].starts_with("Fake: implicit anchor: ")) << host.loader.report.errors[1];
    EXPECT_EQ(host.take_log(), (Lines{"fake:SetNormalTexture(Up.blp)", "r:ClearAllPoints()"}));
}

TEST(LoaderStateTextures, AChildInheritingARegisteredTemplateIsExpandedFirst) {
    StateHost host;
    {
        auto model = host.model();
        const auto tpl = element_of(R"(<Texture virtual="true" file="Tpl.blp" alphaMode="BLEND"/>)");
        model->template_elements.insert_or_assign("StateTpl", tpl);
    }
    const LuaRef button = host.button("Styled", "SetNormalTexture", "GetNormalTexture");
    const auto element = element_of(R"(<Button><NormalTexture inherits="StateTpl"/></Button>)");
    host.loader.apply_button(element, button, "NormalTexture", "SetNormalTexture", "Styled", "Styled");
    EXPECT_EQ(host.take_log(), (Lines{"btn:SetNormalTexture(Tpl.blp)", "tex:SetTexture(Tpl.blp)",
                                      "tex:SetBlendMode(BLEND)", "tex:ClearAllPoints()"}));
}

}  // namespace
}  // namespace quarnel_ui::loader
