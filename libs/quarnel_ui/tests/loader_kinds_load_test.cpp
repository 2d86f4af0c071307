// The elements of the frame kinds inside a whole load, on the frames' real methods: the methods of
// widgets that are not built yet fail into the report's errors while the frame and the rest of
// its decoration stay; the minimap keeps its model paths.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/loader/kinds/minimap_models.hpp"

namespace {

namespace fx = quarnel_ui::framexml;
namespace ld = quarnel_ui::loader;
namespace minimap = quarnel_ui::script::minimap;
using quarnel_ui::script::testing::ObjectHost;

class UiLoaderKindLoad : public ::testing::Test {
protected:
    ld::LoadReport load(std::string_view xml) {
        auto document = fx::parse("<Ui>" + std::string(xml) + "</Ui>");
        if (!document) {
            ADD_FAILURE() << document.error().message();
            return {};
        }
        return ld::load_into(fix.L(), *document, "Interface/FrameXML/Kinds.xml",
                             [](std::string_view) { return std::optional<std::string>(); });
    }

    // The minimap paths of the global frame, as "arrow|player", or "none".
    std::string paths_of(const char* global) {
        lua_getglobal(fix.L(), global);
        const auto paths = minimap::model_paths(fix.L(), -1);
        lua_pop(fix.L(), 1);
        return paths ? paths->first + "|" + paths->second : "none";
    }

    ObjectHost fix;
};

bool kinds_load_has(const std::vector<std::string>& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(UiLoaderKindLoad, MethodsOfUnbuiltWidgetsAreReportedAndTheFramesStay) {
    struct Case {
        const char* xml;
        const char* error;
    };
    const Case cases[] = {
        {R"(<Model name="Mdl" file="a.mdx"/>)", "Mdl: SetModel: attempt to call a nil value (function 'SetModel')"},
        {R"(<Slider name="Sld" orientation="VERTICAL"/>)",
         "Sld: SetOrientation: attempt to call a nil value (function 'SetOrientation')"},
        {R"(<ColorSelect name="Pick"><ColorWheelTexture/></ColorSelect>)",
         "Pick: SetColorWheelTexture: attempt to call a nil value (function 'SetColorWheelTexture')"},
        {R"(<EditBox name="Edit" letters="8"/>)",
         "Edit: SetMaxLetters: attempt to call a nil value (function 'SetMaxLetters')"},
        {R"(<ScrollingMessageFrame name="Chat" maxLines="50"/>)",
         "Chat: SetMaxLines: attempt to call a nil value (function 'SetMaxLines')"},
        {R"(<SimpleHTML name="Page" hyperlinkFormat="%s"/>)",
         "Page: SetHyperlinkFormat: attempt to call a nil value (function 'SetHyperlinkFormat')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto report = load(c.xml);
        EXPECT_EQ(report.frames_materialized, 1u);
        EXPECT_TRUE(kinds_load_has(report.errors, c.error)) << ::testing::PrintToString(report.errors);
    }
}

TEST_F(UiLoaderKindLoad, AFailingKindCallLeavesTheRestOfTheDecoration) {
    // SetMinMaxValues fails; the size before it and the OnLoad after it still happen.
    const auto report = load(R"(
        <Slider name="Bar" minValue="0" maxValue="10">
          <Size x="30" y="6"/>
          <Scripts><OnLoad>LOADED = this:GetWidth()</OnLoad></Scripts>
        </Slider>)");
    EXPECT_EQ(report.errors,
              std::vector<std::string>{"Bar: SetMinMaxValues: attempt to call a nil value (function 'SetMinMaxValues')"});
    EXPECT_EQ(fix.first("return LOADED"), "30");
}

TEST_F(UiLoaderKindLoad, ModelAttributesBelongToTheModelKindsOnly) {
    const auto plain = load(R"(<Frame name="Plain" scale="2" fogNear="1" file="x.mdx"/>)");
    EXPECT_EQ(plain.errors, std::vector<std::string>{});
    EXPECT_EQ(plain.warnings, std::vector<std::string>{});

    const auto model = load(R"(<DressUpModel name="Dress" scale="-1"/>)");
    EXPECT_EQ(model.warnings, std::vector<std::string>{"Frame Dress: Invalid model scale: -1"});
    EXPECT_EQ(model.errors, std::vector<std::string>{});
}

TEST_F(UiLoaderKindLoad, TheMinimapTakesItsModelsOrTheDefaults) {
    const auto report = load(R"(
        <Minimap name="MiniA" minimapArrowModel=""/>
        <Minimap name="MiniB" minimapArrowModel="Arrow.mdx" minimapPlayerModel="Player.mdx"/>
        <Frame name="NotMini"/>)");
    EXPECT_EQ(report.errors, std::vector<std::string>{});
    EXPECT_EQ(report.warnings, std::vector<std::string>{});
    EXPECT_EQ(paths_of("MiniA"), "Interface\\Minimap\\Rotating-MinimapArrow.mdx|Interface\\Minimap\\MinimapArrow.mdx");
    EXPECT_EQ(paths_of("MiniB"), "Arrow.mdx|Player.mdx");
    EXPECT_EQ(paths_of("NotMini"), "none");

    // Only a live minimap takes model paths.
    lua_getglobal(fix.L(), "NotMini");
    const auto refused = minimap::apply_model_attrs(fix.L(), -1, "a", "b");
    lua_pop(fix.L(), 1);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "not a Minimap frame");
    lua_pushnumber(fix.L(), 3);
    const auto not_a_frame = minimap::apply_model_attrs(fix.L(), -1, "a", "b");
    lua_pop(fix.L(), 1);
    EXPECT_FALSE(not_a_frame.has_value());
}

}  // namespace
