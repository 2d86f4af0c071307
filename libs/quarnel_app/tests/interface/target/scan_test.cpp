// Tab targeting, the commit and the attack pick over a small world: the player at the origin, the
// world camera a yard above it looking down -Z, and units placed along the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "tests/fixtures/switch_cases.hpp"

namespace interface_target_scan_test_file {

namespace {

namespace scan = quarnel_app::target::scan;
namespace rel = quarnel_app::target::relations;
namespace ca = quarnel_app::creature_anim;
namespace qnet = quarnel_app::net;
using quarnel_app::target::Selection;
using K = qnet::ClientCommandKind;

// The GUID fits in 32 bits, so fighting_me can put all of it in field 16, the low half of the
// target, and leave the high half in field 17 at zero.
constexpr uint64_t kMe = 0x1;

qnet::ObjectFields fields_of(std::vector<std::pair<uint16_t, uint32_t>> pairs) {
    return qnet::ObjectFields::from_pairs(pairs);
}
// A living unit (type unit, health 100 of 100), with extra fields.
qnet::ObjectFields living(std::vector<std::pair<uint16_t, uint32_t>> extra = {}) {
    // The base fields go in front of the caller's, so a pair in extra comes after the base pair
    // with the same index.
    extra.insert(extra.begin(), {{2, 0x9}, {22, 100}, {28, 100}});
    return fields_of(std::move(extra));
}
// A unit that swings at the player: its target is the player and it is in combat.
qnet::ObjectFields fighting_me() { return living({{16, uint32_t(kMe)}, {17, 0}, {46, 0x80000}}); }

// A test places units, drives the code through press or run, then reads the outcome from target
// and from the commands sent. The struct holds both ends of the command channel, so what the code
// under test sends stays queued until the test asks for it.
struct ScanWorld {
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player;

