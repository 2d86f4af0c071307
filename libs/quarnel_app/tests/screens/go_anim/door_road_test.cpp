// A door opens and lets the player through, against the fake world server over the fixture
// installation: the player walks into the closed door and is held there; the server opens it, the
// door plays its opening clip, its collider switches off and the player walks on through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/anim/player.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/go_anim/messages.hpp"
#include "quarnel_app/game/go_anim/plugin.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/spell/plugin.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/interface/target/plugin.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/screens/spell_owners.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_world/collision.hpp"
#include "tests/fixtures/installation/go_door.hpp"

namespace screens_go_anim_door_road_test_file {

namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace coll = quarnel_world::collision;
using quarnel_app::bindings::Input;
using quarnel_app::net::GuidIndex;

using road_test::kMe;
constexpr uint64_t kDoor = 0xF110000050000001ull;
// The player stands at served (kX, kY) on open ground of its own, facing +x; the door stands
// across the way kGap yards ahead.
constexpr float kX = 4000, kY = 4000, kGap = 6;
constexpr uint32_t kOne = 0x3F800000;

struct HomeFolder {
    quarnel_app_test::TempDir dir;
    HomeFolder() { ::setenv("QUARNEL_HOME", dir.str().c_str(), 1); }
    ~HomeFolder() { ::unsetenv("QUARNEL_HOME"); }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;
};

struct DoorWorld {
    std::mutex mutex;
    quarnel_protocol::testing::WorldPeer* peer = nullptr;
    double now = 0;
    HomeFolder home;
    road_test::RoadWorld road{"door", [this](quarnel_protocol::testing::Peer& p) { return serve_world(p); }};

    bool serve_world(quarnel_protocol::testing::Peer& raw) {
        quarnel_protocol::testing::WorldPeer s{raw, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world_at(s, road_test::own_character(), kX, kY)) return false;
        {
            std::lock_guard lock(mutex);
            // A closed door (state 1) of type 0.
            s.send(0x0A9, fx::UpdateObject{}
                              .create(kMe, 4, road_test::living_at(kX, kY), road_test::own_unit_fields(kMe))
                              .create(kDoor, 5, road_test::still_at(kX + kGap, kY),
                                      {{0, uint32_t(kDoor)}, {1, uint32_t(kDoor >> 32)}, {2, 0x21}, {4, kOne},
                                       {8, inst::kDoorGameObjectDisplay}, {14, 1}, {21, 0}})
                              .body());
            peer = &s;
        }
        while (s.read().first < 0xFFFE) {
        }
        std::lock_guard lock(mutex);
        peer = nullptr;
        return false;
    }
    void send(uint16_t op, const fx::Bytes& body) {
        std::lock_guard lock(mutex);
        if (peer) peer->send(op, body);
    }

    DoorWorld() {
        auto& app = road.app;
        road_test::add_road_client(app, road.folder);
        road_test::add_entity_display(app);
        app.add_plugin(quarnel_app::creature_anim::CreatureAnimPlugin{});
        app.add_plugin(quarnel_app::player::PlayerPlugin{});
        app.add_plugin(quarnel_app::target::TargetPlugin{});
        app.add_plugin(quarnel_app::ui_action::UiActionPlugin{});
        app.add_plugin(quarnel_app::spell::SpellPlugin{});
        app.add_plugin(engine::FnPlugin("quarnel_app::go_anim::plugin", &quarnel_app::go_anim::plugin));
        // The frame clock steps with the player's clock, 50 ms a frame.
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(50ms));
        app.world().insert_resource(quarnel_app::player::PlayerClock{[this] { return now; }});
        // The targeting's input reads a window's pointer.
        road_test::add_pointer_window(app);
        // A flat slab whose top is at the player's height.
        coll::CollisionWorld ground;
        ground.add_box(engine::Entity{900, 0}, {-kY, -0.5f, -kX}, {100, 0.5f, 100});
        app.world().insert_resource(std::move(ground));
        road_test::add_spell_owners(app);
    }
    engine::World& w() { return road.w(); }
    quarnel_app::player::Player& player() { return *w().res_mut<quarnel_app::player::Player>(); }
    // The player's served x.
    float served_x() { return -player().position.z; }
    void frame() {
        now += 0.05;
        road.app.update();
        std::this_thread::sleep_for(1ms);
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) frame();
        return done();
    }
    void walk(bool on) {
        auto& held = w().res_mut<quarnel_app::bindings::BindingsState>()->inputs_held;
        std::erase(held, Input::MoveForward);
        if (on) held.push_back(Input::MoveForward);
    }
    std::optional<engine::Entity> door() {
        const auto* index = w().res<GuidIndex>();
        return index ? index->find(kDoor) : std::nullopt;
    }
};

TEST(DoorRoad, ADoorOpensAndLetsThePlayerThrough) {
    DoorWorld t;
    t.road.log_in();
    ASSERT_TRUE(t.frames_until([&] {
        const auto d = t.door();
        return d && t.w().has<coll::Collider>(*d) && t.w().has<quarnel_app::world_touch::GoAnim>(*d) &&
               !t.player().inactive;
    })) << "the door stands with its collider and its animation";
    const engine::Entity door = *t.door();
    t.frames_until([] { return false; }, 200ms);  // the player settles on the ground
    EXPECT_EQ(t.w().get<quarnel_app::world_touch::GoAnim>(door)->current_anim, 147) << "closed";
    EXPECT_FALSE(t.w().has<coll::ColliderDisabled>(door));

    // Walking into the closed door: held in front of it.
    t.walk(true);
    float last = t.served_x();
    ASSERT_TRUE(t.frames_until([&] {
        const float x = t.served_x();
        const bool stuck = x > kX + 3 && std::abs(x - last) < 1e-3f;
        last = x;
        return stuck;
    })) << "walked to " << t.served_x();
    EXPECT_LT(t.served_x(), kX + kGap) << "the closed door holds the player";

    // The server opens it.
    t.send(0x0A9, fx::UpdateObject{}.values(kDoor, {{14, 0}}).body());
    ASSERT_TRUE(t.frames_until([&] { return t.w().get<quarnel_app::world_touch::GoAnim>(door)->current_anim != 147; }));
    // The opening clip plays; on a loaded machine one frame may outlast its 0.6 s, and the door is
    // found already standing open.
    const uint16_t after = t.w().get<quarnel_app::world_touch::GoAnim>(door)->current_anim.value_or(0);
    EXPECT_TRUE(after == 148 || after == 149) << after;
    EXPECT_TRUE(t.w().get<engine::AnimationPlayer>(door)->is_playing_animation(
        t.w().get<quarnel_assets::model::anims::ModelAnimations>(door)->find(after)->node));
    ASSERT_TRUE(t.frames_until([&] { return t.w().has<coll::ColliderDisabled>(door); })) << "the open door lets through";
    ASSERT_TRUE(t.frames_until([&] { return t.served_x() > kX + kGap + 2; })) << "stopped at " << t.served_x();
    t.walk(false);
}

}  // namespace
}  // namespace screens_go_anim_door_road_test_file
