// The world cursor against the fake world server over the fixture installation: the pointer over a
// wolf the server placed in front of the camera makes it the mouse-over, and the cursor offers the
// attack, unable past the reach of a swing.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/spell/plugin.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/game/target/cursor_mode.hpp"
#include "quarnel_app/interface/target/plugin.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/screens/spell_owners.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace cursor_road_test {
namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace target = quarnel_app::target;
using quarnel_app::net::GuidIndex;

using road_test::kMe;
constexpr uint64_t kWolf = 0xF130000123000001ull;

// The player at the origin; the camera there looks down engine −z, along served +x.
struct CursorWorld {
    std::promise<void> moved_promise;
    std::shared_future<void> moved = moved_promise.get_future().share();
    road_test::RoadWorld road{"cursor", [this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};
    engine::Entity camera;
    engine::Entity window;

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world_at(s, road_test::own_character(), 0, 0)) return false;
        const auto wolf = road_test::creature_fields(kWolf, inst::kWolfDisplay);
        // The player controls his unit (unit flag 0x8); the wolf, a creature without a faction
        // template, may be attacked by him.
        s.send(0x0A9, fx::UpdateObject{}
                          .create(kMe, 4, road_test::living_at(0, 0), road_test::own_unit_fields(kMe))
                          .create(kWolf, 3, road_test::still_at(8, 0), wolf)
                          .body());
        // Then the wolf steps back out of reach.
        if (moved.wait_for(30s) != std::future_status::ready) return false;
        s.send(0x0A9, fx::UpdateObject{}.create(kWolf, 3, road_test::still_at(14, 0), wolf).body());
        while (s.read().first < 0xFFFE) {
        }
        return false;
    }

    CursorWorld() {
        auto& app = road.app;
        camera = road_test::add_entity_client(app, road.folder);
        app.add_plugin(quarnel_app::creature_anim::CreatureAnimPlugin{});
        app.add_plugin(target::TargetPlugin{});
        // The attack seam's casts in flight, and the follow requests the by-name step answers.
        app.add_plugin(quarnel_app::ui_action::UiActionPlugin{});
        app.add_plugin(quarnel_app::spell::SpellPlugin{});
        quarnel_app::player::follow::plugin(app);
        quarnel_app::player::approach::plugin(app);
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(50ms));
        // A window with the pointer in its middle, and the camera's lens.
        window = road_test::add_pointer_window(app, glm::dvec2(100, 100));
        engine::Projection projection;
        projection.p = engine::Perspective{1.2f, 1.0f, 0.1f, 1000.0f};
        app.world().insert(camera, engine::Camera{});
        app.world().insert(camera, projection);
        road_test::add_spell_owners(app);
    }
    ~CursorWorld() {
        try {
            moved_promise.set_value();
        } catch (const std::future_error&) {
        }
    }
    engine::World& w() { return road.w(); }
    bool placed(uint64_t guid) {
        auto e = w().res<GuidIndex>()->find(guid);
        return e && w().has<quarnel_app::entities::attach::VisualAttached>(*e) && w().has<engine::GlobalTransform>(*e);
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) { return road.frames_until(done, limit); }
    target::WorldCursor cursor() { return *w().res<target::WorldCursor>(); }
    // Aims the camera from above the player at the middle of the wolf's model, a flat square at
    // half a yard over the served square (x … x + 1, 0 … 1); the distance along the aim.
    float aim_at_wolf(float x) {
        const glm::vec3 eye(-0.5f, 3.0f, 0.0f), middle(-0.5f, 0.5f, -(x + 0.5f));
        auto& tr = *w().get_mut<engine::Transform>(camera);
        tr.translation = eye;
        tr.rotation = glm::quatLookAt(glm::normalize(middle - eye), glm::vec3(0, 1, 0));
        return glm::distance(eye, middle);
    }
};

TEST(CursorRoad, AHostileCreatureUnderThePointerOffersTheAttackWithinReach) {
    CursorWorld t;
    t.road.log_in();
    ASSERT_TRUE(t.frames_until([&] { return t.placed(kMe) && t.placed(kWolf); }));

    // 8 yd ahead: the wolf is the mouse-over and the cursor offers the attack.
    const float aimed = t.aim_at_wolf(8);
    ASSERT_TRUE(t.frames_until([&] { return t.w().res<target::Hovered>()->unit == kWolf; })) << "the wolf is hovered";
    const auto& hovered = *t.w().res<target::Hovered>();
    const auto mouseover = hovered.mouseover(*t.w().res<target::HoveredObject>());
    ASSERT_TRUE(mouseover);
    EXPECT_EQ(mouseover->second, kWolf);
    EXPECT_NEAR(hovered.distance, aimed, 0.2f) << "along the pick ray to the wolf's model";
    ASSERT_TRUE(t.frames_until([&] { return t.cursor().kind == target::CursorKind::Attack; }));
    EXPECT_FALSE(t.cursor().unable);
    EXPECT_EQ(t.cursor().stem(), "Attack");
    EXPECT_TRUE(t.w().res<target::AttackFork>()->value);

    // 14 yd, past the 10.45 yd of a swing: still the mouse-over, the attack shows unable.
    t.moved_promise.set_value();
    t.aim_at_wolf(14);
    ASSERT_TRUE(t.frames_until([&] { return t.cursor().unable; })) << "the wolf moved out of reach";
    EXPECT_EQ(t.cursor().kind, target::CursorKind::Attack);
    EXPECT_EQ(t.cursor().stem(), "UnableAttack");
    EXPECT_EQ(t.w().res<target::Hovered>()->unit, kWolf);

    // The pointer leaves the window: nothing is hovered, the cursor points.
    t.w().get_mut<engine::platform::Window>(t.window)->cursor_physical.reset();
    ASSERT_TRUE(t.frames_until([&] { return t.cursor().kind == target::CursorKind::Point; }));
    EXPECT_FALSE(t.w().res<target::Hovered>()->unit);
}

}  // namespace
}  // namespace cursor_road_test