    // These are the resources and messages that the scan, the commit and the attack seam take as
    // parameters. Tests that need more, such as factions, creature types or swing messages, add
    // them afterwards.
    ScanWorld() {
        w.add_message<ca::SheathRequest>();
        w.add_message<quarnel_app::player::StandStateRequest>();
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(ca::QueuedMeleeSpell{});
        w.insert_resource(ca::AutoRepeatActive{});
        w.insert_resource(quarnel_app::ui_loot::LootState{});
        w.insert_resource(quarnel_app::ui_loot::LootLatch{});
        w.insert_resource(scan::TabHistory{});
        w.insert_resource(Selection{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(qnet::GuidIndex{});
        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe}, engine::Transform{},
                         qnet::ObjectStore{fields_of({{2, 0x19}, {46, 0x8}, {22, 100}, {28, 100}})});
        engine::Transform eye;
        eye.translation = {0.0f, 1.0f, 0.0f};
        // The camera and the window decide which units count as on screen, and that picks the tier
        // of a Tab press. The field of view is 45 degrees, the 16:9 aspect matches the 1280 by 720
        // window, and the far plane lies well beyond the Tab range.
        w.spawn(engine::Camera{}, engine::Projection{engine::Perspective{0.785398f, 16.0f / 9.0f, 0.1f, 1000.0f}}, eye,
                quarnel_world::view::WorldCamera{});
        engine::platform::Window window;
        window.physical = {1280, 720};
        w.spawn(window, engine::platform::PrimaryWindow{});
    }
    // A unit at (x, 0, z); negative z lies ahead of the camera.
    engine::Entity unit(uint64_t guid, float z, qnet::ObjectFields fields = living(), float x = 0.0f) {
        engine::Transform t;
        t.translation = {x, 0.0f, z};
        const auto e = w.spawn(qnet::NetEntity{qnet::EntityKind::Unit, std::nullopt, 1.0f}, qnet::Guid{guid}, t, qnet::ObjectStore{fields});
        // The index has to know the unit as well, so that code holding only a GUID can find its
        // entity.
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    template <class F>
    void run(F f) {
        // The callable is registered for a single run and then removed, so repeated presses do not
        // pile up systems in the world. A failed ASSERT here leaves this helper, not the test that
        // called it.
        const auto id = w.register_system("scan", f);
        ASSERT_TRUE(w.run_system(id));
        w.unregister_system(id);
    }
    void press(scan::ScanSide side, double now, bool engaged = false, bool reverse = false) {
        // The time comes from the caller rather than from FrameTime, which lets a test place
        // presses exactly on either side of the history's time limit.
        run([=](scan::TargetScan s, engine::ResMut<Selection> selection, ca::AttackSeam seam) {
            scan::cycle(side, reverse, now, s, *selection, seam, engaged);
        });
    }
    std::optional<uint64_t> target() { return w.res<Selection>()->target; }
    // Reading drains the channel, so each call returns only what was sent since the call before.
    // Tests use this to check one step at a time.
    std::vector<qnet::ClientCommand> sent() {
        std::vector<qnet::ClientCommand> out;
        while (auto c = channel.second.try_recv()) out.push_back(std::move(*c));
        return out;
    }
    // This drains the channel too. A test that needs both the kinds and the payloads of the same
    // commands must call sent once and keep the result.
    std::vector<K> sent_kinds() {
        std::vector<K> out;
        for (const auto& c : sent()) out.push_back(c.kind());
        return out;
    }
};

TEST(TargetTabScan, StepsNearestFirstThenWrapsWithATrace) {
    // The units are spawned out of distance order, so picks that merely followed the spawn order
    // would fail.
    ScanWorld s;
    s.unit(0x30, -30.0f);
    s.unit(0x10, -10.0f);
    s.unit(0x20, -20.0f);
    const engine::env::ScopedEnv env({{"QUARNEL_TAB_TRACE", ""}});
    // The filter is lowered to Info so that the trace line is recorded, and older lines are
    // dropped so that they cannot match. The old filter goes back before the first ASSERT, which
    // could end the test early.
    const engine::log::Filter old = engine::log::filter();
    engine::log::set_level(engine::log::Level::Info);
    engine::log::clear_recent();
    std::vector<uint64_t> picks;
    // All four presses fall within two seconds, so the history does not expire. The fourth press
    // returns to 0x10 because every unit has been picked, which is the wrap.
    for (double now : {0.0, 0.5, 1.0, 1.5}) {
        s.press(scan::ScanSide::Enemy, now);
        picks.push_back(s.target().value_or(0));
    }
    const auto log = engine::log::recent();
    engine::log::set_filter(old);
    EXPECT_EQ(picks, (std::vector<uint64_t>{0x10, 0x20, 0x30, 0x10}));
    // The wrap empties the history, then records the target it left and the new pick.
    const auto& history = s.w.res<scan::TabHistory>()->entries;
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0], (std::pair<uint64_t, double>{0x30, 1.5}));
    EXPECT_EQ(history[1], (std::pair<uint64_t, double>{0x10, 1.5}));
    EXPECT_EQ(s.w.res<Selection>()->previous, 0x30u);
    EXPECT_TRUE(std::ranges::any_of(log, [](const std::string& l) {
        return l.find("tab-trace: pick 0x10 \"?\" (wrapped) — selection changed") != std::string::npos;
    }));
    const auto sent = s.sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(std::get<0>(*sent[3].get<K::SetSelection>()), 0x10u);
    // Reverse steps back to the newest pick of the history that is not the target.
    s.press(scan::ScanSide::Enemy, 1.6, false, true);
    EXPECT_EQ(s.target(), 0x30u);
}

TEST(TargetTabScan, HistoryForgetsAfterFourSecondsAndOnASideChange) {
    // The age counts from the newest pick, at 1.0. At 4.9 that pick is 3.9 seconds old, so even
    // the entry from time 0 still holds and 0x30 is next. At 5.0 it is 4.0 seconds old, the whole
    // history goes, and the nearest unit, 0x10, comes up again.
    struct Case {
        double third_press;
        uint64_t pick;
    };
    // Picks at 0 (10) and 1 (20); at 4.9 the history still holds both, at 5.0 it forgot them.
    for (const Case c : {Case{4.9, 0x30}, Case{5.0, 0x10}}) {
        ScanWorld s;
        s.unit(0x10, -10.0f);
        s.unit(0x20, -20.0f);
        s.unit(0x30, -30.0f);
        s.press(scan::ScanSide::Enemy, 0.0);
        s.press(scan::ScanSide::Enemy, 1.0);
        s.press(scan::ScanSide::Enemy, c.third_press);
        EXPECT_EQ(s.target(), c.pick) << c.third_press;
    }
    ScanWorld s;
    s.unit(0x10, -10.0f);
    s.press(scan::ScanSide::Enemy, 0.0);
    ASSERT_EQ(s.w.res<scan::TabHistory>()->entries.size(), 1u);
    // Changing sides empties the history before the scan. This scan finds nobody, so nothing is
    // added to the history and the selection stays as it was.
    s.press(scan::ScanSide::Friend, 0.5);
    EXPECT_TRUE(s.w.res<scan::TabHistory>()->entries.empty());
    EXPECT_EQ(s.w.res<scan::TabHistory>()->side, uint8_t(scan::ScanSide::Friend));
    EXPECT_EQ(s.target(), 0x10u) << "nobody to assist without the faction tables";
}

TEST(TargetTabScan, RangeEndsAtFortyOneYards) {
    ScanWorld s;
    // The unit just out of range is spawned first, and the two differ by a hundredth of a yard.
    // The limit itself, 41.0, still counts as in range.
    s.unit(0xB, -41.01f);
    s.unit(0xA, -41.0f);
    s.press(scan::ScanSide::Enemy, 0.0);
    EXPECT_EQ(s.target(), 0xAu);
    s.press(scan::ScanSide::Enemy, 0.5);
    EXPECT_EQ(s.target(), 0xAu) << "the only candidate is already the selection";
    // The channel was not drained between the presses, so this covers both: picking the current
    // selection again sends no second SetSelection.
    EXPECT_EQ(s.sent_kinds(), (std::vector<K>{K::SetSelection}));
}

TEST(TargetTabScan, TiersAndTheFightingMeBonus) {
    // Units on screen form the first tier, and those off screen are offered only when that tier is
    // empty. Within a tier, a unit fighting the player comes before nearer ones: at 30 yards it
    // beats an idle unit at 10. The rest follow by distance.
    struct Unit {
        uint64_t guid;
        float z;
        bool fighting;
    };
    struct Case {
        const char* what;
        std::vector<Unit> units;
        std::vector<uint64_t> picks;
    };
    // +z lies behind the camera: off screen.
    const Case cases[] = {
        {"fallback tier by distance", {{0x20, 20.0f, false}, {0x10, 10.0f, false}}, {0x10, 0x20, 0x10}},
        {"fallback tier, the attacker first", {{0x10, 10.0f, false}, {0x30, 30.0f, true}}, {0x30, 0x10, 0x30}},
        {"on screen, the attacker first", {{0x10, -10.0f, false}, {0x20, -20.0f, false}, {0x30, -30.0f, true}},
         {0x30, 0x10, 0x20}},
        {"an attacker off screen is not offered while others are on it",
         {{0x10, -10.0f, false}, {0x20, -20.0f, false}, {0x30, 5.0f, true}},
         {0x10, 0x20, 0x10}},
    };
    for (const auto& c : cases) {
        ScanWorld s;
        for (const auto& u : c.units) s.unit(u.guid, u.z, u.fighting ? fighting_me() : living());
        std::vector<uint64_t> picks;
        // Where only two units are offered, the third press wraps to the first. The case with
        // three units on screen uses all three presses without a wrap.
        for (double now : {0.0, 0.1, 0.2}) {
            s.press(scan::ScanSide::Enemy, now);
            picks.push_back(s.target().value_or(0));
        }
        EXPECT_EQ(picks, c.picks) << c.what;
    }
}

TEST(TargetTabScan, CrittersWaitForTheirCreatureRecord) {
    // The creature entry sits above the low 24 bits of the GUID, so 0xF130000007000001 splits into
    // F130, 000007 and 000001. The entry is the key under which the creature's record is stored.
    constexpr uint64_t kCritter = 0xF130000007000001ull;  // entry 7
    constexpr uint64_t kWolf = 0xF130000008000002ull;     // entry 8
    ScanWorld s;
    s.unit(kCritter, -5.0f);
    s.unit(kWolf, -20.0f);
    scan::CreatureTypes types;
    // The record names a creature type, and the flags of that type decide whether it is a critter.
    // Until the record for entry 7 arrives, the type of the unit is unknown and it cannot be ruled
    // out.
    types.flags.flags[8] = 0x1;  // the critter type
    s.w.insert_resource(types);
    s.w.insert_resource(quarnel_app::names::NameCache{});
    s.press(scan::ScanSide::Enemy, 0.0);
    EXPECT_EQ(s.target(), kCritter) << "no record yet: offered";
    quarnel_app::names::CreatureRecord rat;
    rat.name = "Rat";
    rat.creature_type = 8;
    s.w.res_mut<quarnel_app::names::NameCache>()->insert_creature(7, rat);
    s.press(scan::ScanSide::Enemy, 0.1);
    EXPECT_EQ(s.target(), kWolf);
    // This press is the real proof. Both units have been picked by now, so the scan wraps, and
    // without the record the wrap would land on the critter at 5 yards instead of the wolf at 20.
    s.press(scan::ScanSide::Enemy, 0.2);
    EXPECT_EQ(s.target(), kWolf) << "the critter is never offered again";
}

TEST(TargetTabScan, CommitCarriesTheSwingOnlyToEnemies) {
    ScanWorld s;
    s.unit(0x10, -10.0f);
    s.unit(0x20, -20.0f);
    // No previous target: only the selection goes out, even while engaged.
    s.press(scan::ScanSide::Enemy, 0.0, true);
    EXPECT_EQ(s.sent_kinds(), (std::vector<K>{K::SetSelection}));
    // A melee spell waiting for the next swing belongs to the old target, so changing targets has
    // to cancel it.
    s.w.res_mut<ca::QueuedMeleeSpell>()->spell = 78;
    s.press(scan::ScanSide::Enemy, 0.1, true);
    const auto sent = s.sent();
    // The order matters here: the old swing stops, the queued spell is cancelled, the new target
    // is selected, and only then does the swing start on that target.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].kind(), K::AttackStop);
    EXPECT_EQ(std::get<0>(*sent[1].get<K::CancelCast>()), 78u);
    EXPECT_EQ(std::get<0>(*sent[2].get<K::SetSelection>()), 0x20u);
    EXPECT_EQ(std::get<0>(*sent[3].get<K::AttackSwing>()), 0x20u);
    EXPECT_FALSE(s.w.res<ca::QueuedMeleeSpell>()->spell);
    // A commit that does not keep the swing (a friend) stops it and starts nothing.
    const auto friend_entity = s.unit(0x40, -3.0f);
    // The result is written through the captured reference, because run returns nothing.
    scan::Commit done;
    s.run([&](engine::ResMut<Selection> selection, ca::AttackSeam seam) {
        done = scan::commit(*selection, seam, friend_entity, 0x40, nullptr, true, kMe, false);
    });
    EXPECT_TRUE(done.changed);
    EXPECT_FALSE(done.swing_taken);
    // No CancelCast appears this time, as the previous commit already emptied the queued spell.
    EXPECT_EQ(s.sent_kinds(), (std::vector<K>{K::AttackStop, K::SetSelection}));
    // An object that may not be selected, and the selection itself, change nothing.
    const auto hidden = fields_of({{2, 0x9}, {46, 0x2000000}});
    s.run([&](engine::ResMut<Selection> selection, ca::AttackSeam seam) {
        // The GUID 0x41 differs from the selection, so it is the fields passed in that refuse this
        // commit. The next call passes no fields and is refused because 0x40 is already selected.
        EXPECT_FALSE(scan::commit(*selection, seam, friend_entity, 0x41, &hidden, true, kMe, true).changed);
        EXPECT_FALSE(scan::commit(*selection, seam, friend_entity, 0x40, nullptr, true, kMe, true).changed);
    });
    EXPECT_TRUE(s.sent().empty());
    // Selecting the current target again must not push it into previous, which still names the
    // target before the friend.
    EXPECT_EQ(s.w.res<Selection>()->previous, 0x20u);
}

TEST(TargetAttackPick, TabsToTheNearestEnemyOrRefuses) {
    // Templates: 3 the player's, 2 one it may attack, 4 one it likes.
    rel::Factions factions;
    // Template 4 lists group 4, the group of the player's template, as its friend. Template 2
    // lists no friends, so nothing keeps the player from attacking it.
    factions.catalog.templates[2] = {.faction = 200, .faction_group = 1};
    factions.catalog.templates[3] = {.faction = 300, .faction_group = 4};
    factions.catalog.templates[4] = {.faction = 400, .faction_group = 8, .friend_group = 4};
    struct Case {
        const char* what;
        bool friend_selected;
        bool enemy;
        std::optional<uint64_t> hit;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"a friend selected, an enemy near", true, true, 0x20, {}},
        {"nothing selected, an enemy near", false, true, 0x20, {}},
        {"nothing selected, nobody near", false, false, std::nullopt, {"ERR_NO_ATTACK_TARGET"}},
        {"a friend selected, nobody near", true, false, std::nullopt, {"ERR_INVALID_ATTACK_TARGET"}},
    };
    for (const auto& c : cases) {
        ScanWorld s;
        s.w.insert_resource(factions);
        // Field 35 holds the faction template of a unit: 3 for the player, 4 for the friend and 2
        // for the enemy.
        s.w.get_mut<qnet::ObjectStore>(s.player)->fields.insert(35, 3);
        // The friend stands 3 yards away in each case, nearer than the enemy at 20, so a pick by
        // distance alone would return the wrong unit. "Nobody near" therefore means no enemy near.
        const auto pal = s.unit(0x40, -3.0f, living({{35, 4}}));
        if (c.enemy) s.unit(0x20, -20.0f, living({{35, 2}}));
        // The selection is written directly rather than through a commit, so the case starts
        // without any command having been sent.
        if (c.friend_selected) *s.w.res_mut<Selection>() = Selection{0x40, std::nullopt, pal};
        s.w.insert_resource(quarnel_app::ui_action::UiErrorKeys{});
        std::optional<uint64_t> hit;
        s.run([&](quarnel_app::target::AttackPick pick, scan::TargetScan scan, engine::ResMut<Selection> selection,
                  ca::AttackSeam seam, engine::ResMut<quarnel_app::ui_action::UiErrorKeys> errors) {
            hit = pick.target(std::nullopt, *selection, scan, seam, *errors);
        });
        EXPECT_EQ(hit, c.hit) << c.what;
        // With no enemy to take, the error depends on the selection: none at all gives the missing
        // target error, while a selected friend gives the invalid target one.
        EXPECT_EQ(quarnel_app::ui_action::testing::keys_of(*s.w.res<quarnel_app::ui_action::UiErrorKeys>()), c.errors) << c.what;
    }
}

