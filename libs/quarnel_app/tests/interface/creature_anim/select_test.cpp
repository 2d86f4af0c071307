// The animation selection rules and the animation plug-in's small pieces: candidate lists, one-shot
// routing, playback rates, sheath reconciliation, the movement merge, the wielded hands, the fresh
// driver and the chain's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/creature_anim/select.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/interface/ui_chat/plugin.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_creature_anim_select_test_file {

namespace {

using namespace quarnel_app::creature_anim;
using namespace quarnel_app::creature_anim::select;
using Ids = std::vector<uint16_t>;

// Copies the candidates into a plain vector, so a comparison covers the order of preference as
// well as the members, and gtest can print both sides.
Ids ids(const Candidates& c) { return Ids(c.list().begin(), c.list().end()); }

TEST(AnimSelect, ClaimedCandidates) {
    // A row's movement state lists speed, vertical speed, movement flags, posture number, stealth
    // and flying, in that order. Trailing members left out keep their defaults.
    struct Case {
        const char* what;
        MovementState s;
        std::optional<uint16_t> melee, ranged;
        Ids want;  // empty: none
    };
    // The walk speed sets the run threshold at 2 * 2.5 = 5.0. The rows at 5.0 and 5.01 sit on both
    // sides of it: exactly 5.0 still walks (4), and 5.01 runs (5) with the walk as fallback.
    const float walk = 2.5f;
    // Rows with several flags pin which one wins. 0x200011 is swimming, turning and forward, and
    // the turn drops the forward stroke 42, leaving 41. 0x200005 is swimming, strafing left and
    // forward, and there 43 goes ahead of 42. Reordering the checks in the selection would show up
    // here first.
    const Case cases[] = {
        {"swimming forward while turning", {1, 0, 0x200011}, {}, {}, {41, 0}},
        {"swimming strafe left", {1, 0, 0x200005}, {}, {}, {43, 42, 41, 0}},
        {"swimming strafe right", {1, 0, 0x200008}, {}, {}, {44, 42, 41, 0}},
        {"swimming backward", {1, 0, 0x200002}, {}, {}, {45, 41, 0}},
        {"swimming forward", {1, 0, 0x200001}, {}, {}, {42, 41, 0}},
        {"flying", {1, 0, 0x1, 0, false, true}, {}, {}, {135, 0}},
        {"backward", {1, 0, 0x2}, {}, {}, {13, 4, 0}},
        {"stealthed walk", {7, 0, 0x1, 0, true}, {}, {}, {119, 4, 0}},
        {"speed 11 sprints", {11.0f, 0, 0x1}, {}, {}, {143, 5, 4, 0}},
        {"twice the walk speed walks", {5.0f, 0, 0x1}, {}, {}, {4, 0}},
        {"above twice the walk speed runs", {5.01f, 0, 0x4}, {}, {}, {5, 4, 0}},
        {"turning left in place", {0, 0, 0x10}, {}, {}, {11, 0}},
        {"turning right in place", {0, 0, 0x20}, {}, {}, {12, 0}},
        {"swimming still with a melee stance", {0, 0, 0x200000}, 26, {}, {41, 0}},
        {"one-handed ready", {}, 26, {}, {26, 25, 0}},
        {"two-handed ready", {}, 27, {}, {27, 25, 0}},
        {"long two-handed ready", {}, 28, {}, {28, 25, 0}},
        {"ready stance 25", {}, 25, {}, {25, 0}},
        {"any other ready stance", {}, 99, {}, {25, 0}},
        {"melee wins over ranged", {}, 26, 105, {26, 25, 0}},
        {"load bow", {}, {}, 105, {105, 25, 0}},
        {"load rifle", {}, {}, 106, {106, 25, 0}},
        {"ranged 107", {}, {}, 107, {25, 0}},
        {"ranged 108", {}, {}, 108, {25, 0}},
        {"hold bow", {}, {}, 109, {109, 105, 25, 0}},
        {"hold rifle", {}, {}, 110, {110, 106, 25, 0}},
        {"hold thrown", {}, {}, 111, {111, 25, 0}},
        {"load thrown", {}, {}, 112, {112, 25, 0}},
        {"low chair", {0, 0, 0, 4}, {}, {}, {102, 0}},
        {"medium chair", {0, 0, 0, 5}, {}, {}, {103, 0}},
        {"high chair", {0, 0, 0, 6}, {}, {}, {104, 0}},
        {"sitting claims nothing", {0, 0, 0, 1}, {}, {}, {}},
        {"standing claims nothing", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // No claim comes back as an empty optional, which the comparison turns into an empty list
        // to match the rows that expect nothing.
        const auto got = claimed_candidates(c.s, walk, c.melee, c.ranged);
        EXPECT_EQ(got ? ids(*got) : Ids{}, c.want) << c.what;
    }
    // When nothing claims the body, the emote is the single candidate, without the stand animation
    // 0 behind it. With no emote either, the list ends in 0, and a stealthed idle puts 120 before
    // it.
    EXPECT_EQ(ids(base_candidates({}, walk, {}, {}, 60)), (Ids{60}));
    EXPECT_EQ(ids(base_candidates({0, 0, 0x200000}, walk, {}, {}, {})), (Ids{41, 0}));
    EXPECT_EQ(ids(base_candidates({0, 0, 0, 0, true}, walk, {}, {}, {})), (Ids{120, 0}));
    EXPECT_EQ(ids(base_candidates({}, walk, {}, {}, {})), (Ids{0}));
    EXPECT_EQ(ids(base_candidates({3, 0, 0x1}, walk, {}, {}, 60)), (Ids{4, 0})) << "a claim beats the emote";

    // Locomotion is not the same as having a claim: turning in place counts at zero speed, while a
    // chair posture claims candidates and still does not count.
    EXPECT_TRUE(gait_is_locomotion({3, 0, 0x1}, walk));
    EXPECT_TRUE(gait_is_locomotion({0, 0, 0x10}, walk));
    EXPECT_FALSE(gait_is_locomotion({}, walk));
    EXPECT_FALSE(gait_is_locomotion({0, 0, 0, 4}, walk));
}

TEST(AnimSelect, OneShotRouting) {
    struct Case {
        uint16_t id;
        uint32_t flags;
        bool seated;
        bool whole;
    };
    // Animation 2 appears with different states because the route depends on more than the id:
    // standing still it is whole, but moving forward (0x1), seated or swimming (0x200000) it is
    // not. Ids 1, 3, 57 and 118 stay whole even while moving, 61 is not whole even at rest, and
    // under 0x2000 ids 16 and 51 go opposite ways.
    const Case cases[] = {
        {2, 0x1, false, false},    {1, 0x1, false, true},   {2, 0, false, true},     {2, 0, true, false},
        {61, 0, false, false},     {57, 0x1, false, true},  {118, 0x1, false, true}, {3, 0x1, false, true},
        {16, 0x2000, false, false}, {117, 0x2000, false, false}, {51, 0x2000, false, true},
        {2, 0x200000, false, false}, {14, 0x20, false, false}, {195, 0, false, true},
    };
    for (const auto& c : cases) EXPECT_EQ(route_oneshot(c.id, c.flags, c.seated), c.whole) << c.id;
    // The two halves of the mounted route are independent: ids 0, 8, 2 and 7 together produce all
    // four combinations, and 187 routes like 0.
    EXPECT_EQ(route_mounted(0), (MountedRoute{true, false}));
    EXPECT_EQ(route_mounted(8), (MountedRoute{true, true}));
    EXPECT_EQ(route_mounted(2), (MountedRoute{false, true}));
    EXPECT_EQ(route_mounted(7), (MountedRoute{false, false}));
    EXPECT_EQ(route_mounted(187), (MountedRoute{true, false}));
}

TEST(AnimSelect, RatesAndCurves) {
    // Both clips carry the same move speed, so the id alone explains why the stand clip ignores
    // the unit's speed and the run clip follows it.
    quarnel_assets::model::anims::AnimClip stand, run;
    stand.animation_id = 0;
    stand.move_speed = 7.0f;
    run.animation_id = 5;
    run.move_speed = 7.0f;
    EXPECT_EQ(playback_rate(stand, 20.0f, 1.0f), 1.0f);
    // The rate is the unit's speed over the clip's speed times the scale's magnitude: 3.5 / (7 *
    // 1) = 0.5, and with scale -2 it is 3.5 / (7 * 2) = 0.25. A zero scale would divide by zero,
    // so it yields the neutral rate 1.
    EXPECT_EQ(playback_rate(run, 3.5f, 1.0f), 0.5f);
    EXPECT_EQ(playback_rate(run, 3.5f, -2.0f), 0.25f) << "the scale's size counts";
    EXPECT_EQ(playback_rate(run, 3.5f, 0.0f), 1.0f);
    // The optional keeps a clip that is not scaled by speed apart from one whose scaled rate
    // happens to be exactly 1, as 7 / 7 is on the next line.
    EXPECT_FALSE(scaled_rate(stand, 3.5f, 1.0f));
    EXPECT_EQ(scaled_rate(run, 7.0f, 1.0f), std::optional<float>(1.0f));
    EXPECT_EQ(blend_lambda(-1), 0.0f);
    EXPECT_EQ(blend_lambda(0.5f), 0.5f);
    EXPECT_EQ(blend_lambda(2), 1.0f);
    EXPECT_FLOAT_EQ(wound_weight(1, 2), 6.0f);
    EXPECT_EQ(wound_weight(0, 2), 0.0f);
    // The flags hold swimming without a direction, so the 0.5 pitch must be left out and the total
    // angle equals the 1.0 turn alone. The next rotation adds forward (0x1) with no turn, which
    // isolates the pitch.
    const glm::quat turned = swim_body_rotation(1.0f, 0x200000, 0.5f);
    EXPECT_FLOAT_EQ(glm::angle(turned), 1.0f) << "no pitch while swimming in place";
    const glm::quat pitched = swim_body_rotation(0.0f, 0x200001, 0.5f);
    EXPECT_NEAR(glm::angle(pitched), 0.5f, 1e-6f);
    // The angle alone cannot show the direction of the tilt, since a pitch of -0.5 has the same
    // angle about the opposite axis. Checking for +X pins the sign.
    EXPECT_NEAR(glm::axis(pitched).x, 1.0f, 1e-6f);
}

TEST(AnimSelect, ReconcileSheath) {
    struct Case {
        const char* what;
        uint8_t current;
        uint16_t anim;
        uint32_t flags;
        bool engaged, self;
        uint8_t server;
        bool mounted;
        // The first member says whether the sheath state changes, the second gives the state that
        // holds afterwards, so an unchanged row still names its current state. State 0 is
        // sheathed, 1 melee drawn and 2 ranged drawn.
        SheathChange want;
    };
    // Outside the row that follows the server, the server's value equals the current state or the
    // unit is the player, so a change there must come from the rule being named. The two ranged
    // rows with 0x10 differ in the animation: 5 lets the weapon be put away, while 109 keeps it
    // out.
    const Case cases[] = {
        {"mounted sheathes", 1, 0, 0, false, false, 1, true, {true, 0}},
        {"flag 0x4 sheathes", 2, 0, 0x4, false, false, 2, false, {true, 0}},
        {"flag 0x10 sheathes melee", 1, 0, 0x10, false, false, 1, false, {true, 0}},
        {"flag 0x20 draws", 0, 0, 0x20, false, false, 0, false, {true, 1}},
        {"engaged draws", 0, 0, 0, true, false, 0, false, {true, 1}},
        {"ranged sheathed by 0x10", 2, 5, 0x10, false, false, 2, false, {true, 0}},
        {"ranged kept for a shot", 2, 109, 0x10, false, true, 0, false, {false, 2}},
        {"others follow the server", 0, 0, 0, false, false, 2, false, {true, 2}},
        {"the player does not", 0, 0, 0, false, true, 2, false, {false, 0}},
        {"drawn ranged ignores engaged", 2, 0, 0x20, true, false, 2, false, {false, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reconcile_sheath(c.current, c.anim, c.flags, c.engaged, c.self, c.server, c.mounted), c.want)
            << c.what;
}

TEST(AnimSelect, UnifyMovementSources) {
    // The path has legs of 5 and 12, 17 units in total. Over 2 seconds that gives the 8.5 expected
    // for the ground path, and over the 1 ms minimum 17 / 0.001 = 17000.
    const std::array<float, 3> pts[] = {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}};
    const PathView flying{pts, 2.0, false};
    const MovementState own{2, 1, 0x1, 1, true, false};
    // The player's own movement outranks a path: speed 2, posture and stealth survive instead of
    // the path's 8.5, and just the flying state is taken over from a path that is not on the
    // ground.
    MovementState want = own;
    want.flying = true;
    EXPECT_EQ(unify(&own, nullptr, flying, false, {}), want);

    quarnel_app::net::motion::remote::RemoteMotion remote;
    remote.speed = 4;
    remote.vertical_speed = -1;
    remote.flags = 0x1;
    // The last argument is merged into the flags: 0x1 | 0x1000 = 0x1001. Speed and vertical speed
    // pass through unchanged.
    EXPECT_EQ(unify(nullptr, &remote, std::nullopt, false, 0x1000u), (MovementState{4, -1, 0x1001, 0, false, false}));

    const PathView ground{pts, 2.0, true};
    // A path carries no flags, so forward is derived from its motion and swimming from the fourth
    // argument: 0x1000 | 0x200000 | 0x1 = 0x201001. The climb of 12 adds to the speed but leaves
    // the vertical speed at 0.
    EXPECT_EQ(unify(nullptr, nullptr, ground, true, 0x1000u), (MovementState{8.5f, 0, 0x201001, 0, false, false}));
    const PathView instant{pts, 0.0, true};
    EXPECT_EQ(unify(nullptr, nullptr, instant, false, {}).speed, 17000.0f) << "a zero duration counts as 1 ms";
    // A drift of 0.1 units over 2 seconds is 0.05 per second, too little to count as moving, so
    // the result equals a default state without the forward flag.
    const std::array<float, 3> still[] = {{0, 0, 0}, {0.1f, 0, 0}};
    EXPECT_EQ(unify(nullptr, nullptr, PathView{still, 2.0, true}, false, {}), MovementState{});
    // With no movement source at all, the swimming flag and the extra flags still get through:
    // 0x10000000 | 0x200000 = 0x10200000.
    EXPECT_EQ(unify(nullptr, nullptr, std::nullopt, true, 0x10000000u), (MovementState{0, 0, 0x10200000}));
}

TEST(AnimTypes, WieldedHands) {
    struct Case {
        const char* what;
        Wielded w;
        // These are what each hand still shows after a disarm, whereas the last field names the
        // hand the disarm took.
        std::optional<ItemKind> main, off;
        std::optional<Wielded::Hand> taken;
    };
    const ItemKind sword{2, 7}, dagger{2, 15}, shield{4, 6};
    Case cases[] = {
        {"armed", {}, sword, dagger, std::nullopt},
        {"disarmed with two weapons", {}, std::nullopt, dagger, Wielded::Hand::Main},
        {"disarmed with a shield", {}, std::nullopt, shield, Wielded::Hand::Main},
        {"disarmed off-hand weapon only", {}, std::nullopt, std::nullopt, Wielded::Hand::Off},
        {"disarmed and unarmed", {}, std::nullopt, std::nullopt, std::nullopt},
    };
    // The wielded items are filled in by row index, so moving or inserting a row above means
    // renumbering these lines. A disarm takes one hand: the main one if it holds something,
    // otherwise an off-hand weapon, and nothing when both are empty.
    cases[0].w.main = sword, cases[0].w.off = dagger;
    cases[1].w.main = sword, cases[1].w.off = dagger, cases[1].w.disarmed = true;
    cases[2].w.main = sword, cases[2].w.off = shield, cases[2].w.disarmed = true;
    cases[3].w.off = dagger, cases[3].w.disarmed = true;
    cases[4].w.disarmed = true;
    for (const auto& c : cases) {
        EXPECT_EQ(c.w.armed_main(), c.main) << c.what;
        EXPECT_EQ(c.w.armed_off(), c.off) << c.what;
        EXPECT_EQ(c.w.disarmed_hand(), c.taken) << c.what;
    }
}

TEST(AnimTypes, DriverModes) {
    // The animation set is empty and no second source is passed, so the ids below come from the
    // driver's own mode and gait.
    const quarnel_assets::model::anims::ModelAnimations anims;
    AnimDriver d;
    EXPECT_FALSE(d.resolved_anim(anims, nullptr)) << "a fresh driver shows nothing";
    EXPECT_FALSE(d.ceremony.running());
    struct Case {
        Mode mode;
        uint16_t want;
    };
    // Entering and looping differ for a jump (37, then 38) and for postures such as 8 (114, then
    // 115), but a fall uses 40 for both. Exit, landing and swing modes carry their own id, so a
    // swing during a fall shows 16 and not 40.
    const Case cases[] = {
        {Mode::entering(Special::jump()), 37},       {Mode::looping(Special::jump()), 38},
        {Mode::entering(Special::fall()), 40},       {Mode::looping(Special::fall()), 40},
        {Mode::entering(Special::posture(8)), 114}, {Mode::looping(Special::posture(8)), 115},
        {Mode::entering(Special::posture(3)), 99},  {Mode::looping(Special::posture(3)), 100},
        {Mode::entering(Special::posture(1)), 96},  {Mode::looping(Special::posture(1)), 97},
        {Mode::looping(Special::posture(4)), 0},    {Mode::exiting(Special::jump(), 39), 39},
        {Mode::land(39, 0x1), 39},                  {Mode::swing(16, Special::fall()), 16},
    };
    for (const auto& c : cases) {
        d.mode = c.mode;
        // Wrapping the expected id in an optional matters for posture 4: its 0 is a real
        // animation, unlike the empty result of a fresh driver.
        EXPECT_EQ(d.resolved_anim(anims, nullptr), std::optional<uint16_t>(c.want));
    }
    // Gait mode has no id of its own and reads the driver's gait field, so both must be set.
    d.mode = Mode::gait();
    d.gait = 5;
    EXPECT_EQ(d.resolved_anim(anims, nullptr), std::optional<uint16_t>(5));
}

TEST(CreatureAnimPlugin, ChainOrder) {
    std::vector<std::string> names;
    for (const auto& m : anim_chain()) {
        std::string_view n = m.name;
        // Drops everything up to the last "::", so the expected list can use bare system names. A
        // name without a qualifier is kept whole.
        if (const auto at = n.rfind("::"); at != std::string_view::npos) n.remove_prefix(at + 2);
        names.emplace_back(n);
    }
    // The whole vector is compared, so a system that is missing, added or swapped fails here. A
    // deliberate change to the chain has to be repeated in this list.
    const std::vector<std::string> want = {
        "route_cast_visuals", "arm_loot_fx",         "arm_level_up_fx",    "arm_mount_poof_fx",
        "arm_aura_state_fx",  "arm_morph_latch",     "replay_morph_kit",   "blood_spurts",
        "hard_landing_dust",  "emote_to_anim",       "drive_gestures",     "flourish_to_anim",
        "drive_animations",   "fire_weapon_trails",  "drive_hand_grip",    "fire_anim_events",
        "route_swing_impacts", "drive_nock_latch",   "flex_ranged_props",  "reset_ranged_props_on_unnock",
        "fire_breath"};
    EXPECT_EQ(names, want);
}

// The chain sits after the loot kneel and the chat drain and before the entity visuals, whose
// set is the one the entity plug-in fills.
TEST(CreatureAnimPlugin, ChainBetweenItsNeighbours) {
    engine::App app;
    app.add_plugin(quarnel_app::entities::EntitiesPlugin{});
    app.add_plugin(CreatureAnimPlugin{});
    // An empty system registered under the loot kneel's own name gives the ordering something to
    // refer to, without bringing in the loot plug-in.
    app.add_systems(engine::Update, engine::system(std::string(quarnel_app::ui_loot::kResolveLootKneel.name),
                                                   [] {}));
    // The chat plug-in orders its drain before the chain.
    app.add_plugin(quarnel_app::ui_chat::UiChatPlugin{});
    // The order is read after the plug-ins and systems have been added, since each can contribute
    // constraints to the Update schedule.
    const auto order = app.world().schedules().get(engine::Update)->order(app.world());
    const auto at = [&](std::string_view name) {
        // Matching by suffix accepts qualified names and takes the first hit. A missing name
        // yields the end position, which could satisfy a later less-than check, so the expectation
        // below reports it explicitly.
        const auto it = std::ranges::find_if(order, [&](const std::string& n) { return n.ends_with(name); });
        EXPECT_NE(it, order.end()) << name;
        return it - order.begin();
    };
    const auto first = at("route_cast_visuals");  // the first member built so far
    const auto last = at("fire_breath");
    EXPECT_LT(at("resolve_loot_kneel"), first);
    EXPECT_LT(at("drain_chat_input"), first);
    // The first system of the first visuals set marks where the visuals begin, so the end of the
    // animation chain has to come before it.
    const auto visuals = at(quarnel_app::entities::visuals_chain().front().systems.front().name);
    EXPECT_LT(last, visuals);
    // The routing's messages are read in the same frame by the driver and the entity visuals.
    EXPECT_LT(first, at("drive_animations"));
    EXPECT_LT(first, at("blood_spurts"));
}

TEST(CreatureAnimPlugin, FlourishesAndNockLatch) {
    engine::App app;
    app.add_plugin(CreatureAnimPlugin{});
    auto& w = app.world();
    const auto rider = w.spawn();
    const auto mount = w.spawn();
    const auto walker = w.spawn();
    // The link from rider to mount lets a flourish requested for the rider play on the mount. The
    // walker gets no such link, so its request is dropped.
    w.insert(rider, MountChild{mount});
    // Another system's request made first keeps its place before the flourish's.
    const uint64_t earlier = w.res_mut<PlaySeq>()->next();
    w.write(MountFlourish{rider});
    w.write(MountFlourish{walker});
    // The archer has ammunition but no latch and the next entity a latch but no ammunition, so
    // setting and clearing are checked separately. The walker has neither.
    const auto archer = w.spawn(NockedAmmo{});
    const auto empty = w.spawn(NockLatch{});
    w.write(AnimSoundEvent{std::nullopt, archer, {'$', 'B', 'W', 'P'}, 0, 0});
    w.write(AnimSoundEvent{std::nullopt, walker, {'$', 'B', 'W', 'P'}, 0, 0});
    w.write(AnimSoundEvent{std::nullopt, empty, {'$', 'B', 'W', 'R'}, 0, 0});
    // The unit is despawned while its release event is still waiting, so the latch system has to
    // cope with an entity that no longer exists.
    const auto gone = w.spawn(NockLatch{});
    w.despawn(gone);
    w.write(AnimSoundEvent{std::nullopt, gone, {'$', 'B', 'W', 'R'}, 0, 0});
    {
        // The inner block limits this guard to the single update. Clearing the recent lines first
        // means the counts below see just what that update logged.
        const quarnel_fixtures::DebugLines debug;
        engine::log::clear_recent();
        app.update();
    }
    EXPECT_EQ(quarnel_fixtures::log_lines_with("NockLatch"), 0u) << "a release of a unit that is gone says nothing";
    // Builds the entity text the log lines use, index then generation: index 3 with generation 0
    // reads "3v0".
    const auto text = [](engine::Entity e) { return std::to_string(e.index) + "v" + std::to_string(e.gen); };
    for (const std::string& want : {"flourish: MountSpecial(94) one-shot on " + text(mount) + " (mount of " + text(rider) + ")",
                                    "flourish: " + text(walker) + " has no mount child — dropped"})
        EXPECT_GE(quarnel_fixtures::log_lines_with(want), 1u) << want;
    const auto& emotes = *w.res<engine::Messages<EmoteAnim>>();
    // A fatal check, because the lines below index the first message and must not run on an empty
    // result.
    ASSERT_EQ(emotes.len(), 1u) << "a rider without a mount writes nothing";
    engine::MessageCursor cursor;
    const auto got = emotes.read(cursor);
    EXPECT_EQ(got[0]->entity, mount);
    EXPECT_EQ(got[0]->anim, 94);
    // Both numbers come from the same play counter, so the flourish ranks after a request made
    // earlier in the frame.
    EXPECT_GT(got[0]->seq, earlier);
    EXPECT_FALSE(got[0]->armed);
    EXPECT_TRUE(w.has<NockLatch>(archer));
    EXPECT_FALSE(w.has<NockLatch>(walker)) << "no latch without ammunition";
    EXPECT_FALSE(w.has<NockLatch>(empty)) << "a release ends the latch even without ammunition";
}

}  // namespace
}  // namespace interface_creature_anim_select_test_file
