// The selection ring and the combat flash: the ring's size, rotation and colours, its projection
// onto the ground receivers, letting go of a unit that dies while selected, and the pulse.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/flash.hpp"
#include "quarnel_app/game/target/ring.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_target_ring_test_file {

namespace {

using namespace quarnel_app::target;
using ring::RingFacts;
namespace qnet = quarnel_app::net;
namespace coll = quarnel_world::collision;
using CK = qnet::ClientCommandKind;

// A missing selection radius counts as 1.2, and the scale is raised to at least 0.01 before the
// two are multiplied, so a zero or negative scale still leaves a small ring. Scale -3 gives 1.2 ×
// 0.01 = 0.012, and radius 0.5 at scale 0.001 gives 0.5 × 0.01 = 0.005.
TEST(Ring, RadiusFromSelectionRadiusAndScale) {
    struct Case {
        std::optional<float> radius;
        float scale, expected;
    };
    const Case cases[] = {{std::nullopt, 1.0f, 1.2f}, {std::nullopt, 0.0f, 0.012f}, {std::nullopt, -3.0f, 0.012f},
                          {2.0f, 1.5f, 3.0f}, {0.5f, 0.001f, 0.005f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ring::ring_radius(c.radius, c.scale), c.expected) << c.scale;
}

// The angle comes from the horizontal part of the axis as -π/2 - atan2(-z.z, -z.x), which is 0 for
// +z and π/2 for +x. When that part is too short to give a direction, the second argument, the
// previous angle, comes back unchanged, so the ring does not spin.
TEST(Ring, AngleFacesTheCameraAndKeepsItLookingStraightDown) {
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        glm::vec3 z;
        float expected;
    };
    // The signs of the zeros count: atan2(-0, -1) is -π and yields π/2, while atan2(+0, -1) would
    // be +π and yield -3π/2, the same direction but a different float.
    const Case cases[] = {
        {{0, 0, 1}, -pi / 2 - std::atan2(-1.0f, -0.0f)},
        {{1, 0, 0}, -pi / 2 - std::atan2(-0.0f, -1.0f)},
        {{0, 1, 0}, 0.25f},            // straight down: the previous angle
        {{0.0005f, 1, 0}, 0.25f},      // horizontal part below 0.001
        {{0, 0, 0}, 0.25f},            // no axis at all
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ring::ring_angle(c.z, 0.25f), c.expected) << c.z.x << "," << c.z.z;
}

// The order of the checks matters as much as the colours. Flashing beats every relation, pvp is
// looked at before plain party membership, and death greys creatures only.
TEST(Ring, ColourByRelation) {
    const glm::vec4 flash{1, 0.25f, 0, 1};
    struct Case {
        const char* name;
        RingFacts facts;
        glm::vec4 colour;
    };
    // Several rows set facts that compete: the dead creature has rung 0 and would be red if its
    // rung were read first, and the flashing player has rung 5, pvp unset. For living creatures
    // rungs 0, 2 and 3 give red, orange and yellow, and 4 and 6 share green.
    const Case cases[] = {
        {"the flash wins", {.player = true, .rung = 5, .flashing = true}, flash},
        {"hostile player", {.player = true, .rung = 1}, {1, 0, 0, 1}},
        {"pvp party member", {.player = true, .rung = 4, .pvp = true, .grouped = true}, {0.667f, 1, 0.667f, 1}},
        {"pvp stranger", {.player = true, .rung = 4, .pvp = true}, {0, 1, 0, 1}},
        {"party member", {.player = true, .rung = 4, .grouped = true}, {0.667f, 0.667f, 1, 1}},
        {"friendly player", {.player = true, .rung = 4}, {0.376f, 0.376f, 1, 1}},
        {"a dead player keeps the player colour", {.player = true, .rung = 4, .dead = true}, {0.376f, 0.376f, 1, 1}},
        {"dead creature", {.rung = 0, .dead = true}, {0.498f, 0.498f, 0.498f, 1}},
        {"hated creature", {.rung = 0}, {1, 0, 0, 1}},
        {"unfriendly creature", {.rung = 2}, {1, 0.502f, 0, 1}},
        {"neutral creature", {.rung = 3}, {1, 1, 0, 1}},
        {"friendly creature", {.rung = 4}, {0, 1, 0, 1}},
        {"revered creature", {.rung = 6}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ring::ring_colour(c.facts, flash), c.colour) << c.name;
}

// Green climbs from 0 to 128 over half a second and falls back over the next half, while red stays
// at full.
TEST(Ring, FlashPulsesRedToOrangeOnceASecond) {
    CombatFlash flash;
    const engine::Entity target{4, 0};
    struct Step {
        uint32_t t;
        float green;
    };
    // The green level is cut to a whole number before it is divided by 255: 499 ms into the pulse
    // it is 499 × 128 / 500 = 127.7, which becomes 127.
    const Step steps[] = {{1000, 0.0f}, {1250, 64.0f}, {1499, 127.0f}, {1500, 128.0f}, {1750, 64.0f}, {2000, 0.0f}};
    for (const Step& s : steps) {
        flash::flash_step(flash, target, s.t);
        EXPECT_EQ(flash.colour, glm::vec4(1, s.green / 255.0f, 0, 1)) << s.t;
    }
    // A step without a target ends the flash by clearing its entity.
    flash::flash_step(flash, std::nullopt, 2100);
    EXPECT_FALSE(flash.entity);
    // The argument is in seconds: 4294967.296 s is exactly 2^32 ms, so 1.5 ms remain after the
    // wrap and the fraction is dropped.
    EXPECT_EQ(flash::frame_ms(4294967.296 + 0.0015), 1u) << "milliseconds wrap at 2^32";
}

// A flat 8 × 8 ground quad at height y, a decal receiver.
coll::MeshCollider ground(float y) {
    // Both triangles are wound so that their normals point up, towards a unit standing above the
    // quad.
    coll::MeshData d{{{-4, y, -4}, {4, y, -4}, {4, y, 4}, {-4, y, 4}}, {{{0, 2, 1}}, {{0, 3, 2}}}};
    return *coll::build_mesh_collider(d);
}

// The projected square reaches one radius to each side of the unit, so its area is 2.4 × 2.4 =
// 5.76 at any angle. Turned by 0.7 its corners lie about 1.7 from the centre, still well inside
// the ground, so the quad's edge cuts nothing off.
TEST(Ring, ProjectionCoversTheSquareWithItsTexture) {
    coll::CollisionWorld cw;
    const engine::Entity floor{1, 0};
    cw.add_mesh(floor, ground(0));
    const quarnel_world::lane::decal::WorldDecal receivers(cw, {floor});
    for (const float angle : {0.0f, 0.7f}) {
        std::vector<quarnel_world::lane::EffectVertex> out;
        ASSERT_TRUE(ring::project_ring(out, receivers, {0.5f, 0.5f, 0}, 1.2f, angle));
        // Every three vertices form a triangle, and half the length of the cross product is its
        // area. A gap or an overlap between triangles would change the sum.
        float area = 0;
        for (size_t i = 0; i + 2 < out.size(); i += 3)
            area += 0.5f * glm::length(glm::cross(out[i + 1].position - out[i].position, out[i + 2].position - out[i].position));
        EXPECT_NEAR(area, 2.4f * 2.4f, 1e-3f) << angle;
        for (const auto& v : out) {
            EXPECT_GE(v.uv.x, -1e-4f);
            EXPECT_LE(v.uv.x, 1.0001f);
            EXPECT_GE(v.uv.y, -1e-4f);
            EXPECT_LE(v.uv.y, 1.0001f);
            EXPECT_FLOAT_EQ(v.color.a, 1.0f) << "0.5 below the unit: full alpha";
        }
    }
    // The ground is 5 below the unit here, against a reach of 2 × 1.2 = 2.4, so nothing is
    // projected and the call reports false.
    std::vector<quarnel_world::lane::EffectVertex> far;
    EXPECT_FALSE(ring::project_ring(far, receivers, {0, 5, 0}, 1.2f, 0.0f)) << "ground beyond twice the radius below";
}

// Holds a world with the resources update_ring works on, a living player and a living unit above a
// ground quad. Tests change the selection or the unit, call update_ring once per simulated frame,
// then look at the ring state and the commands sent.
struct RingWorld : ::testing::Test {
    engine::World w;
    // The world gets the sending end; the receiving end stays here so that sent() can read what
    // the ring code queued.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player, unit;

    RingWorld() {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(Selection{});
        w.insert_resource(RingState{});
        w.insert_resource(ring::RingMemory{});
        w.insert_resource(CombatFlash{});
        // The attack seam the ring's deselect works through.
        w.add_message<quarnel_app::creature_anim::SheathRequest>();
        w.insert_resource(quarnel_app::creature_anim::QueuedMeleeSpell{});
        w.insert_resource(quarnel_app::creature_anim::AutoRepeatActive{});
        w.insert_resource(quarnel_app::ui_loot::LootState{});
        w.insert_resource(quarnel_app::ui_loot::LootLatch{});
        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{7}, engine::Transform{},
                         qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {22, 100}, {28, 100}})});
        // The mesh is registered under the floor's own entity, so the floor is spawned first; the
        // collision world is moved into the world only once it is filled.
        coll::CollisionWorld cw;
        const engine::Entity floor = w.spawn(coll::GroundDecalSurface{}, coll::Collider{});
        cw.add_mesh(floor, ground(0));
        w.insert_resource(std::move(cw));
        // At 0.1 above the ground the unit is well within the projection's reach.
        unit = w.spawn(qnet::Guid{0xF130000000000042ull}, engine::Transform::from_translation({0, 0.1f, 0}),
                       qnet::ObjectStore{alive()});
    }
    // alive() and dead() differ only in field 22, 50 against 0, so swapping one for the other is
    // the whole death as the ring code sees it.
    static qnet::ObjectFields alive() { return qnet::ObjectFields::from_pairs({{2, 0x9}, {22, 50}, {28, 100}}); }
    static qnet::ObjectFields dead() { return qnet::ObjectFields::from_pairs({{2, 0x9}, {22, 0}, {28, 100}}); }
    // Replaces the whole selection, which also clears the previous target, and queues no command
    // itself. The entity must carry a Guid.
    void select(engine::Entity e) { *w.res_mut<Selection>() = Selection{w.get<qnet::Guid>(e)->value, std::nullopt, e}; }
    // Drains the channel in sending order, so a second call returns only what was queued since the
    // first.
    std::vector<CK> sent() {
        std::vector<CK> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->kind());
        return out;
    }
    const RingState& state() { return *w.res<RingState>(); }
};

