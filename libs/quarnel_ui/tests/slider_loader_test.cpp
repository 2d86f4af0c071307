// The value widgets as a layout file builds them: the loader applies a status bar's, a slider's
// and a colour picker's attributes and texture elements through their methods, without an error.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/colorselect/colorselect.hpp"
#include "quarnel_ui/script/slider/slider.hpp"

namespace quarnel_ui::script::slider {
namespace {

// Lists the install steps for the script host, run by name and function, with the slider and
// colour picker steps last. The cast picks the stdlib::install overload that takes only a
// lua_State*, since the bare name would not say which one is meant.
std::span<const host::InstallStep> slider_loader_steps() {
    // The array is static because the returned span only points at it; a plain local would be gone
    // once the function returns.
    static const std::array<host::InstallStep, 6> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"slider::install", &slider::install},
        {"colorselect::install", &colorselect::install},
    }};
    return steps;
}

TEST(ValueWidgetsLoad, AttributesAndTexturesGoThroughTheMethods) {
    auto built = UiScript::create_with_steps(slider_loader_steps());
    // A failed build stops the test here, before the next line dereferences and moves out of the
    // result.
    ASSERT_TRUE(built) << built.error().message;
    testing::ObjectHost host(std::move(*built));
    // The bar's range is written reversed and the knob's default of 9 lies between two steps, so
    // the load has to go through the methods' own rules to give the values read below.
    auto document = framexml::parse(R"(<Ui>
        <StatusBar name="Bar" minValue="100" maxValue="0" defaultValue="40" orientation="vertical">
          <BarTexture file="Interface\Fill"/>
          <BarColor r="0" g="1" b="0"/>
        </StatusBar>
        <Slider name="Knob" orientation="HORIZONTAL" minValue="0" maxValue="10" valueStep="4" defaultValue="9">
          <ThumbTexture name="$parentThumb" file="Interface\Knob"><Size x="20" y="10"/></ThumbTexture>
        </Slider>
        <ColorSelect name="Pick">
          <ColorWheelTexture><Size x="64" y="64"/></ColorWheelTexture>
          <ColorWheelThumbTexture file="Interface\WheelThumb"/>
          <ColorValueTexture/>
          <ColorValueThumbTexture file="Interface\ValueThumb"/>
        </ColorSelect>
    </Ui>)");
    ASSERT_TRUE(document) << document.error().message();
    // The callback answers every name with an empty optional, so the load has only the parsed
    // document to work from.
    const auto report = loader::load_into(host.L(), *document, "Interface/FrameXML/Values.xml",
                                          [](std::string_view) { return std::optional<std::string>(); });
    EXPECT_EQ(report.errors, std::vector<std::string>{});
    // Each expected text joins all the results with commas. The range 100 to 0 reads back as
    // 0,100, and the knob's 9 becomes trunc((9 + 2) / 4) = 2 steps of 4, so 8. BarColor gives no
    // alpha and reads back 1.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return Bar:GetMinMaxValues()", "0,100"},
        {"return Bar:GetValue(), Bar:GetOrientation()", "40,VERTICAL"},
        {"return Bar:GetStatusBarTexture():GetTexture(), Bar:GetStatusBarColor()", "Interface\\Fill,0,1,0,1"},
        {"return Knob:GetValue(), Knob:GetValueStep(), Knob:GetOrientation()", "8,4,HORIZONTAL"},
        {"return KnobThumb == Knob:GetThumbTexture(), KnobThumb:GetWidth(), KnobThumb:GetTexture()",
         "true,20,Interface\\Knob"},
        {"return Pick:GetColorWheelTexture():GetWidth(), Pick:GetColorWheelTexture():GetDrawLayer()", "64,ARTWORK"},
        {"return Pick:GetColorWheelThumbTexture():GetDrawLayer(), Pick:GetColorValueThumbTexture():GetTexture()",
         "OVERLAY,Interface\\ValueThumb"},
        {"return Pick:GetColorValueTexture() ~= nil, Pick:GetColorRGB()", "true,1,1,1"},
    };
    for (const auto& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;
}

}  // namespace
}  // namespace quarnel_ui::script::slider
