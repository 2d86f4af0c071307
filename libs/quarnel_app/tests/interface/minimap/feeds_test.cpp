// The minimap feeds: what reaches the interface once per change and again for a new interpreter,
// the mask the interface chooses, the zoom levels kept from the settings and the diagnostic probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/assets/server.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/platform/window.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/interface/minimap/feeds.hpp"
#include "quarnel_app/interface/minimap/ping.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/tests/interface/minimap/feed_app.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace minimap_feeds_test {
namespace {

using namespace quarnel_app;
using namespace quarnel_app::minimap;
using quarnel_app_test::Calls;
using quarnel_app_test::FeedApp;
using quarnel_app_test::MinimapRecordingHost;
constexpr float kPi = std::numbers::pi_v<float>;

TEST(MinimapFeeds, PushOnceAndAgainToANewInterpreter) {
    FeedApp a;
    // A negative angle, to show the wrap: -π/2 + 2π = 3π/2, pushed as 4.7124.
    a.w.res_mut<player::Player>()->facing = -kPi / 2;
    // 23:59 two real seconds ago, at one game minute per second.
    a.w.res_mut<net::ServerTime>()->time =
        net::GameTime::make(23, 59, 0, 1.0f, net::LocalClock::now() - std::chrono::seconds(2));
    // Two real seconds are two game minutes here, so 23:59 has passed midnight and reads 0:01. The
    // lines stand in the sorted order that frame() returns.
    const Calls first{"event MINIMAP_UPDATE_ZOOM", "facing 4.7124", "inside false", "time 0:01"};
    EXPECT_EQ(a.frame(), first);
    // The facing is the one value pushed every frame; the others wait for a change.
    EXPECT_EQ(a.frame(), (Calls{"facing 4.7124"})) << "an unchanged clock or indoor flag is not pushed again";
    // The host object stays the same and no value changes. The new instance number alone brings
    // back the whole first set.
    a.reload(2);
    EXPECT_EQ(a.frame(), first);
    EXPECT_FALSE(a.w.res<MinimapInside>()->inside);

    // The app still owns the host, so an empty list shows that the feeds made no call on it once
    // the slot was gone.
    a.w.remove_resource<quarnel_app::ui_script::InstalledHost>();
    EXPECT_EQ(a.frame(), Calls{}) << "nothing without an interface";
}

TEST(MinimapFeeds, FacingIsKeptWithinOneTurn) {
    // The result lies in [0, 2π): 7.0 becomes about 0.7168, and a full turn becomes 0. For -1e-8,
    // adding a turn in float rounds to 6.2831855 itself, the excluded end, so that case must also
    // come out as 0.
    struct Case {
        float in, out;
    } cases[] = {{-kPi / 2, 1.5f * kPi}, {7.0f, 7.0f - 6.2831855f}, {0, 0}, {6.2831855f, 0}, {-1e-8f, 0}};
    for (const auto& c : cases) {
        const float f = interface_facing(c.in);
        EXPECT_NEAR(f, c.out, 1e-6f) << c.in;
        // The tolerance above would accept -1e-8 as 0; this check holds the result to the
        // half-open range.
        EXPECT_TRUE(f >= 0 && f < 6.2831855f) << c.in;
    }
}

TEST(MinimapFeeds, ZoomLevelsFollowTheSettings) {
    // The text is read as a number, cut to a whole level and held to 0..5: 2.99 gives 2, 7.9 gives
    // 5 and -2 gives 0. Text without a number gives 0, spaces around one do not matter, and 1e9 is
    // limited before it could overflow the uint8_t.
    struct Case {
        const char* text;
        uint8_t level;
    } cases[] = {{"7.9", 5}, {"-2", 0}, {"2.99", 2}, {"abc", 0}, {" 4 ", 4}, {"", 0}, {"1e9", 5}};
    for (const auto& c : cases) EXPECT_EQ(zoom_level(c.text), c.level) << c.text;

    FeedApp a;
    // No frame is run: the observers act within trigger(), so the levels can be read straight
    // afterwards. The last field is the new value, and 1.5 is cut to 1 as above.
    a.w.trigger(cvars::CvarChanged{"MiniMapZoom", "3", "4"});
    a.w.trigger(cvars::CvarChanged{"minimapInsideZoom", "3", "1.5"});
    // A longer name that begins like a zoom setting must not match. If it did, its 0 would replace
    // the outdoor 4.
    a.w.trigger(cvars::CvarChanged{"minimapZoomLevel", "3", "0"});
    EXPECT_EQ(a.w.res<MinimapZoom>()->outdoor, 4);
    EXPECT_EQ(a.w.res<MinimapZoom>()->inside, 1);
}

TEST(MinimapFeeds, TheIndoorFlagSwitchesZoomOnceAndReachesLaterWidgets) {
    // The rows are successive frames sharing one set of memos, so each expectation depends on the
    // rows before it. A changed widget count repeats only the inside flag, while a changed flag or
    // instance also sends the zoom event.
    struct Frame {
        bool inside;
        uint64_t widgets, instance;
        Calls calls;
    } frames[] = {
        {false, 1, 1, {"inside false", "event MINIMAP_UPDATE_ZOOM"}},
        {false, 1, 1, {}},
        {false, 2, 1, {"inside false"}},  // a second minimap frame was created
        {true, 2, 1, {"inside true", "event MINIMAP_UPDATE_ZOOM"}},
        {true, 2, 1, {}},
        {true, 2, 2, {"inside true", "event MINIMAP_UPDATE_ZOOM"}},  // a reloaded interface
        {false, 2, 2, {"inside false", "event MINIMAP_UPDATE_ZOOM"}},
    };
    MinimapRecordingHost host;
    // Lives outside the loop because it carries what was last pushed from one row to the next.
    InsideMemos memos;
    for (size_t i = 0; i < std::size(frames); ++i) {
        host.widgets = frames[i].widgets;
        // The slot supplies the instance number here. The calls are expected on host, which is
        // passed separately, and not on the recorder inside the slot.
        const quarnel_app::ui_script::InstalledHost slot(std::make_shared<MinimapRecordingHost>(), frames[i].instance);
        push_minimap_inside(host, slot, frames[i].inside, memos);
        // These calls are not sorted, unlike those of FeedApp::frame(), so the order counts: the
        // widgets learn the flag before the interface hears the zoom event.
        EXPECT_EQ(host.take(), frames[i].calls) << "frame " << i;
    }
}

TEST(MinimapFeeds, TheMaskFollowsTheInterfaceAndAMissingOneKeepsTheOld) {
    FeedApp a;
    a.with_assets();
    a.frame();
    ASSERT_TRUE(a.mask());
    EXPECT_EQ(a.mask(), a.mask_of("Textures\\MinimapMask")) << "no choice of the interface: the stock mask";

    // Clearing the mask by hand makes a lookup visible: it stays empty unless the feed resolves
    // the path again.
    a.mask().reset();
    a.frame();
    EXPECT_FALSE(a.mask()) << "an unchanged choice is not looked up again";

    a.host->mask = "Interface\\Round";
    a.frame();
    EXPECT_EQ(a.mask(), a.mask_of("Interface\\Round"));

    // The count is compared with an earlier one, so lines logged before this point do not disturb
    // the result.
    const size_t before = quarnel_fixtures::log_lines_with("SetMaskTexture(\"Interface\\Missing\")");
    // Two frames with the same missing path give one log line, because a failed choice is
    // remembered like a successful one. The mask of the last good path stays in use.
    a.host->mask = "Interface\\Missing";
    a.frame();
    a.frame();
    EXPECT_EQ(quarnel_fixtures::log_lines_with("SetMaskTexture(\"Interface\\Missing\")"), before + 1);
    EXPECT_EQ(a.mask(), a.mask_of("Interface\\Round"));

    // After a reload the unchanged choice is looked up again.
    a.host->mask = "Interface\\Round";
    // Makes Round the remembered choice before the mask is cleared, so that the reload is what
    // brings it back.
    a.frame();
    a.mask().reset();
    a.reload(2);
    a.frame();
    EXPECT_EQ(a.mask(), a.mask_of("Interface\\Round"));
}

TEST(MinimapFeeds, TheProbePlacesAMinimapInTheTopRightCorner) {
    // A square of 158.4, which is 22 percent of the height 720, set 23.76 from the top and right
    // edges. It spans X 1097.84 to 1256.24 and Y 23.76 to 182.16.
    const auto r = probe_rect({1280, 720});
    EXPECT_FLOAT_EQ(r.min_x, 1280 - 158.4f - 23.76f);
    EXPECT_FLOAT_EQ(r.min_y, 23.76f);
    EXPECT_FLOAT_EQ(r.max_x, 1280 - 23.76f);
    EXPECT_FLOAT_EQ(r.max_y, 23.76f + 158.4f);

    for (const bool set : {false, true}) {
        // Declared before the app, so the environment holds while the app is built, updated and
        // destroyed, and is put back at the end of each turn.
        std::optional<engine::env::ScopedEnv> env;
        if (set) env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{{"QUARNEL_MM_PROBE", ""}});
        else env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{});
        FeedApp a;
        engine::platform::Window window;
        // 2560 x 1440 physical pixels at scale 2 are 1280 x 720 logical ones, the size r was
        // computed for. A probe working in physical pixels would not match it.
        window.physical = {2560, 1440};
        window.scale_override = 2.0f;
        a.w.spawn(window);
        a.frame();
        const MinimapWidget& m = *a.w.res<MinimapWidget>();
        EXPECT_EQ(m.placed, set);
        if (!set) continue;
        EXPECT_EQ(m.rect, r);
        EXPECT_EQ(m.z, std::numeric_limits<int64_t>::max());
        EXPECT_EQ(m.zoom, 3);
        EXPECT_EQ(m.inside_zoom, 3);
    }
}