TEST_F(RingWorld, ProjectsOnceAndFollowsTheUnit) {
    select(unit);
    ring::update_ring(w);
    ASSERT_TRUE(state().visible);
    EXPECT_FLOAT_EQ(state().radius, 1.2f);
    EXPECT_EQ(state().colour, glm::vec4(1, 1, 0, 1)) << "no faction data: neutral yellow";
    // A copy, because state() refers to the live resource that the next update may rewrite. An
    // equal count afterwards shows that a second update does not append the triangles again.
    const auto first = state().vertices;
    ring::update_ring(w);
    EXPECT_EQ(state().vertices.size(), first.size());

    // Only Transform is written and no propagation runs, so the ring has to follow the unit's
    // Transform itself.
    w.get_mut<engine::Transform>(unit)->translation = {1, 0.1f, 0};
    ring::update_ring(w);
    EXPECT_EQ(state().centre, glm::vec3(1, 0.1f, 0));

    // A rider is sized by its mount.
    const engine::Entity mount = w.spawn(SelectionRadius{2.0f}, qnet::NetEntity{.kind = qnet::EntityKind::Unit, .display = std::nullopt, .scale = 1.5f});
    // The unit still has no selection radius of its own, so 2.0 × 1.5 = 3.0 can only come from the
    // mount.
    w.insert(unit, quarnel_app::entities::mount::MountChild{mount});
    ring::update_ring(w);
    EXPECT_FLOAT_EQ(state().radius, 3.0f);

    *w.res_mut<Selection>() = Selection{};
    ring::update_ring(w);
    EXPECT_FALSE(state().visible);
    EXPECT_TRUE(state().vertices.empty());
}

