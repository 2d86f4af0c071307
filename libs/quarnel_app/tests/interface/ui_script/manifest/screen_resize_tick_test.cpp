// The tick re-seats the core's screen-filling frames when the virtual screen changes size, and only
// then; a world's own resize hook takes the re-seat's place.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/ui_script/tick/tick.hpp"
#include "quarnel_ui/script.hpp"

namespace interface_ui_script_manifest_screen_resize_tick_test_file {

namespace {

using quarnel_ui::script::UiScript;
namespace tick = quarnel_app::ui_script::tick;

// Holds the resources the tick is run with, its registered system and a primary window. The
// interpreter is left out, so each test inserts it before running the system.
struct ResizeTickWorld {
    engine::World w;
    engine::SystemId id;
    engine::Entity window;

    explicit ResizeTickWorld(glm::uvec2 physical) {
        engine::RealTime real;
        real.update_with_duration(std::chrono::milliseconds(10));
        w.insert_resource(real);
        w.insert_resource(quarnel_app::ui_script::UiScaleCvar{1.0f});
        w.insert_resource(quarnel_app::ui_script::UiFrameCost{});
        w.insert_resource(quarnel_app::ui_script::UiClock{});
        w.insert_resource(quarnel_app::ui_script::UiPassState{});
        id = w.register_system("tick_script", &tick::tick_script);
        engine::platform::Window primary;
        primary.physical = physical;
        window = w.spawn(primary, engine::platform::PrimaryWindow{});
    }
    // Dereferences the result without a check, so a UiScript must have been inserted first.
    UiScript& host() { return *w.non_send_mut<UiScript>(); }
    // A failed evaluation or an unexpected number of results gives "error", which matches no width
    // a test expects.
    std::string width_of(const std::string& frame) {
        auto out = host().eval(frame + ":GetWidth()");
        return out && out->size() == 1 ? out->front() : "error";
    }
};

TEST(ScreenResizeTick, ReseatsOnEveryNewScreenSizeOnly) {
    ResizeTickWorld t({960, 768});
    auto created = UiScript::create();
    ASSERT_TRUE(created);
    UiScript& host = t.w.insert_non_send_resource(std::move(*created));
    ASSERT_TRUE(host.run("CreateFrame('Frame', 'BlackoutWorld')"));

    // The first run counts as a new size. A 960 by 768 screen is narrower than 4:3, so the
    // blackout becomes 960 * 1.25 = 1200 wide.
    ASSERT_TRUE(t.w.run_system(t.id));
    EXPECT_EQ(t.width_of("BlackoutWorld"), "1200");

    // The same screen again: a width set in between stays.
    ASSERT_TRUE(t.host().run("BlackoutWorld:SetWidth(5)"));
    ASSERT_TRUE(t.w.run_system(t.id));
    // A re-seat on every tick would have put 1200 back.
    EXPECT_EQ(t.width_of("BlackoutWorld"), "5");

    // Changing the window is all the test does; the tick has to notice it. At exactly 4:3 the
    // blackout takes the screen's own width.
    t.w.get_mut<engine::platform::Window>(t.window)->physical = {1024, 768};
    ASSERT_TRUE(t.w.run_system(t.id));
    EXPECT_EQ(t.width_of("BlackoutWorld"), "1024");
}

TEST(ScreenResizeTick, AWorldsOwnHookReplacesTheReseat) {
    ResizeTickWorld t({960, 768});
    int calls = 0;
    // Inserted before the first run, because that run already reports a size change.
    t.w.insert_resource(tick::ScreenResizeHook{[&calls](UiScript&) { ++calls; }});
    auto created = UiScript::create();
    ASSERT_TRUE(created);
    UiScript& host = t.w.insert_non_send_resource(std::move(*created));
    ASSERT_TRUE(host.run("CreateFrame('Frame', 'BlackoutWorld'):SetWidth(5)"));
    ASSERT_TRUE(t.w.run_system(t.id));
    EXPECT_EQ(calls, 1);
    // The stock re-seat would have made this 1200, so 5 shows that it did not run beside the hook.
    EXPECT_EQ(t.width_of("BlackoutWorld"), "5");
}

}  // namespace
}  // namespace interface_ui_script_manifest_screen_resize_tick_test_file
