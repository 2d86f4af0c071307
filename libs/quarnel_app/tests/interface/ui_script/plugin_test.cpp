// The interface plug-in: the scale from the environment and from the setting, the framerate feed's
// smoothing and its idle frames, the pointer arbitration under a name plate, the console's reload
// request, and the order its sets take on the built schedule.
#include "quarnel_app/interface/ui_script/plugin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input.hpp"
#include "quarnel_app/interface/bindings/plugin.hpp"
#include "quarnel_app/interface/console.hpp"
#include "quarnel_app/session/cvars/plugin.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/session/state.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/world_plugins.hpp"

namespace interface_ui_script_plugin_test_file {

namespace {

namespace us = quarnel_app::ui_script;
using quarnel_app::cvars::CvarChanged;

// Installs a fresh interpreter and answers it.
quarnel_ui::script::UiScript& install_fresh(engine::World& world) {
    auto vm = quarnel_ui::script::UiScript::create();
    EXPECT_TRUE(vm.has_value());
    us::install_vm(world, std::move(*vm));
    // The interpreter has been moved into the world, so the reference is read back from there. It
    // belongs to that world and must not be used after the world or its app is gone.
    return *us::installed_vm(world);
}

TEST(UiScriptScale, EnvironmentTextGivesTheStartScale) {
    struct Case {
        std::optional<std::string_view> env;
        float want;
    };
    // The whole text must be a number: a blank before or after it, an empty text or "nan" gives
    // the default 0.9, as an unset variable does. A leading plus sign is accepted. What parses is
    // held to 0.5..1.5, so "0.1" becomes 0.5, and both "inf" and the overflowing "1e99" end at
    // 1.5.
    const Case cases[] = {
        {"2", 1.5f},     {"0.1", 0.5f},  {"1.2", 1.2f}, {"+1.1", 1.1f}, {"no number", 0.9f}, {" 1.2", 0.9f},
        {"1.2 ", 0.9f},  {"", 0.9f},     {"nan", 0.9f}, {"inf", 1.5f},  {"1e99", 1.5f},     {std::nullopt, 0.9f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(us::initial_ui_scale(c.env), c.want) << (c.env ? std::string(*c.env) : std::string("(unset)"));
}

TEST(UiScriptScale, PluginReadsTheEnvironmentAndTheCapturePin) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        float scale;
        bool pinned;
    };
    // The pin depends on a capture variable being present, not on its value: an empty text and "0"
    // both pin. The scale is worked out independently, so the last row has both 1.25 and the pin.
    const Case cases[] = {
        {{}, 0.9f, false},
        {{{"QUARNEL_UI_SCALE", "0.1"}}, 0.5f, false},
        {{{"QUARNEL_CAPTURE", ""}}, 0.9f, true},
        {{{"QUARNEL_CAPTURE_UI", "0"}, {"QUARNEL_UI_SCALE", "1.25"}}, 1.25f, true},
    };
    for (const auto& c : cases) {
        // Must stand before the plug-in is added, because the scale and the pin are checked
        // without running a single frame. Declared ahead of the app, it also outlives it.
        engine::env::ScopedEnv env(c.env);
        engine::App app;
        app.world().insert_resource(us::UiScaleCvar{0.7f});  // "set": replaced by the plug-in
        app.world().insert_resource(engine::RealTime{});  // the tick's clock
        app.world().init_resource<quarnel_app::ui_pass::UiQuads>();  // the paint's output
        app.add_message<engine::platform::KeyboardInput>();  // the input routing's keys
        app.add_plugin(us::UiScriptPlugin{});
        EXPECT_EQ(app.world().res<us::UiScaleCvar>()->scale, c.scale);
        EXPECT_EQ(app.world().res<us::CapturePointerPinned>()->on, c.pinned);
    }
}

TEST(UiScriptScale, StartUpOverridesShowTheValuesTheirPluginsPutInForce) {
    // The scale is taken as given, the far clip clamped to its 777 ceiling; the store shows both.
    quarnel_app_test::TempDir home;  // no config.toml
    // In force before any plug-in is added, and the home folder points at an empty directory so
    // that no stored settings can compete with the two overrides.
    engine::env::ScopedEnv env({{"QUARNEL_UI_SCALE", "1.2"}, {"QUARNEL_FARCLIP", "900"}, {"QUARNEL_HOME", home.str()}});
    engine::App app;
    app.world().insert_resource(engine::RealTime{});
    app.world().init_resource<quarnel_app::ui_pass::UiQuads>();
    app.add_message<engine::platform::KeyboardInput>();
    app.add_plugin(quarnel_world::world_plugins::WorldFoundation{});
    app.add_plugin(us::UiScriptPlugin{});
    app.add_plugin(quarnel_app::cvars::CvarPlugin{});
    // Runs the start-up schedule by itself; no frame is stepped, so the store must already show
    // the overrides when start-up ends.
    app.world().run_schedule(engine::Startup);
    const auto& c = *app.world().res<quarnel_app::cvars::Cvars>();
    EXPECT_TRUE(c.is_session_owned("uiScale"));
    EXPECT_EQ(c.get("uiScale"), "1.2");
    // The store reports the value in force, not the text of the variable: 900 was asked for and
    // 777 is shown.
    EXPECT_EQ(c.get("farclip"), "777");
}

TEST(UiScriptScale, SettingChangeInAnyCaseSetsTheScale) {
    struct Case {
        const char* name;
        const char* value;
        float want;
    };
    // The setting is read differently from the environment text: blanks around the number are
    // dropped, so " 0.8 \t" gives 0.8, and a text that is no number, or "nan", gives the lower
    // bound 0.5 instead of 0.9. The upper bound is 1.5 here too. The setting's name matches in any
    // case, and a change of another setting leaves the scale alone.
    const Case cases[] = {
        {"uiScale", "1.2", 1.2f}, {"UISCALE", "no number", 0.5f}, {"UiScAlE", " 0.8 \t", 0.8f},
        {"uiscale", "3", 1.5f},   {"uiScale", "nan", 0.5f},      {"gamma", "1.4", 0.9f},
    };
    for (const auto& c : cases) {
        engine::World w;
        // Starting from 0.9 keeps the outcomes apart: 0.5 means the bad value was handled, 0.9
        // means the change was ignored.
        w.insert_resource(us::UiScaleCvar{0.9f});
        w.add_observer(&us::on_cvar);
        // The observer runs within the trigger, so the scale can be read on the next line without
        // an update.
        w.trigger(CvarChanged{c.name, "", c.value});
        EXPECT_EQ(w.res<us::UiScaleCvar>()->scale, c.want) << c.name << " = '" << c.value << "'";
    }
}

TEST(UiScriptFramerate, FirstFrameIsExactAndLaterFramesSmoothByTheirLength) {
    us::FramerateSmoothing s;
    // With no kept rate yet, the first frame's inverse, 50, is taken whole instead of being
    // blended with a starting value.
    EXPECT_EQ(s.step(0.02), 1.0 / 0.02);
    // A frame at 100 fps moves the kept 50 by a hundredth of the way.
    EXPECT_EQ(s.step(0.01), 50.0 + (100.0 - 50.0) * 0.01);
    // A frame longer than a second replaces the kept rate outright.
    us::FramerateSmoothing slow{80.0};
    // The weight has to stop at 1. With a weight of 2 the rate would go from 80 to 80 + (0.5 - 80)
    // * 2 = -79; replaced outright it is 1 / 2.0 = 0.5.
    EXPECT_EQ(slow.step(2.0), 0.5);
}

// Runs the framerate feed alone, without the rest of the plug-in, against an interpreter and a
// clock that the test moves by hand.
class UiScriptFramerateFeed : public ::testing::Test {
protected:
    void SetUp() override {
        app.world().insert_resource(engine::RealTime{});
        app.add_systems(engine::Update, engine::system<&us::feed_framerate>());
        install_fresh(app.world());
    }
    // The clock is advanced before the update, so the feed sees exactly this step as its frame
    // time and the wall clock plays no part.
    void frame(std::chrono::nanoseconds step) {
        app.world().res_mut<engine::RealTime>()->update_with_duration(step);
        app.update();
    }
    // Asks through the script function, so the checks cover the way from the clock through the
    // feed to what a script sees.
    std::string framerate() {
        return us::installed_vm(app.world())->eval_string("tostring(GetFramerate())").value_or("error");
    }