// A new selection is logged once, its GUID and faction templates in the debug form of optional
// numbers.
TEST_F(RingWorld, ANewSelectionIsLoggedOnceInTheDebugForm) {
    // The number is the unit's GUID 0xF130000000000042 in decimal, and rank 3 is the rung that
    // colours a creature yellow.
    const std::string line = "target: guid Some(17379390962022744130) ftpl None (self ftpl None) → rank 3";
    // Other tests here select a unit with the same GUID and may log the same line, so only the
    // growth of the count is compared.
    const size_t before = quarnel_fixtures::log_lines_with(line);
    select(unit);
    ring::update_ring(w);
    ring::update_ring(w);
    EXPECT_EQ(quarnel_fixtures::log_lines_with(line) - before, 1u);
}

// Death lets go of a selection only when the unit was alive under it. Engaged gives the player an
// attack that has to be stopped as well.
TEST_F(RingWorld, AUnitKilledWhileSelectedIsLetGoButACorpseStaysGrey) {
    w.insert(player, quarnel_app::creature_anim::Engaged{0xF130000000000042ull});
    select(unit);
    // This update sees the unit alive; without it the later one would meet a fresh selection of a
    // corpse, which is kept.
    ring::update_ring(w);
    EXPECT_TRUE(sent().empty());
    w.get_mut<qnet::ObjectStore>(unit)->fields = dead();
    ring::update_ring(w);
    EXPECT_FALSE(w.res<Selection>()->target);
    EXPECT_EQ(w.res<Selection>()->previous, std::optional<uint64_t>(0xF130000000000042ull));
    // The selection is cleared on the server before the attack is stopped, and the order is part
    // of the check.
    EXPECT_EQ(sent(), (std::vector<CK>{CK::SetSelection, CK::AttackStop}));
    EXPECT_FALSE(state().visible);

    select(unit);  // the corpse, picked again
    ring::update_ring(w);
    // The second update shows that the corpse is also kept once it is no longer a new selection.
    ring::update_ring(w);
    EXPECT_TRUE(w.res<Selection>()->target);
    EXPECT_EQ(state().colour, glm::vec4(0.498f, 0.498f, 0.498f, 1));
}

