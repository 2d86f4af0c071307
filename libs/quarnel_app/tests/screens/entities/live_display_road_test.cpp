// Live display changes end to end over the fake world server and the generated installation: a
// game object drawn as the lantern hut gets its set-0 props and the lantern's light; then the
// server changes a creature's display and scale and the object's display, and the creature is
// rebuilt and eased to its new size over two seconds while the object gets the other building's
// props.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/live_display.hpp"
#include "quarnel_app/game/entities/messages.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/game/entities/wmo_props.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/display_extras.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace entities_live_display_road_test {
namespace {

using namespace quarnel_app::net;
using namespace std::chrono_literals;
namespace ev = quarnel_protocol::events;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace ent = quarnel_app::entities;
namespace mm = quarnel_world::model_mat;
using K = ev::SessionEventKind;
using ev::SessionEvent;

constexpr uint64_t kWolf = 0xF130000123000011ull, kShip = 0xF110000042000012ull;
// A creature display the catalog does not hold: drawn as the stand-in box.
constexpr uint32_t kUnheldDisplay = 999;

struct LiveWorld {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quarnel-live-" + std::to_string(::getpid()));
    std::promise<void> change_promise;
    std::shared_future<void> change = change_promise.get_future().share();
    road_test::LoopbackServers servers{[this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};
    engine::App app;

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, servers.key.get(), {}, {}};
        if (!road_test::enter_world(s, {.guid = 0x10, .name = "Ann", .race = 2})) return false;
        const fx::MovementPart living = road_test::living_at(0, 0);
        const auto at = road_test::still_at;
        const uint32_t one = 0x3F800000, two = 0x40000000;  // scales 1.0 and 2.0
        s.send(0x236, fx::Out{}.u32(0).vec3(5, 6, 7).f32(0.5f).bytes);
        s.send(0x0A9, fx::UpdateObject{}
                          .create(0x10, 4, living, {{0, 0x10}, {2, 0x19}, {4, one}, {34, 60}, {131, 49}})
                          .create(kWolf, 3, at(1, 0), {{0, 1}, {2, 0x09}, {4, one}, {131, inst::kWolfDisplay}})
                          .create(kShip, 5, at(20, 0), {{0, 6}, {2, 0x21}, {4, one}, {8, inst::kLanternHutGameObjectDisplay}})
                          .body());
        if (change.wait_for(30s) != std::future_status::ready) return false;
        s.send(0x0A9, fx::UpdateObject{}
                          .values(kWolf, {{4, two}, {131, kUnheldDisplay}})
                          .values(kShip, {{8, inst::kHutGameObjectDisplay}})
                          .body());
        while (s.read().first < 0xFFFE) {
        }
        return false;
    }

    LiveWorld() {
        road_test::add_entity_client(app, folder);
        // In the world: the streaming stage builds the props' mesh forms and installs their colliders.
        app.insert_resource(quarnel_world::schedule::WorldLive{true});
    }
    ~LiveWorld() {
        try {
            change_promise.set_value();
        } catch (const std::future_error&) {
        }
        road_test::clean_up_road_client(folder);
    }
    engine::World& w() { return app.world(); }
    std::optional<engine::Entity> unit(uint64_t guid) { return w().res<GuidIndex>()->find(guid); }
    bool attached(uint64_t guid) {
        auto e = unit(guid);
        return e && w().has<ent::attach::VisualAttached>(*e);
    }
    // The props' drawn parts under the object (its own parts are the attach step's).
    std::vector<std::string> prop_names(engine::Entity object) {
        std::vector<std::string> out;
        if (const auto* c = w().get<engine::Children>(object))
            for (engine::Entity child : *c)
                if (const auto* record = w().get<quarnel_world::wmo_portal::pick::WorldObject>(child);
                    record && w().has<engine::Mesh3d>(child) && !w().has<quarnel_app::dressing::DressedPart>(child))
                    out.push_back(record->path + " | " + record->detail);
        return out;
    }
    size_t lights_under(engine::Entity object) {
        size_t n = 0;
        if (const auto* c = w().get<engine::Children>(object))
            for (engine::Entity child : *c) n += w().has<quarnel_world::lighting::global_light::WorldPointLight>(child);
        return n;
    }
    bool props_done(uint64_t guid) {
        auto e = unit(guid);
        return e && w().has<ent::wmo_props::WmoPropsResolved>(*e) && !w().has<ent::wmo_props::WmoProps>(*e);
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) { return road_test::frames_until(app, done, limit); }
};