TEST(TargetAutoAcquire, SelectsWhoeverSwingsAtAnUntargetedPlayer) {
    ScanWorld s;
    s.w.add_message<ca::SwingMessage>();
    s.w.insert_resource(qnet::SelfGuid{kMe});
    const auto wolf = s.unit(0x20, -5.0f);
    const auto boar = s.unit(0x30, -6.0f);
    const auto swing = [&](engine::Entity attacker, std::optional<engine::Entity> victim) {
        ca::SwingMessage m;
        m.attacker = attacker;
        m.victim = victim;
        s.w.res_mut<engine::Messages<ca::SwingMessage>>()->write(m);
    };
    const auto acquire = [&] {
        const auto id = s.w.register_system("acquire", &scan::auto_acquire_attacker);
        ASSERT_TRUE(s.w.run_system(id));
        s.w.unregister_system(id);
    };
    swing(wolf, boar);
    acquire();
    EXPECT_FALSE(s.target()) << "the player was not the victim";
    // Both swings are queued before a single run, so the system has to notice its own first pick
    // while it is still going through the messages.
    swing(wolf, s.player);
    swing(boar, s.player);
    acquire();
    EXPECT_EQ(s.target(), 0x20u) << "the first attacker is taken, the selection then holds";
    EXPECT_EQ(s.w.res<Selection>()->entity, wolf);
    // The single command shows that the boar was not selected after the wolf, and that acquiring
    // an attacker does not start a swing at it.
    EXPECT_EQ(s.sent_kinds(), (std::vector<K>{K::SetSelection}));
}

