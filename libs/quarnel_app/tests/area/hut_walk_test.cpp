// The zone feed and the area triggers over the streamed fixture installation: the player stands in
// the zone before the test block's hut, then walks in through its open side a yard a frame; the
// interior under his feet makes the hut's main room the sub-zone ("ZONE_CHANGED_INDOORS" on the
// recording host) and the trigger filling the room goes to the server once.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/condition.hpp"
#include "engine/ecs/state.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/area/plugin.hpp"
#include "quarnel_app/game/area/zone_events.hpp"
#include "quarnel_app/game/area_trigger/plugin.hpp"
#include "quarnel_app/game/area_trigger/triggers.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/area_triggers.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace quarnel_app::area {
namespace {

namespace inst = quarnel_fixtures::installation;
using quarnel_world::wmo_portal::file_to_local;

struct RecordingHost : quarnel_app_test::QuietScriptHost {
    std::vector<std::string> events;
    std::vector<ZoneTexts> texts;
    void fire_event(std::string_view name) override { events.emplace_back(name); }
    void set_zone_texts(const ZoneTexts& t) override { texts.push_back(t); }
};

// The world group over the written installation, in the world, with the two plug-ins, the
// recording host, the player and the command channel recorded; the player's side (his position
// handed to the view and the stream) is played by `stand_at`.
struct HutWalk {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / fmt::format("quarnel-hut-walk-{}", ::getpid());
    engine::App app;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::pair<engine::Sender<net::ClientCommand>, engine::Receiver<net::ClientCommand>> channel =
        engine::unbounded<net::ClientCommand>();
    std::vector<uint32_t> sent;
    engine::World& w() { return app.world(); }

    HutWalk() {
        EXPECT_TRUE(inst::write_installation(folder));
        quarnel_world::model_mat::parked::reset_for_tests();
        EXPECT_TRUE(quarnel_assets_test::mount_data_folder(app, folder));
        app.add_plugins(engine::default_plugins());
        app.add_plugin(engine::AssetPlugin{});
        quarnel_assets::register_asset_loaders(app);
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        engine::init_state(w(), char_select::ClientState::InWorld);
        app.configure_sets(engine::Update, engine::sets({char_select::InWorldGated})
                                               .run_if(engine::in_state(char_select::ClientState::InWorld)));
        app.add_plugin(AreaPlugin{});
        app.add_plugin(area_trigger::AreaTriggerPlugin{});
        w().insert_resource(quarnel_world::schedule::WorldLive{true});
        w().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
        w().insert_resource(net::NetCommands{channel.first});
        player::Player p;
        p.inactive = false;
        w().insert_resource(p);
        w().spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, engine::Transform{}, engine::GlobalTransform{});
    }
    ~HutWalk() {
        w().write(engine::AppExit::success());
        app.update();
        quarnel_world::model_mat::parked::reset_for_tests();
        std::filesystem::remove_all(folder);
    }

    // The player's feet at an engine point: the mover's, the view's and the stream's idea of it.
    void stand_at(glm::vec3 feet) {
        w().res_mut<player::Player>()->position = feet;
        w().res_mut<quarnel_world::view::Viewer>()->position = feet;
        auto& focus = *w().res_mut<quarnel_world::terrain::ViewFocus>();
        focus.player = glm::vec3(-feet.z, -feet.x, feet.y);
        focus.follow_player = true;
        focus.settled = true;
        for (auto [t, g] : w().query<engine::Mut<engine::Transform>, engine::Mut<engine::GlobalTransform>,
                                          engine::With<quarnel_world::view::WorldCamera>>()) {
            const auto view = engine::Transform::looking_at(feet + glm::vec3(0, 3, 6), feet, {0, 1, 0});
            t.edit() = view;
            g.edit() = engine::GlobalTransform::from(view);
        }
    }
    void frame() {
        app.update();
        while (auto c = channel.second.try_recv())
            if (const auto* args = c->get<net::ClientCommandKind::AreaTrigger>()) sent.push_back(std::get<0>(*args));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    template <class F>
    bool frames_until(F done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) frame();
        return done();
    }
    // The hut's placement, once it has streamed in with its model.
    std::optional<quarnel_world::wmo_portal::Affine> hut() {
        const auto* models = w().res<engine::Assets<quarnel_world::wmo_portal::WmoModel>>();
        for (auto [inst_] : w().query<const quarnel_world::wmo_portal::WmoPortalInstance&>()) {
            const auto* m = models ? models->get(inst_.model) : nullptr;
            if (m && m->wmo_id == inst::kWmoId) return inst_.transform;
        }
        return std::nullopt;
    }
};

// A point of the hut's floor, in its own frame, as a served point before it has streamed in.
glm::vec3 served_hut_point(float x, float y) {
    const float c = std::cos(inst::kHutYaw), s = std::sin(inst::kHutYaw);
    return {inst::kHutCorner[0] + x * c - y * s, inst::kHutCorner[1] + x * s + y * c, 0};
}

TEST(HutWalk, EnteringTheHutFiresZoneChangedIndoorsAndSendsItsTriggerOnce) {
    HutWalk t;
    const float row = inst::kHutRoomMiddle[1];
    const glm::vec3 before = served_hut_point(-5, row);
    t.stand_at({-before.y, 0, -before.x});
    std::optional<quarnel_world::wmo_portal::Affine> hut;
    ASSERT_TRUE(t.frames_until([&] { return (hut = t.hut()).has_value(); })) << "the hut streamed in";
    // Outside its open side, on the level of its floor: the zone itself.
    const auto floor_at = [&](float x) { return hut->apply(file_to_local({x, row, 0})); };
    t.stand_at(floor_at(-5));
    ASSERT_TRUE(t.frames_until([&] { return !t.host->events.empty(); })) << "the zone reached the interface";
    for (int i = 0; i < 5; ++i) t.frame();
    EXPECT_EQ(t.host->events, (std::vector<std::string>{"ZONE_CHANGED_NEW_AREA", "MINIMAP_ZONE_CHANGED"}));
    EXPECT_EQ(t.w().res<ZoneInfo>()->zone_text, "Green Hollow");
    EXPECT_FALSE(t.w().res<ZoneInfo>()->indoors);
    EXPECT_TRUE(t.sent.empty());

    // In through the open side, a yard a frame, to the middle of the main room.
    t.host->events.clear();
    for (float x = -4; x <= 4; x += 1) {
        t.stand_at(floor_at(x));
        t.frame();
    }
    for (int i = 0; i < 10; ++i) t.frame();
    EXPECT_EQ(t.host->events, (std::vector<std::string>{"ZONE_CHANGED_INDOORS", "MINIMAP_ZONE_CHANGED"}));
    const ZoneInfo& info = *t.w().res<ZoneInfo>();
    EXPECT_EQ(info.zone_text, "Green Hollow");
    EXPECT_EQ(info.subzone_text, "Hut");
    EXPECT_TRUE(info.indoors);
    ASSERT_FALSE(t.host->texts.empty());
    EXPECT_EQ(t.host->texts.back().minimap_zone, "Hut");
    EXPECT_EQ(t.sent, std::vector<uint32_t>{inst::kHutTriggerId});
}

}  // namespace
}  // namespace quarnel_app::area