// Walking into the fixture installation's hut and out again: the indoor flag follows the minimap's
// interior test, and each change switches the interface's zoom once.
TEST(MinimapFeeds, EnteringAndLeavingTheHutSwitchesTheZoomOnceEach) {
    namespace inst = quarnel_fixtures::installation;
    namespace wp = quarnel_world::wmo_portal;
    const auto folder = inst::write_temp_installation("quarnel-minimap-inside");
    ASSERT_TRUE(folder) << folder.error().to_string();
    engine::App app;
    ASSERT_TRUE(quarnel_assets_test::mount_data_folder(app, *folder));
    app.add_plugins(engine::default_plugins());
    app.add_plugin(engine::AssetPlugin{});
    quarnel_assets::register_asset_loaders(app);
    engine::World& w = app.world();
    quarnel_app_test::insert_minimap_resources(w);
    auto host = std::make_shared<MinimapRecordingHost>();
    w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    add_minimap_feeds(app);
    // Turns a served-game point into engine axes: (5, 5, 0.1) becomes (-5, 0.1, -5).
    const auto stand_at = [&](float x, float y, float z) { w.res_mut<player::Player>()->position = {-y, z, -x}; };
    const auto frame = [&] {
        app.update();
        Calls c = host->take();
        // The facing comes every frame. Without it, a frame in which nothing changed is an empty
        // list.
        std::erase_if(c, [](const std::string& line) { return line.starts_with("facing"); });
        return c;
    };
    w.res_mut<player::Player>()->inactive = false;
    // The hut is not placed yet, though the player already stands where it will be. This frame
    // uses up the first pushes, so that entered later holds only the change.
    stand_at(5, 5, 0.1f);
    EXPECT_EQ(frame(), (Calls{"inside false", "event MINIMAP_UPDATE_ZOOM"}));

    const auto model = w.res_mut<engine::AssetServer>()->load<wp::WmoModel>(quarnel_assets::wmo_url(inst::kWmoPath));
    w.spawn(wp::WmoPortalInstance::spawned(wp::Affine{}, model, inst::kWmoGroups));
    // Set by hand as the world's report of an interior; the player's place within the rooms is
    // tested besides it.
    w.insert_resource(wp::interior::CurrentAreaInterior{wp::interior::WmoInteriorKeys{inst::kWmoId, 0, 100}});
    // Gathers the calls of all frames until the flag turns, so a repeated or early switch while
    // the hut loads would show up as extra lines.
    Calls entered;
    // The hut loads on the asset server's threads.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The frame in which the model becomes usable is not known, so frames run until the flag turns
    // or 20 seconds have passed.
    while (!w.res<MinimapInside>()->inside && std::chrono::steady_clock::now() < until) {
        const Calls c = frame();
        entered.insert(entered.end(), c.begin(), c.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Checked before the flag, so that a hut that did not load is told apart from an interior test
    // that failed.
    ASSERT_TRUE(w.res<engine::Assets<wp::WmoModel>>() && w.res<engine::Assets<wp::WmoModel>>()->get(model.id()))
        << "the hut loads";
    ASSERT_TRUE(w.res<MinimapInside>()->inside) << "the player stands in the hut";
    EXPECT_EQ(entered, (Calls{"inside true", "event MINIMAP_UPDATE_ZOOM"}));
    EXPECT_EQ(frame(), Calls{});

    // Far outside the rooms, which end at X 20 and Y 10. The world's report is withdrawn as well.
    stand_at(300, 300, 0);
    w.remove_resource<wp::interior::CurrentAreaInterior>();
    EXPECT_EQ(frame(), (Calls{"inside false", "event MINIMAP_UPDATE_ZOOM"}));
    EXPECT_EQ(frame(), Calls{});
    EXPECT_FALSE(w.res<MinimapInside>()->inside);
    std::filesystem::remove_all(*folder);
}

}  // namespace
}  // namespace minimap_feeds_test
