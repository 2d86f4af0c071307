/*
 * Checks how a unit's shown yaw follows the direction it should face. The first tests call the
 * pure helpers: turn_step, which moves an angle towards a goal using the history in DisplayFacing,
 * the angle wrapping, the rotation conversions and resolve_facing. The later ones build a Scene
 * with a unit and its target and run drive_display_facing on it once per frame. That system keeps
 * its state in components on the unit, so the number and order of calls matter: the first call
 * only records the current facing, and turning starts with the second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/sound/emote_sounds.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/tests/session/trace_file.hpp"

namespace session_net_motion_facing_test_file {

namespace {

using namespace quarnel_app::net::motion;
using facing::DisplayFacing;
constexpr float kPi = std::numbers::pi_v<float>;

TEST(Facing, TurnsHalfTheRemainderAndSnaps) {
    DisplayFacing s;
    float cur = 0;
    // Each step covers half of what is left: from 0 to π/2 the first gives π/4, and half of the
    // remaining π/4 adds π/8, which makes 3π/8.
    const std::vector<float> expected = {kPi / 4, 3 * kPi / 8};
    for (float e : expected) {
        cur = facing::turn_step(s, cur, kPi / 2);
        EXPECT_NEAR(cur, e, 1e-5f);
    }
    int frames = 2;
    // The comparison is exact, so the loop ends early only when cur lands on the wrapped goal to
    // the last bit. The count starts at 2 for the two steps already taken.
    while (cur != facing::wrap_2pi(kPi / 2) && frames < 40) {
        cur = facing::turn_step(s, cur, kPi / 2);
        ++frames;
    }
    EXPECT_LT(frames, 40);
    EXPECT_EQ(s.recent_steps, (std::array<float, 4>{0, 0, 0, 0}));

    // Across the 0/2π seam the short way round.
    DisplayFacing seam;
    // The short way from 6.2 to 0.1 is 0.1 + 2π − 6.2 ≈ 0.1832. Half of it leads to 6.2916, which
    // wraps to 0.0084.
    const float next = facing::turn_step(seam, 6.2f, 0.1f);
    EXPECT_NEAR(next, 0.0084f, 1e-3f);
}

// A goal is a direction, whichever turn of the circle names it: one below zero or past 2π settles
// in as many frames as its mirror image and ends on the same snap.
TEST(Facing, GoalsOnEitherSideOfZeroSettleAlike) {
    struct Case {
        float goal;
        float mirror;  // the same turn to the other side
    };
    // The last pair lies more than a full turn away; 0.3 + 2π names the same direction as 0.3 and
    // has to settle like it.
    const std::vector<Case> cases = {
        {kPi / 2, -kPi / 2}, {1.0f, -1.0f}, {2.5f, -2.5f}, {0.3f + 2 * kPi, -0.3f - 2 * kPi},
    };
    // Returns the number of frames needed to reach the goal, or 100 if it is never hit exactly.
    // The goal is passed in unwrapped, while the result is compared in the 0 to 2π form that
    // turn_step returns.
    auto settle = [](float goal) {
        DisplayFacing s;
        float cur = 0;
        int frames = 0;
        while (cur != facing::wrap_2pi(goal) && frames < 100) {
            cur = facing::turn_step(s, cur, goal);
            ++frames;
        }
        EXPECT_EQ(s.recent_steps, (std::array<float, 4>{0, 0, 0, 0})) << goal;
        return frames;
    };
    for (const Case& c : cases) {
        const int frames = settle(c.goal);
        EXPECT_LT(frames, 40) << c.goal;
        EXPECT_EQ(settle(c.mirror), frames) << c.mirror;
    }
}

TEST(Facing, YawOfAndRotations) {
    for (float yaw : {0.0f, 0.5f, -2.0f, 3.0f}) {
        // glm's constructor takes w first, so this is a turn by yaw about the engine's Y axis,
        // written with half angles.
        const glm::quat turn(std::cos(yaw / 2), 0.0f, std::sin(yaw / 2), 0.0f);
        EXPECT_NEAR(yaw_of(turn), yaw, 1e-5f);
        // The yaw survives a pitch and a roll applied after it (the Y, X, Z order).
        const glm::quat full = turn * glm::angleAxis(0.4f, glm::vec3(1, 0, 0)) * glm::angleAxis(-0.3f, glm::vec3(0, 0, 1));
        EXPECT_NEAR(yaw_of(full), yaw, 1e-5f);
    }
    // With this rotation, as with none at all, the yaw comes from the second argument: the result
    // is 1.0, where the four numbers read as a turn about Y would give 0.
    const glm::quat flat = gameobject_rotation(std::array<float, 4>{0, 0, 0, 0.1f}, 1.0f);
    EXPECT_NEAR(yaw_of(flat), 1.0f, 1e-6f);
    EXPECT_NEAR(yaw_of(gameobject_rotation(std::nullopt, -1.0f)), -1.0f, 1e-6f);
    EXPECT_NEAR(facing::wrap_pi(3 * kPi), kPi, 1e-5f);
    EXPECT_NEAR(facing::wrap_2pi(-0.5f), 2 * kPi - 0.5f, 1e-5f);
}

TEST(Facing, ResolveMoveFacing) {
    engine::World world;
    quarnel_app::net::GuidIndex index;
    const auto target = world.spawn(quarnel_app::net::game_transform(0, 10, 0, 0));
    index.map[42] = target;
    // This guid is indexed but its entity has no transform, unlike 44 below, which is missing from
    // the index altogether.
    index.map[43] = world.spawn();
    using K = facing::MonsterFacing::Kind;
    facing::MonsterFacing f;
    EXPECT_FALSE(facing::resolve_facing(f, {0, 0}, index, world));
    f.kind = K::Angle;
    f.angle = 1.25f;
    EXPECT_EQ(facing::resolve_facing(f, {0, 0}, index, world), 1.25f);
    f.kind = K::Spot;
    f.spot = {-5, 0, 0};
    // Angles count from game +x towards +y, so a spot at −5 on x lies at π.
    EXPECT_NEAR(*facing::resolve_facing(f, {0, 0}, index, world), kPi, 1e-6f);
    f.spot = {0, 0, 3};
    EXPECT_FALSE(facing::resolve_facing(f, {0, 0}, index, world)) << "no horizontal direction";
    f.kind = K::Target;
    f.target = 42;
    // The target stands at game (0, 10), a quarter turn from +x. Its position comes from the
    // entity's transform, which is in engine axes and has to be converted back for this result.
    EXPECT_NEAR(*facing::resolve_facing(f, {0, 0}, index, world), kPi / 2, 1e-6f);
    f.target = 43;
    EXPECT_FALSE(facing::resolve_facing(f, {0, 0}, index, world)) << "no transform";
    f.target = 44;
    EXPECT_FALSE(facing::resolve_facing(f, {0, 0}, index, world)) << "not indexed";
}

}  // namespace

namespace {

using quarnel_app::net::game_transform;
using quarnel_app::net::Guid;
using quarnel_app::net::GuidIndex;
using quarnel_app::net::NetEntity;
using quarnel_app::net::ObjectStore;

// A world with a unit at the origin facing yaw 0 and its target at target_y along game +y. The
// unit names the target by guid 99 in its object fields, so GuidIndex has to map that guid to the
// entity; fields 138 and 148 take the stand state and the emote state.
struct Scene {
    engine::World w;
    engine::Entity unit, target;
    Scene(uint8_t stand_state, float target_y, uint32_t emote_state = 0) {
        w.init_resource<GuidIndex>();
        ObjectStore store;
        store.fields =
            quarnel_app::net::ObjectFields::from_pairs({{16, 99}, {17, 0}, {138, stand_state}, {148, emote_state}});
        store.fields.block_len = 188;
        unit = w.spawn(Guid{5}, NetEntity{quarnel_protocol::events::EntityKind::Unit, {}, 1}, store,
                       game_transform(0, 0, 0, 0));
        target = w.spawn(Guid{99}, game_transform(0, target_y, 0, 0));
        w.res_mut<GuidIndex>()->map = {{5, unit}, {99, target}};
    }
    float yaw() { return yaw_of(w.get<engine::Transform>(unit)->rotation); }
};

TEST(DisplayFacingSystem, TurnsTowardItsTargetFrameByFrame) {
    Scene s(0, 10);  // the target stands due west: yaw π/2
    facing::drive_display_facing(s.w);
    EXPECT_TRUE(s.w.has<DisplayFacing>(s.unit));
    EXPECT_FLOAT_EQ(s.yaw(), 0.0f) << "the first frame only takes the facing";
    {
        // The trace lives only for this second frame, so exactly one step is expected: half of the
        // 1.5708 to the goal, 0.7854.
        const quarnel_app::testing::TraceFile trace("face");
        facing::drive_display_facing(s.w);
        // The unit in the engine's entity form, the angles with four decimals.
        const std::string step = fmt::format("e={}v{} src=target goal=1.5708 cur=0.0000 new=0.7854 step=0.7854",
                                              s.unit.index, s.unit.gen);
        EXPECT_EQ(trace.count("face", step), 1u) << trace.text();
    }
    EXPECT_NEAR(s.yaw(), kPi / 4, 1e-5f);
    ASSERT_TRUE(s.w.has<facing::FacingStep>(s.unit));
    EXPECT_NEAR(s.w.get<facing::FacingStep>(s.unit)->delta, kPi / 4, 1e-5f);
    // Thirty halvings of the remaining π/4 are far more than the tolerance needs; the later frames
    // find nothing to turn, which is what removes FacingStep.
    for (int i = 0; i < 30; ++i) facing::drive_display_facing(s.w);
    EXPECT_NEAR(s.yaw(), kPi / 2, 1e-5f);
    EXPECT_FALSE(s.w.has<facing::FacingStep>(s.unit)) << "a unit that stopped turning loses its step";

    // Sitting units and units standing on their target's spot do not turn.
    Scene sitting(1, 10);
    // A single frame would prove nothing here, because the first one never turns a unit. Three
    // leave two in which a turn would show.
    for (int i = 0; i < 3; ++i) facing::drive_display_facing(sitting.w);
    EXPECT_FLOAT_EQ(sitting.yaw(), 0.0f);
    // The target is only 0.001 away, too close to give a usable direction.
    Scene same(0, 0.001f);
    for (int i = 0; i < 3; ++i) facing::drive_display_facing(same.w);
    EXPECT_FLOAT_EQ(same.yaw(), 0.0f);
}

// An emote state holds the unit's facing only when the emote table knows it and its flags lack
// 0x2000; without the table, or for an unknown emote, the unit still turns to its target.
TEST(DisplayFacingSystem, EmoteStatesThatHoldTheFacing) {
    // One combination of emote state and table, with whether the unit is expected to turn.
    struct Case {
        const char* name;
        uint32_t emote_state;
        bool with_table;
        bool turns;
    };
    const std::vector<Case> cases = {
        {"no emote state", 0, true, true},
        {"emote without 0x2000", 10, true, false},
        {"emote with 0x2000", 11, true, true},
        {"emote the table lacks", 12, true, true},
        {"no emote table", 10, false, true},
    };
    for (const Case& c : cases) {
        Scene s(0, 10, c.emote_state);
        if (c.with_table) {
            quarnel_app::sound::emote::EmoteSounds sounds;
            // Emote 10 has flags without 0x2000 and holds the facing, 11 has that bit and does
            // not. Emote 12 gets no row, which makes it the unknown one.
            sounds.catalog = sounds.catalog.with_row(10, 0, 0x1000).with_row(11, 0, 0x2000);
            s.w.insert_resource(std::move(sounds));
        }
        // A turning unit stands at 3π/8 ≈ 1.18 after three frames, well above the 0.5 checked
        // below; a held one stays at exactly 0.
        for (int i = 0; i < 3; ++i) facing::drive_display_facing(s.w);
        if (c.turns)
            EXPECT_GT(s.yaw(), 0.5f) << c.name;
        else
            EXPECT_FLOAT_EQ(s.yaw(), 0.0f) << c.name;
    }
}

}  // namespace
}  // namespace session_net_motion_facing_test_file