    engine::App app;
};

TEST_F(UiScriptFramerateFeed, ZeroFrameTimeLeavesTheRateAndThePositiveOneReportsItsInverse) {
    const std::string before = framerate();
    frame(std::chrono::nanoseconds(0));  // the clock's first update: no frame time yet
    EXPECT_EQ(framerate(), before);
    // 1 / 0.025 is 40. The exact 40 also shows that the empty frame before it did not count as the
    // smoothing's first one; otherwise this frame would have been blended in by its small weight.
    frame(std::chrono::milliseconds(25));
    EXPECT_EQ(framerate(), "40");
    // An idle frame after a real one keeps the last rate; it neither resets it nor divides by
    // zero.
    frame(std::chrono::nanoseconds(0));
    EXPECT_EQ(framerate(), "40");
}

TEST(UiScriptArbitration, PlateUnderThePointerTakesThePanelFlagOnly) {
    struct Case {
        bool hovered;
        bool plate;
        bool over;
        bool panel;
    };
    // The first flag follows the hover alone. The panel flag also needs that no plate is under the
    // pointer, so a hovered plate still counts as interface but not as a panel. A plate without
    // the hover sets neither.
    const Case cases[] = {
        {false, false, false, false},
        {true, false, true, true},
        {true, true, true, false},
        {false, true, false, false},
    };
    for (const auto& c : cases) {
        engine::App app;
        app.world().insert_resource(engine::RealTime{});  // the tick's clock
        app.world().init_resource<quarnel_app::ui_pass::UiQuads>();  // the paint's output
        app.add_message<engine::platform::KeyboardInput>();  // the input routing's keys
        app.add_plugin(us::UiScriptPlugin{});
        // Written after the plug-in is added, since the test does not insert this resource itself.
        // No interpreter is installed, so the hover set here is what the update arbitrates on.
        app.world().res_mut<quarnel_app::PlayerUiHover>()->hovered = c.hovered;
        if (c.plate) app.world().insert_resource(quarnel_app::vplates::PlateHover{app.world().spawn_empty()});
        app.update();
        EXPECT_EQ(app.world().res<us::PointerOverUi>()->over, c.over) << c.hovered << c.plate;
        EXPECT_EQ(app.world().res<quarnel_app::PointerOverUiPanel>()->over, c.panel) << c.hovered << c.plate;
    }
}

TEST(UiScriptReloadCommand, QueuesARequestOnlyWithAnInterpreter) {
    engine::App app;
    app.world().insert_resource(engine::RealTime{});  // the tick's clock
        app.world().init_resource<quarnel_app::ui_pass::UiQuads>();  // the paint's output
        app.add_message<engine::platform::KeyboardInput>();  // the input routing's keys
    app.add_plugin(us::UiScriptPlugin{});
    EXPECT_EQ(quarnel_app::console::execute(app.world(), "reloadUI"),
              std::vector<std::string>{"reloadUI: no interface to reload"});
    // Installed after the plug-in and after the refused command: the command looks for an
    // interpreter each time it is executed.
    auto& host = install_fresh(app.world());
    // The name is matched in any case, and success prints nothing. The reload is not carried out
    // here, it is only queued on the interpreter.
    EXPECT_EQ(quarnel_app::console::execute(app.world(), "RELOADUI"), std::vector<std::string>{});
    // Exactly one request: the earlier refused command left none behind to be picked up later.
    EXPECT_EQ(host.take_session_requests(),
              std::vector<quarnel_ui::script::session::SessionRequest>{quarnel_ui::script::session::SessionRequest::ReloadUI});
}

TEST(UiScriptLeavingWorld, ArmedOnlyOnceTheLocalPlayerAppears) {
    engine::App app;
    app.world().insert_resource(engine::RealTime{});
    app.world().init_resource<quarnel_app::ui_pass::UiQuads>();
    app.add_message<engine::platform::KeyboardInput>();
    app.add_plugin(us::UiScriptPlugin{});
    app.world().spawn(quarnel_app::net::NetEntity{});  // any other object arms nothing
    app.update();
    EXPECT_FALSE(app.world().res<us::LeavingWorldArmed>()->armed);
    // The flag is set during an update, so a further frame is needed after the spawn before it can
    // be read.
    app.world().spawn(quarnel_app::net::SelfPlayer{});
    app.update();
    EXPECT_TRUE(app.world().res<us::LeavingWorldArmed>()->armed);
}

// An empty system, registered several times under different names. It marks a place in the order
// and does no work that could influence it.
void order_probe() {}

TEST(UiScriptSets, BuiltScheduleRunsFeedTickInputDispatchArbitrationThenTheWorldInputAndPaintBeforeTheQuads) {
    namespace stage = quarnel_world::schedule::WorldStage;
    engine::App app;
    // Registered before the plug-in and in reverse, so that only the configured edges order them.
    app.add_systems(engine::Update, engine::system<&order_probe>("probe quads").in_set(quarnel_app::ui_pass::UiQuadAppend));
    app.add_systems(engine::Update, engine::system<&order_probe>("probe plates").in_set(quarnel_app::vplates::VPlateSet));
    // The key-binding dispatch sits in both UiInput and BindingSet.
    app.add_systems(engine::Update, engine::system<&order_probe>("probe dispatch")
                                        .in_set(quarnel_app::UiInput)
                                        .in_set(quarnel_app::bindings::BindingSet));
    app.add_systems(engine::Update, engine::system<&order_probe>("probe world input").in_set(stage::Input));
    app.add_systems(engine::Update, engine::system<&order_probe>("probe feed").in_set(quarnel_app::UiFeed));
    app.add_systems(engine::Update, engine::system<&order_probe>("probe net").in_set(stage::Net));
    app.world().insert_resource(engine::RealTime{});
    app.world().init_resource<quarnel_app::ui_pass::UiQuads>();
    app.add_message<engine::platform::KeyboardInput>();
    app.add_plugin(us::UiScriptPlugin{});
    app.update();  // a cycle in the configuration would fail here

    // The names of the systems in the order in which the schedule runs them, read after the update
    // above has built it.
    const std::vector<std::string> order = app.world().schedules().entry(engine::Update).order(app.world());
    // Finds a system by a part of its name, so the plug-in's own systems can be given by their
    // bare function names. A name that is not found is reported and yields the end position, which
    // does not stop the test.
    auto at = [&order](std::string_view part) {
        const auto it = std::find_if(order.begin(), order.end(),
                                     [part](const std::string& name) { return name.find(part) != std::string::npos; });
        EXPECT_NE(it, order.end()) << part;
        return it - order.begin();
    };
    const std::vector<std::string_view> chain = {
        "probe net", "probe feed", "tick_script", "feed_ui_input", "probe dispatch", "arbitrate_pointer_over_ui",
        "probe world input",
    };
    // Comparing neighbours is enough, since the order carries over: if each stands before the
    // next, the network stage also comes before the world's input.
    for (size_t i = 1; i < chain.size(); ++i) EXPECT_LT(at(chain[i - 1]), at(chain[i])) << chain[i - 1] << " → " << chain[i];
    // The rate is fed before the tick, so scripts run by the tick read this frame's value.
    EXPECT_LT(at("feed_framerate"), at("tick_script"));
    // Painting is tied down from both sides: after the input and the name plates, so it can show
    // what they changed this frame, and before the quads are appended. Its place relative to the
    // world's input is not checked.
    EXPECT_LT(at("feed_ui_input"), at("paint_script"));
    EXPECT_LT(at("probe plates"), at("paint_script"));
    EXPECT_LT(at("paint_script"), at("probe quads"));
}

}  // namespace
}  // namespace interface_ui_script_plugin_test_file