// Losing the Transform is enough to drop the selection, even though the entity and its GUID
// remain.
TEST_F(RingWorld, ASelectionWithoutABodyIsCleared) {
    select(unit);
    w.remove<engine::Transform>(unit);
    ring::update_ring(w);
    EXPECT_FALSE(w.res<Selection>()->entity);
    EXPECT_EQ(sent(), std::vector<CK>{CK::SetSelection}) << "no attack to stop";
}

// Unlike a killed unit, which becomes the previous target, a despawned one leaves the stored
// previous target alone. The two GUIDs differ so that the outcomes can be told apart.
TEST_F(RingWorld, AVanishedSelectionKeepsThePreviousTarget) {
    const engine::Entity other = w.spawn(qnet::Guid{0xF130000000000043ull},
                                         engine::Transform::from_translation({2, 0.1f, 0}), qnet::ObjectStore{alive()});
    select(other);
    // Set after select(), which would otherwise wipe it.
    w.res_mut<Selection>()->previous = 0xF130000000000042ull;
    ring::update_ring(w);
    w.despawn(other);
    ring::update_ring(w);
    EXPECT_FALSE(w.res<Selection>()->target);
    EXPECT_EQ(w.res<Selection>()->previous, std::optional<uint64_t>(0xF130000000000042ull)) << "a gone unit is not remembered";
    EXPECT_FALSE(state().visible);
}

}  // namespace
}  // namespace game_target_ring_test_file