TEST(TargetLastEnemy, RemembersAttackableTargetsOfALivingUnmountedPlayer) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, uint32_t>> player_extra;
        qnet::ObjectFields target;
        bool remembered;
    };
    // Each refused case differs from the first in one respect: the target's flags, its health of
    // 0, or the player's field 133, which is set while mounted.
    const Case cases[] = {
        {"an attackable target", {}, living(), true},
        {"a unit of flag 0x2 (never attackable)", {}, living({{46, 0x2}}), false},
        {"a dead target", {}, fields_of({{2, 0x9}, {22, 0}, {28, 100}}), false},
        {"a mounted player", {{133, 1234}}, living(), false},
    };
    for (const auto& c : cases) {
        ScanWorld s;
        for (const auto& [index, value] : c.player_extra) s.w.get_mut<qnet::ObjectStore>(s.player)->fields.insert(index, value);
        const auto e = s.unit(0x20, -5.0f, c.target);
        *s.w.res_mut<Selection>() = Selection{0x20, std::nullopt, e};
        // LastEnemy starts empty, so a GUID found in it afterwards can only have been written by
        // the system.
        s.w.insert_resource(scan::LastEnemy{});
        const auto id = s.w.register_system("remember", &scan::remember_last_enemy);
        ASSERT_TRUE(s.w.run_system(id));
        EXPECT_EQ(s.w.res<scan::LastEnemy>()->guid.has_value(), c.remembered) << c.what;
    }
}

// The scan trace reacts to the variable's presence alone.
TEST(TargetTabScan, AnyValueSwitchesTheTraceOn) {
    quarnel_fixtures::expect_switch_test("QUARNEL_TAB_TRACE", quarnel_fixtures::SwitchTest::Presence, [] { return scan::tab_trace_on(); });
}

}  // namespace
}  // namespace interface_target_scan_test_file
