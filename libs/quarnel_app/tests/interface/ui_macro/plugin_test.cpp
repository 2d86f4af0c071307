// The macro plug-in's wiring: its resources, and its systems placed around the unit feed and the
// interface input.
#include "quarnel_app/interface/ui_macro/plugin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/observer.hpp"
#include "quarnel_app/interface/script_calls/apply.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/interface/ui_macro/files.hpp"
#include "quarnel_app/interface/ui_macro/run.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_macro {
namespace {

// An empty system body is enough, because the test reads only where its labelled registrations
// land in the schedule and never what they do.
void order_probe() {}

TEST(UiMacroPlugin, InsertsItsStateAndBindsBeforeTheUnitFeedAndSavesAfterTheInput) {
    engine::App app;
    // The test chains the two sets itself, since this bare app holds nothing but what is added
    // here.
    app.configure_sets(engine::Update, engine::sets({UiFeed, UiInput}).chain());
    // Each probe is registered on the side that only a configured edge can reverse.
    app.add_systems(engine::Update, engine::system<&order_probe>("probe unit feed").in_set(UiFeed).in_set(UnitFeed));
    app.add_plugin(UiMacroPlugin{});
    // Added after the plug-in, so registration order alone would leave it behind the saving
    // system. The last expectation can therefore hold only through an edge the plug-in sets up.
    app.add_systems(engine::Update, engine::system<&order_probe>("probe input").in_set(UiInput));
    app.update();

    EXPECT_NE(app.world().res<MacroFiles>(), nullptr);
    EXPECT_NE(app.world().res<MacroBoundSpells>(), nullptr);
    const std::vector<std::string> order = app.world().schedules().entry(engine::Update).order(app.world());
    // Finds a system by a part of its name. A missing name is reported here and yields the length
    // of the list, so the comparisons after it still run.
    auto at = [&order](std::string_view part) {
        const auto it = std::find_if(order.begin(), order.end(),
                                     [part](const std::string& name) { return name.find(part) != std::string::npos; });
        EXPECT_NE(it, order.end()) << part;
        return it - order.begin();
    };
    EXPECT_LT(at("ui_macro::rebind_macro_spells"), at("probe unit feed"));
    EXPECT_LT(at("ui_macro::load_icon_catalog"), at("probe input"));
    EXPECT_LT(at("ui_macro::load_macros"), at("probe input"));
    EXPECT_LT(at("probe input"), at("ui_macro::save_dirty_macros"));
}

// A macro button pressed through the script calls runs the macro's lines in the installed interface.
TEST(UiMacroPlugin, ServesTheMacroButtonsOfTheScriptCalls) {
    engine::App app;
    app.add_plugin(UiMacroPlugin{});
    const auto* panels = app.world().res<script_calls::ScriptCallPanels>();
    ASSERT_NE(panels, nullptr);
    // Checked before the first call because the hook is a callable that may be unset.
    ASSERT_TRUE(panels->run_macro);
    quarnel_app_test::QuietScriptHost seam;
    EXPECT_FALSE(panels->run_macro(app.world(), seam, 1)) << "no interface: nothing runs";

    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    // The handler appends each chat line in brackets to one global string, so a single comparison
    // shows how many lines arrived, their text and their order.
    ASSERT_TRUE(vm->run("Lines = '' local f = CreateFrame('Frame') f:RegisterEvent('EXECUTE_CHAT_LINE')\n"
                        "f:SetScript('OnEvent', function() Lines = Lines .. '[' .. arg1 .. ']' end)"));
    quarnel_ui::script::macros::MacroState state;
    // The only macro becomes number 1, which is why number 2 is refused at the end.
    state.account = {quarnel_ui::script::macros::MacroView{"Wave", "/wave\n/say hi", std::nullopt, false}};
    vm->set_macros(state);
    // The interpreter is moved into the world here, so from now on it is reached through
    // installed_vm and no longer through vm.
    ui_script::install_vm(app.world(), std::move(*vm));
    EXPECT_TRUE(panels->run_macro(app.world(), seam, 1));
    EXPECT_EQ(ui_script::installed_vm(app.world())->eval_string("return Lines").value_or("<error>"), "[/wave][/say hi]");
    EXPECT_FALSE(panels->run_macro(app.world(), seam, 2)) << "no such macro";
}

}  // namespace
}  // namespace quarnel_app::ui_macro
