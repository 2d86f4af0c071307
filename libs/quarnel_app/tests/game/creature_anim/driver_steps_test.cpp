// The animation driver's steps run alone, each on a bare driver record and plain inputs: the jump
// and lift latch over several frames, the wanted special, the cost count's resting test, the order
// of the one-shot list, the defence on creatures without wounds, NPC interaction and its hold, the
// server's sheath state against a requested one, and the base that may vary.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/player.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/driver_steps.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/tests/game/anim_rig.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_creature_anim_driver_steps_test_file {

namespace {

namespace ca = quarnel_app::creature_anim;
namespace drv = ca::driver;
using ca::AnimDriver;
using ca::Mode;
using ca::MovementState;
using ca::Special;
using quarnel_app::net::ObjectFields;

constexpr uint16_t kUnitFlagsField = 46;
constexpr uint32_t kJumping = 0x2000, kFalling = 0x4000, kForward = 0x1;

MovementState state_of(uint32_t flags, float vertical_speed = 0, uint8_t stand = 0) {
    return {0, vertical_speed, flags, stand, false, false};
}

TEST(AnimDriveSteps, JumpLiftLatchAndAirborneOverFrames) {
    struct Frame {
        uint32_t flags;
        float vertical_speed;
        bool lift_crossed, latch, airborne;
    };
    // One jump: the lift at the start takes the latch, the descent keeps it (the latch is only
    // taken again when the jump starts or the lift crosses), landing ends the air.
    const Frame jump[] = {
        {kJumping, 3.0f, true, true, true},
        {kJumping, 0.2f, false, true, true},
        {kJumping | kFalling, 0.0f, false, true, true},
        {kJumping, 0.0f, false, true, false},
        {0, 0.0f, false, true, false},
        // A jump that starts without lift drops the latch at once.
        {kJumping, 0.3f, false, false, true},
        // ... and crossing the threshold later in the same jump takes it.
        {kJumping, 0.6f, true, true, true},
    };
    AnimDriver d;
    for (size_t i = 0; i < std::size(jump); ++i) {
        const Frame& f = jump[i];
        const MovementState s = state_of(f.flags, f.vertical_speed);
        const drv::JumpTrack t = drv::track_jump(d, s);
        EXPECT_EQ(t.lift_crossed, f.lift_crossed) << i;
        EXPECT_EQ(drv::track_airborne(d, s, t), f.airborne) << i;
        EXPECT_EQ(d.lift_latch, f.latch) << i;
        EXPECT_EQ(d.was_jumping, (f.flags & kJumping) != 0) << i;
    }
}

TEST(AnimDriveSteps, WantedSpecialByMovementPostureAndLoot) {
    ObjectFields lootable, tapped_lootable, plain;
    lootable.insert(kUnitFlagsField, 0x400);
    tapped_lootable.insert(kUnitFlagsField, 0x400 | 0x10000000);
    plain.insert(kUnitFlagsField, 0);
    const quarnel_app::ui_loot::LootKneel kneeling{true};
    struct Case {
        const char* name;
        MovementState state;
        const ObjectFields* fields;
        bool self, kneel, mounted, latch;
        std::optional<Special> wanted;
        bool looting;
    };
    const Case cases[] = {
        {"sits", state_of(0, 0, 1), &plain, false, false, false, false, Special::posture(1), false},
        {"kneels", state_of(0, 0, 8), &plain, false, false, false, false, Special::posture(8), false},
        {"stand state 2 is no posture", state_of(0, 0, 2), &plain, false, false, false, false, std::nullopt, false},
        {"moving drops the posture", state_of(kForward, 0, 1), &plain, false, false, false, false, std::nullopt, false},
        {"falls", state_of(kJumping | kFalling), &plain, false, false, false, true, Special::fall(), false},
        {"jumps on the latch", state_of(kJumping), &plain, false, false, false, true, Special::jump(), false},
        {"no latch, no jump", state_of(kJumping), &plain, false, false, false, false, std::nullopt, false},
        {"a rider wants nothing", state_of(kJumping | kFalling, 0, 1), &plain, false, false, true, true, std::nullopt,
         false},
        {"looting hides the posture", state_of(0, 0, 8), &lootable, false, false, false, false, std::nullopt, true},
        {"a tapped corpse is not looted", state_of(0, 0, 8), &tapped_lootable, false, false, false, false,
         Special::posture(8), false},
        {"a moving unit does not loot", state_of(kForward), &lootable, false, false, false, false, std::nullopt, false},
        {"the local player loots by the kneel", state_of(0, 0, 8), &plain, true, true, false, false, std::nullopt,
         true},
        {"the local player ignores the unit flags", state_of(0, 0, 8), &lootable, true, false, false, false,
         Special::posture(8), false},
    };
    for (const Case& c : cases) {
        AnimDriver d;
        d.lift_latch = c.latch;
        const bool moving = (c.state.flags & 0xF) != 0;
        const bool jumping = (c.state.flags & kJumping) != 0;
        const auto got = drv::wanted_special(d, c.state, c.fields, c.self, c.kneel ? &kneeling : nullptr, c.mounted,
                                             moving, jumping);
        EXPECT_EQ(got.wanted, c.wanted) << c.name;
        EXPECT_EQ(got.looting, c.looting) << c.name;
    }
}

TEST(AnimDriveSteps, RestingOnlyWhenNothingCanChange) {
    const engine::Entity unit{3, 0};
    struct Case {
        const char* name;
        void (*disturb)(AnimDriver&, drv::FrameRequests&, drv::FieldUpdate&, bool& cast, bool& fresh,
                        drv::JumpTrack&);
        bool resting;
    };
    const Case cases[] = {
        {"quiet", [](AnimDriver&, drv::FrameRequests&, drv::FieldUpdate&, bool&, bool&, drv::JumpTrack&) {}, true},
        {"another unit's request",
         [](AnimDriver&, drv::FrameRequests& r, drv::FieldUpdate&, bool&, bool&, drv::JumpTrack&) {
             r.oneshots[engine::Entity{4, 0}].push_back({});
             r.slowed.insert(engine::Entity{4, 0});
         },
         true},
        {"its one-shot",
         [](AnimDriver&, drv::FrameRequests& r, drv::FieldUpdate&, bool&, bool&, drv::JumpTrack&) {
             r.oneshots[engine::Entity{3, 0}].push_back({});
         },
         false},
        {"its wound",
         [](AnimDriver&, drv::FrameRequests& r, drv::FieldUpdate&, bool&, bool&, drv::JumpTrack&) {
             r.wounds[engine::Entity{3, 0}] = {true, 0};
         },
         false},
        {"its sheath request",
         [](AnimDriver&, drv::FrameRequests& r, drv::FieldUpdate&, bool&, bool&, drv::JumpTrack&) {
             r.sheaths[engine::Entity{3, 0}] = {1, false};
         },
         false},
        {"a mount change",
         [](AnimDriver&, drv::FrameRequests&, drv::FieldUpdate& f, bool&, bool&, drv::JumpTrack&) {
             f.mount_display = 7;
         },
         false},
        {"a cast",
         [](AnimDriver&, drv::FrameRequests&, drv::FieldUpdate&, bool& cast, bool&, drv::JumpTrack&) { cast = true; },
         false},
        {"attached just now",
         [](AnimDriver&, drv::FrameRequests&, drv::FieldUpdate&, bool&, bool& fresh, drv::JumpTrack&) {
             fresh = true;
         },
         false},
        {"landing",
         [](AnimDriver&, drv::FrameRequests&, drv::FieldUpdate&, bool&, bool&, drv::JumpTrack& j) {
             j.was_jumping = true;
         },
         false},
        {"an overlay",
         [](AnimDriver& d, drv::FrameRequests&, drv::FieldUpdate&, bool&, bool&, drv::JumpTrack&) {
             d.overlay.state = ca::Overlay::OneShot;
         },
         false},
        {"a special",
         [](AnimDriver& d, drv::FrameRequests&, drv::FieldUpdate&, bool&, bool&, drv::JumpTrack&) {
             d.mode = Mode::looping(Special::posture(1));
         },
         false},
    };
    for (const Case& c : cases) {
        AnimDriver d;
        drv::FrameRequests requests;
        drv::FieldUpdate fields;
        bool cast = false, fresh = false;
        drv::JumpTrack jump;
        c.disturb(d, requests, fields, cast, fresh, jump);
        EXPECT_EQ(drv::unit_is_resting(d, unit, requests, fields, cast, fresh, false, jump), c.resting) << c.name;
    }
}

TEST(AnimDriveSteps, RequestsInPlayOrderWithAttacksAndTheDefenceLast) {
    const engine::Entity e{1, 0};
    ca::Wielded sword;
    sword.main = ca::ItemKind{2, 7};  // a one-handed sword: attack 17
    std::vector<drv::Request> requests = {
        {false, 0, 57, true, 9},  // an armed emote, asked last
        {true, 0x0, 0, false, 4},  // the main-hand swing
        {false, 0, 60, false, 2},
        {true, 0x4, 0, false, 7},  // an off-hand swing without an off-hand weapon
    };
    std::vector<std::pair<uint16_t, bool>> list = {{1, false}};  // last frame's list goes
    drv::order_requests(e, &requests, 21, &sword, list);
    EXPECT_EQ(list, (std::vector<std::pair<uint16_t, bool>>{{60, false}, {17, false}, {117, false}, {57, true},
                                                           {21, false}}));
    // The unarmed show their fists for the armed emotes, the defence included.
    std::vector<drv::Request> again = {{false, 0, 58, true, 1}};
    drv::order_requests(e, &again, 57, nullptr, list);
    EXPECT_EQ(list, (std::vector<std::pair<uint16_t, bool>>{{118, true}, {118, false}}));
    drv::order_requests(e, nullptr, std::nullopt, nullptr, list);
    EXPECT_TRUE(list.empty());
}

// A rider's armed mount pose is held back when the mount already shows it: its base id counts as the
// animation data resolves it for the mount's model, not as the mode asks for it.
TEST(AnimDriveSteps, ArmedMountPoseAgainstTheMountsResolvedId) {
    constexpr uint16_t kRun = 5;
    ca::AnimData data;
    data.catalog.entries[4] = {0, kRun};  // walk falls back to run
    data.catalog.entries[6] = {0, 0};     // 6 has no fallback
    struct Case {
        uint16_t gait;
        const ca::AnimData* data;
        bool passed;
    };
    const Case cases[] = {
        {4, &data, false},   // the model lacks walk and shows run: the mount already runs
        {6, &data, true},    // 6 resolves to nothing the model has: run is asked
        {kRun, &data, false},
        {4, nullptr, true},  // without the data the id stands as it is
    };
    for (const Case& c : cases) {
        engine::World w;
        anim_rig::ModelAnimations model;
        model.clips.push_back({});
        model.clips.back().animation_id = 0;
        model.clips.push_back({});
        model.clips.back().animation_id = kRun;
        model.playable.push_back({0, 0});  // a lookup table that ends before the asked ids
        AnimDriver md;
        md.gait = c.gait;
        const engine::Entity mount = w.spawn(model, md);
        quarnel_app::net::ObjectStore store;
        store.fields.insert(133, 14);  // the mount display id
        const engine::Entity rider = w.spawn(ca::MountChild{mount}, store);
        std::unordered_map<engine::Entity, std::vector<drv::Request>> oneshots;
        oneshots[rider] = {{false, 0, kRun, true, 3}};
        drv::pass_mount_poses(w, oneshots, c.data ? &c.data->catalog : nullptr);
        const auto copy = oneshots.find(mount);
        EXPECT_EQ(copy != oneshots.end(), c.passed) << c.gait << (c.data ? " with data" : " without data");
        if (copy != oneshots.end()) {
            EXPECT_EQ(copy->second.at(0).id, kRun);
        }
    }
}

TEST(AnimDriveSteps, DefenceByVictimStateAndWoundlessCreatures) {
    const engine::Entity e{1, 0};
    ca::Wielded sword;
    sword.main = ca::ItemKind{2, 7};
    struct Case {
        std::optional<uint32_t> state;
        bool no_wound;
        std::optional<uint16_t> want;
    };
    const Case cases[] = {
        {std::nullopt, false, std::nullopt}, {2, false, 30}, {2, true, 30}, {5, true, 24},
        {3, false, 21},                      {3, true, std::nullopt},       {1, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drv::defense_for(e, c.state, c.no_wound, &sword), c.want)
            << c.state.value_or(99) << " no_wound " << c.no_wound;
}

// The driver's debug lines name a unit by index and generation, so they match the engine's own
// lines about the same entity (a recycled index reads apart from its earlier holder).
TEST(AnimDriveSteps, DebugLinesNameTheUnitByIndexAndGeneration) {
    engine::World w;
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    w.despawn(w.spawn());
    const engine::Entity e = w.spawn();  // a recycled index: generation 1
    ASSERT_NE(e.gen, 0u);
    const std::string unit = std::to_string(e.index) + "v" + std::to_string(e.gen);
    ca::Wielded sword;
    sword.main = ca::ItemKind{2, 7};
    anim_rig::Stage s;
    s.d.sheath = 1;
    s.d.sheath_known = true;

    const quarnel_fixtures::DebugLines debug;
    drv::defense_for(e, 2, false, &sword);
    std::vector<drv::Request> swing = {{true, 0x0, 0, false, 1}};
    std::vector<std::pair<uint16_t, bool>> list;
    drv::order_requests(e, &swing, std::nullopt, &sword, list);
    drv::apply_sheath_request(w, commands, e, s.d, s.player, s.rig.anims, nullptr, nullptr, false, false, {0, false});
    drv::hold_death_pose(e, s.d, s.tr, s.player, s.rig.anims, nullptr, s.rng, ObjectFields{});

    for (const std::string& want : {
             "defense: unit " + unit + " anim 30 (victimState 2)",
             "swing: unit " + unit + " anim 17 (hitInfo 0x0)",
             "sheath: unit " + unit + " 1 -> 0 (request, ceremony false)",
             "death pose: unit " + unit + " arms Death (1) — feign (UNIT_DYNFLAG_DEAD, health intact), streamed in dead",
         })
        EXPECT_NE(quarnel_fixtures::log_lines_with(want), 0u) << want;
}

TEST(AnimDriveSteps, InteractionHoldsTheBaseUntilMovementChanges) {
    namespace facing = quarnel_app::net::motion::facing;
    const quarnel_app::net::Guid npc{uint64_t(0xF13000001200002A)};
    const facing::InteractNpc talk{npc.value};
    const facing::InteractNpc none{};
    AnimDriver d;
    d.mode = Mode::swing(17, std::nullopt);
    drv::track_interaction(d, &talk, &npc, 0, false);
    EXPECT_TRUE(d.interacting);
    EXPECT_FALSE(d.interaction_hold);
    EXPECT_EQ(d.mode, Mode::gait()) << "a swing on the ground ends when the talk starts";
    // The talk ends: the base holds while the movement stays as it was.
    drv::track_interaction(d, &none, &npc, 0, false);
    EXPECT_FALSE(d.interacting);
    EXPECT_TRUE(d.interaction_hold);
    drv::track_interaction(d, &none, &npc, 0, false);
    EXPECT_TRUE(d.interaction_hold);
    drv::track_interaction(d, &none, &npc, kForward, false);
    EXPECT_FALSE(d.interaction_hold);
    // A player partner never holds.
    AnimDriver p;
    const quarnel_app::net::Guid player{0x42};
    const facing::InteractNpc with_player{player.value};
    drv::track_interaction(p, &with_player, &player, 0, false);
    drv::track_interaction(p, &none, &player, 0, false);
    EXPECT_TRUE(p.partner_is_player);
    EXPECT_FALSE(p.interaction_hold);
}

TEST(AnimDriveSteps, ServerSheathOverridesOnlyWhenItChanges) {
    constexpr uint16_t kSheathField = 164;
    engine::World w;
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    const engine::Entity e = w.spawn();
    anim_rig::Stage s;
    ObjectFields fields;
    fields.insert(kSheathField, 1);  // melee drawn
    drv::take_server_sheath(s.d, &fields);
    EXPECT_EQ(s.d.sheath, 1);
    // A request puts the weapon away; the same server state next frame does not undo it.
    drv::apply_sheath_request(w, commands, e, s.d, s.player, s.rig.anims, nullptr, nullptr, false, false, {0, false});
    EXPECT_EQ(s.d.sheath, 0);
    drv::take_server_sheath(s.d, &fields);
    EXPECT_EQ(s.d.sheath, 0);
    // A rider may sheathe but never draw.
    drv::apply_sheath_request(w, commands, e, s.d, s.player, s.rig.anims, nullptr, nullptr, false, true, {1, false});
    EXPECT_EQ(s.d.sheath, 0);
    // A new server state wins.
    fields.insert(kSheathField, 2u);
    drv::take_server_sheath(s.d, &fields);
    EXPECT_EQ(s.d.sheath, 2);
    EXPECT_EQ(s.d.server_sheath, 2);
}

TEST(AnimDriveSteps, VariationsOffOnSteadyIdsCastsAndEngagement) {
    // Without the animation data the ids stand as they are.
    anim_rig::Stage s;
    struct Case {
        uint16_t gait;
        bool cast, engaged, vary;
    };
    const Case cases[] = {{0, false, false, true},   {16, false, false, false}, {19, false, false, false},
                          {20, false, false, true},  {25, false, false, false}, {29, false, false, false},
                          {51, false, false, false}, {54, false, false, false}, {55, false, false, true},
                          {0, true, false, false},   {0, false, true, false}};
    for (const Case& c : cases) {
        AnimDriver d;
        d.gait = c.gait;
        EXPECT_EQ(drv::may_vary(d, s.rig.anims, nullptr, c.cast, c.engaged), c.vary)
            << c.gait << " cast " << c.cast << " engaged " << c.engaged;
    }
}

TEST(AnimDriveSteps, FlyingOnlyAlongAFlyingPath) {
    namespace sp = quarnel_app::net::motion::spline;
    const auto path = [](bool flying) {
        return *sp::monster_move_spline({{0, 0, 0}, {10, 0, 0}}, 1, false, 1000, flying, false, std::nullopt);
    };
    const sp::Spline ground = path(false), flying = path(true);
    const MovementState own = state_of(kForward);
    struct Case {
        const char* name;
        const sp::Spline* spline;
        const MovementState* own;
        bool flying;
    };
    const Case cases[] = {
        {"no path", nullptr, nullptr, false},
        {"a ground path", &ground, nullptr, false},
        {"a flying path", &flying, nullptr, true},
        {"a flying path under the unit's own state", &flying, &own, true},
    };
    for (const Case& c : cases) {
        drv::UnitInputs in;
        in.spline = c.spline;
        in.own = c.own;
        std::vector<std::array<float, 3>> buffer;
        EXPECT_EQ(drv::merged_state(in, false, buffer).flying, c.flying) << c.name;
    }
}

}  // namespace
}  // namespace game_creature_anim_driver_steps_test_file
