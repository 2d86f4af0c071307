// The pointer reaching the widgets: a press on a slider moves its value before the press's own
// script, leaving the window ends its thumb drag, and a left press on an edit box gives it the
// focus.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <string>
#include <string_view>

#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/pointer/pointer.hpp"
#include "quarnel_ui/script/slider/slider.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "pointer_fixture.hpp"

namespace quarnel_ui::script {
namespace {

// The span only views the table, so the array is static and outlives the call.
std::span<const host::InstallStep> widget_host_steps() {
    static const std::array<host::InstallStep, 6> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"slider::install", &slider::install},
        {"pointer::install", &pointer::install},
    }};
    return steps;
}

// Runs the fixture on a host built from the six steps above instead of the one the base made. The
// checks are EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
// constructor.
struct WidgetHost : testing::PointerHost {
    WidgetHost() {
        auto built = UiScript::create_with_steps(widget_host_steps());
        EXPECT_TRUE(built.has_value());
        // The host is replaced before the prelude runs: globals belong to one Lua state, so a
        // prelude run earlier would be lost with the old host.
        host = std::move(*built);
        EXPECT_EQ(all(testing::pointer_prelude), "");
    }
};

// A horizontal slider 200 wide over 0 to 100, at 0, with a 10 × 10 thumb.
constexpr std::string_view kSlider = R"(
    local s = box("S", "Slider", 0, 0, 200, 20)
    s:SetOrientation("HORIZONTAL")
    s:SetMinMaxValues(0, 100)
    s:SetValue(0)
    s:SetThumbTexture("Interface\\Thumb")
    s:GetThumbTexture():SetWidth(10)
    s:GetThumbTexture():SetHeight(10)
)";

TEST(PointerWidgets, APressOnASliderMovesItsValueBeforeOnMouseDown) {
    WidgetHost h;
    // Both scripts write to the same log, which makes their order visible.
    h.setup(std::string(kSlider) + R"(logs(S, "OnMouseDown", "OnValueChanged"))");
    h.host.mouse_button(150, 10, "LeftButton", true);
    const std::string log = h.take_log();
    // rfind with position 0 tests for a prefix, so the value change must be the very first entry.
    // The exact value after it is left open. The leading ";" in the next check requires an earlier
    // entry to have ended before OnMouseDown.
    EXPECT_EQ(log.rfind("S OnValueChanged ", 0), 0u) << log;
    EXPECT_NE(log.find(";S OnMouseDown LeftButton;"), std::string::npos) << log;
    h.host.mouse_move(20, 10);
    EXPECT_EQ(h.take_log().rfind("S OnValueChanged ", 0), 0u) << "the thumb follows the pointer";
    h.host.mouse_button(20, 10, "LeftButton", false);
    h.host.mouse_move(180, 10);
    EXPECT_EQ(h.take_log(), "") << "the release ended the drag";
}

TEST(PointerWidgets, LeavingTheWindowEndsTheThumbDrag) {
    WidgetHost h;
    h.setup(std::string(kSlider) + R"(logs(S, "OnValueChanged"))");
    // At value 0 the 10 wide thumb sits at the left end, so x = 5 lands on it, unlike x = 150 in
    // the test above.
    h.host.mouse_button(5, 10, "LeftButton", true);
    EXPECT_EQ(h.take_log(), "") << "a press on the thumb itself keeps the value";
    h.host.mouse_move(-500, -500);
    h.host.pointer_left_window();
    // Whatever the move outside logged is dropped here, so the next check sees only the move back
    // in.
    h.take_log();
    h.host.mouse_move(150, 10);
    EXPECT_EQ(h.take_log(), "") << "no button is held on the way back";
    EXPECT_EQ(h.first("return tostring(S:GetValue())"), "0");
}

TEST(PointerWidgets, ALeftPressOnAnEditBoxFocusesIt) {
    WidgetHost h;
    h.setup(R"(box("E", "EditBox", 0, 0, 200, 20))");
    // The right press comes first, while nothing has the focus yet. After the left press this
    // check could not tell the buttons apart.
    h.host.mouse_button(50, 10, "RightButton", true);
    EXPECT_FALSE(h.host.focused_editbox_name().has_value()) << "only the left button places the caret";
    h.host.mouse_button(50, 10, "LeftButton", true);
    EXPECT_EQ(h.host.focused_editbox_name(), "E");
}

}  // namespace
}  // namespace quarnel_ui::script