TEST(EntitiesLiveRoad, DisplayAndScaleChangesRebuildAndEaseAndPropsFollowTheObject) {
    engine::env::ScopedEnv env({});
    LiveWorld t;
    ASSERT_TRUE(t.servers.world.ok() && t.servers.logon.ok());
    t.app.update();
    road_test::log_in(t.w(), t.servers);
    ASSERT_TRUE(t.frames_until([&] { return t.attached(kWolf) && t.attached(kShip) && t.props_done(kShip); }));
    engine::World& w = t.w();
    const engine::Entity ship = *t.unit(kShip), wolf = *t.unit(kWolf);

    // The lantern hut's set 0: the crate and the lantern, lit inside by the room's omni light; the
    // lantern brings its point light.
    auto names = t.prop_names(ship);
    ASSERT_EQ(names.size(), inst::kLanternHutSet0Props);
    for (const auto& n : names) EXPECT_NE(n.find("1 MOLR"), std::string::npos) << n;
    EXPECT_EQ(t.lights_under(ship), 1u);

    engine::MessageCursor swaps;
    (void)w.add_message<ent::DisplaySwapped>().read(swaps);
    size_t swapped = 0;
    t.change_promise.set_value();
    ASSERT_TRUE(t.frames_until([&] {
        swapped += w.add_message<ent::DisplaySwapped>().read(swaps).size();
        return w.has<ent::live_display::ScaleEase>(wolf);
    }));
    const auto eased_from = std::chrono::steady_clock::now();
    EXPECT_EQ(w.get<NetEntity>(wolf)->scale, 2.0f);
    ASSERT_TRUE(t.frames_until([&] {
        swapped += w.add_message<ent::DisplaySwapped>().read(swaps).size();
        return !w.has<ent::live_display::ScaleEase>(wolf);
    }));
    // The two-second ease began in the frame before it was seen; a slow build's long frames take
    // their share off the part measured here.
    EXPECT_GE(std::chrono::steady_clock::now() - eased_from, 1500ms);
    EXPECT_EQ(w.get<engine::Transform>(wolf)->scale, glm::vec3(2.0f));

    // The creature was rebuilt from its new display (one the catalog does not hold: the stand-in box).
    ASSERT_TRUE(t.frames_until([&] {
        swapped += w.add_message<ent::DisplaySwapped>().read(swaps).size();
        return t.attached(kWolf) && t.attached(kShip) && t.props_done(kShip);
    }));
    EXPECT_EQ(swapped, 2u);
    EXPECT_EQ(w.get<ent::attach::AppliedDisplay>(wolf)->display, std::optional<uint32_t>(kUnheldDisplay));
    EXPECT_TRUE(w.get<ent::attach::AppliedDisplay>(wolf)->stand_in);

    // The object now shows the first building: its set-0 props (two crates and the torch), none of
    // the lantern hut's, and no lantern light.
    names = t.prop_names(ship);
    EXPECT_EQ(names.size(), 3u);
    size_t torches = 0;
    for (const auto& n : names) {
        EXPECT_EQ(n.find("lantern"), std::string::npos) << n;
        torches += n.find("torch") != std::string::npos;
    }
    EXPECT_EQ(torches, 1u);
    EXPECT_EQ(t.lights_under(ship), 0u);

    w.write(engine::AppExit::success());
    t.app.update();
    EXPECT_TRUE(w.res_mut<NetRuntime>()->shutdown());  // as the application's release does
    t.servers.world.join();
}

}  // namespace
}  // namespace entities_live_display_road_test
