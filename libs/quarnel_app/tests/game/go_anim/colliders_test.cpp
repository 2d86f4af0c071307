// Game-object colliders follow the replicated state of doors and type 1 objects, and a ghost's
// movement traces leave every door out.
#include <gtest/gtest.h>

#include <optional>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/go_anim/colliders.hpp"

namespace go_anim_colliders_test {
namespace {

using namespace quarnel_app;
using namespace quarnel_app::go_anim;
using quarnel_world::collision::Collider;
using quarnel_world::collision::ColliderDisabled;
using quarnel_world::collision::MoverTraceExclusions;

struct ColliderWorld : ::testing::Test {
    engine::World w;
    engine::SystemId drive, publish;
    ColliderWorld() {
        w.add_message<net::FieldChanged>();
        w.init_resource<MoverTraceExclusions>();
        drive = w.register_system("drive", &drive_go_collision);
        publish = w.register_system("publish", &publish_ghost_door_exclusions);
    }
    // A game object of the type (absent: no type field) and state, with a collider when asked.
    engine::Entity object(std::optional<uint32_t> type, std::optional<uint32_t> state, bool collider = true) {
        net::ObjectStore store;
        if (type) store.fields.insert(21, *type);
        if (state) store.fields.insert(14, *state);
        const auto e = w.spawn(std::move(store), net::NetEntity{net::EntityKind::GameObject, 1, 1.0f});
        if (collider) w.insert(e, Collider{1});
        return e;
    }
    void frame() {
        ASSERT_TRUE(w.run_system(drive).has_value());
        ASSERT_TRUE(w.run_system(publish).has_value());
        w.update_messages();
    }
    void change_state(engine::Entity e, uint32_t from, uint32_t to) {
        w.get_mut<net::ObjectStore>(e)->fields.insert(14, to);
        w.write(net::FieldChanged{e, 0, from, to, 14, 5});
    }
    bool off(engine::Entity e) { return w.has<ColliderDisabled>(e); }
    const std::set<engine::Entity>& excluded() { return w.res<MoverTraceExclusions>()->entities; }
};

TEST_F(ColliderWorld, TheColliderFollowsTheReplicatedStateOfDoorsAndTypeOne) {
    struct Case {
        const char* what;
        std::optional<uint32_t> type, state;
        bool off;
    };
    const Case cases[] = {
        {"a closed door blocks", 0, 1, false},
        {"a door created open lets through at once", 0, 0, true},
        {"a door in state 2", 0, 2, true},
        {"a door without a state field", 0, std::nullopt, true},
        {"a type 1 object open", 1, 0, true},
        {"no type field is a door", std::nullopt, 0, true},
        {"type 3 never switches", 3, 0, false},
        {"type 22 never switches", 22, 2, false},
    };
    for (const Case& c : cases) {
        const auto e = object(c.type, c.state);
        frame();
        EXPECT_EQ(off(e), c.off) << c.what;
    }
}

TEST_F(ColliderWorld, AStateChangeSwitchesTheColliderInTheSameFrame) {
    const auto door = object(0, 1);
    const auto chest = object(3, 1);
    frame();
    EXPECT_FALSE(off(door));
    change_state(door, 1, 0);
    change_state(chest, 1, 0);
    frame();
    EXPECT_TRUE(off(door));
    EXPECT_FALSE(off(chest));
    change_state(door, 0, 1);
    frame();
    EXPECT_FALSE(off(door));
    // Only the replicated state counts: a field moved without a message is not looked at.
    w.get_mut<net::ObjectStore>(door)->fields.insert(14, 0);
    frame();
    EXPECT_FALSE(off(door));
    // A collider that arrives late is judged when it comes.
    const auto late = object(0, 0, false);
    frame();
    EXPECT_FALSE(off(late));
    w.insert(late, Collider{2});
    frame();
    EXPECT_TRUE(off(late));
}

TEST_F(ColliderWorld, AGhostPassesThroughEveryDoor) {
    const auto door = object(0, 1);
    const auto open_door = object(0, 0);
    const auto chest = object(3, 1);
    net::ObjectStore me;
    me.fields.insert(190, 0x10);
    const auto player = w.spawn(std::move(me), net::Embodied{});
    frame();
    EXPECT_EQ(excluded(), (std::set<engine::Entity>{door, open_door}));

    // A door collider streamed in while a ghost is excluded from the next frame on.
    const auto later = object(0, 1);
    frame();
    EXPECT_TRUE(excluded().contains(later));
    EXPECT_FALSE(excluded().contains(chest));

    // Resurrected: emptied.
    w.get_mut<net::ObjectStore>(player)->fields.insert(190, 0);
    frame();
    EXPECT_TRUE(excluded().empty());

    // Two embodied entities (or none) empty the set.
    w.get_mut<net::ObjectStore>(player)->fields.insert(190, 0x10);
    frame();
    ASSERT_FALSE(excluded().empty());
    net::ObjectStore other;
    other.fields.insert(190, 0x10);
    const auto second = w.spawn(std::move(other), net::Embodied{});
    frame();
    EXPECT_TRUE(excluded().empty());
    w.despawn(second);
    w.despawn(player);
    frame();
    EXPECT_TRUE(excluded().empty());
}

}  // namespace
}  // namespace go_anim_colliders_test
