// The elements of the frame kinds inside a whole load, on the frames' real methods, in a host with
// the object system alone: the kind methods that host lacks (its widget method tables are not
// installed) fail into the report's errors while the frame and the rest of its decoration stay;
// the minimap's model children take the element's models.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/minimap/minimap.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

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

    // The model files of the named frame's children in order, a run of one file written once with
    // its length ("file*8"), runs joined by "|"; "none" when no child shows a model.
    std::string paths_of(const char* global) {
        auto model = fix.model();
        const auto frame = model->arena.lookup(global);
        if (!frame) return "none";
        std::vector<std::pair<std::string, int>> runs;
        for (const auto child : model->arena.frame(*frame)->children) {
            const auto* state = std::get_if<quarnel_ui::widget::kinds::ModelState>(&model->arena.frame(child)->state);
            if (state == nullptr || !state->file) continue;
            if (!runs.empty() && runs.back().first == *state->file) ++runs.back().second;
            else runs.emplace_back(*state->file, 1);
        }
        if (runs.empty()) return "none";
        std::string out;
        for (const auto& [file, count] : runs)
            out += (out.empty() ? "" : "|") + file + (count > 1 ? "*" + std::to_string(count) : "");
        return out;
    }

    ObjectHost fix;
};

bool kinds_load_has(const std::vector<std::string>& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(UiLoaderKindLoad, MethodsTheHostLacksAreReportedAndTheFramesStay) {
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
    EXPECT_EQ(paths_of("MiniA"), "Interface\\Minimap\\Rotating-MinimapArrow.mdx*8|Interface\\Minimap\\MinimapArrow.mdx");
    EXPECT_EQ(paths_of("MiniB"), "Arrow.mdx*8|Player.mdx");
    EXPECT_EQ(paths_of("NotMini"), "none");

    // A frame of another kind is accepted (it has no model children to take them); a value that is
    // no frame object is refused.
    lua_getglobal(fix.L(), "NotMini");
    const auto plain = minimap::apply_model_attrs(fix.L(), -1, "a", "b");
    lua_pop(fix.L(), 1);
    EXPECT_TRUE(plain.has_value());
    lua_pushnumber(fix.L(), 3);
    const auto not_a_frame = minimap::apply_model_attrs(fix.L(), -1, "a", "b");
    lua_pop(fix.L(), 1);
    EXPECT_FALSE(not_a_frame.has_value());
}

}  // namespace
