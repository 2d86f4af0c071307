// The pet panel feed over a real script host: a hunter's pet's whole panel with its three events,
// which change fires which event (and which push none), another class's pet, the panel without the
// stat tables, the happiness thresholds, a creature record still being asked for, and a reloaded
// interface.
#include "quarnel_app/interface/ui_pet_stats/feed.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/interface/ui_pet_stats/pet_tables.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet_stats/snapshot.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_pet_stats {
namespace {

namespace qnet = ::quarnel_app::net;
using testing::kWolf;
using testing::kWolfIcon;
using Lines = std::vector<std::string>;

constexpr uint64_t kMe = 0x7, kPet = 0xF140000000000022ull;
// The entry ties the pet to its creature record: the pet carries it in field 3 and record() stores
// the wolf under it.
constexpr uint32_t kEntry = 299, kPetNumber = 41;
constexpr uint8_t kHunter = 3, kMage = 8;

// A hunter's pet at level 2 of the usual personality, loyalty level 2, with experience and points.
std::vector<std::pair<uint16_t, uint32_t>> pet_pairs(uint32_t happiness = 600000) {
    // Two fields are packed. The loyalty level sits in byte 1 of field 138, so level 2 is 2 << 8 =
    // 512. Field 149 holds two 16-bit halves, and (7 << 16) | 3 is shown by the panel as 7/3.
    return {{2, 0x9}, {3, kEntry}, {27, happiness}, {138, 2u << 8}, {139, kPetNumber},
            {141, 120},  {142, 800},  {149, (7u << 16) | 3u}};
}

// What the panel's functions answer, as one line.
constexpr const char* kPanel =
    "local h, d, l = GetPetHappiness() local ui, hunter = HasPetUI() "
    "return tostring(ui) .. ',' .. tostring(hunter) .. '|' .. tostring(h) .. ',' .. d .. ',' .. l .. '|' .. "
    "tostring(GetPetLoyalty()) .. '|' .. table.concat({GetPetExperience()}, '/') .. '|' .. "
    "table.concat({GetPetTrainingPoints()}, '/') .. '|' .. tostring(UnitCreatureFamily('pet')) .. '|' .. "
    "tostring(GetPetIcon()) .. '|' .. table.concat({GetPetFoodTypes()}, '/')";

struct PanelWorld {
    // The world is declared before the systems helper because that helper is built with a
    // reference to it.
    engine::World w;
    quarnel_app::testing::NamedSystems systems{w};
    // Both ends are kept: the sender goes to the feed as NetCommands, and the receiver lets a test
    // look at what was asked of the server.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player, pet;

    // With with_stats false the stat tables are not inserted at all, which differs from inserting
    // empty ones.
    explicit PanelWorld(uint8_t player_class = kHunter, bool with_stats = true) {
        install();
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.init_resource<names::NameCache>();
        w.insert_resource(testing::family_tables());
        if (with_stats) w.insert_resource(testing::stat_tables());
        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe},
                         qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {36, uint32_t(player_class) << 8}})});
        pet = w.spawn(qnet::Guid{kPet}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(pet_pairs())});
        // The feed starts from a GUID, so the entities must be in the index; the GUID on the bar
        // then selects which one is the pet.
        w.res_mut<qnet::GuidIndex>()->map[kMe] = player;
        w.res_mut<qnet::GuidIndex>()->map[kPet] = pet;
        w.init_resource<ui_pet::PetBar>().pet_guid = kPet;
    }
    // This serves both the constructor and a reload. The session state stays in the world, so
    // after a second call only the interpreter is new. The tap is set afterwards because ui()
    // needs an installed interpreter.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        ui().set_event_tap(true);
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    void feed() { systems.run<&feed_pet_stats>("feed_pet_stats"); }
    // This stands for the server's answer to a creature query. A later call with another family
    // replaces the record, since the entry is the same.
    void record(uint32_t family) {
        names::CreatureRecord wolf;
        wolf.name = "Wolf";
        wolf.family = family;
        w.res_mut<names::NameCache>()->insert_creature(kEntry, std::move(wolf));
    }
    qnet::ObjectFields& pet_fields() { return w.get_mut<qnet::ObjectStore>(pet)->fields; }
    // A script error is returned as text, so a broken panel function shows up in the comparison
    // instead of ending the test.
    std::string panel() {
        const auto r = ui().eval_string(kPanel);
        return r ? *r : "error: " + r.error().message;
    }
    // Reading the lines also clears them, which is why some tests call this and ignore the result.
    Lines fired() { return app_test::tapped_lines(ui()); }
};

const Lines kAllThree{"UNIT_HAPPINESS pet", "UNIT_PET_EXPERIENCE pet", "UNIT_PET_TRAINING_POINTS pet"};

TEST(PetStatsFeed, AHuntersPetShowsItsWholePanelWithItsThreeEventsOnce) {
    PanelWorld t;
    t.record(kWolf);
    t.feed();
    EXPECT_EQ(t.fired(), kAllThree);
    // The happiness of 600000 lies between the thresholds 500000 and 750000, which gives level 2,
    // 100 percent damage and a rate of 0.5. Diet bits 0b101 give Meat and Fish.
    EXPECT_EQ(t.panel(), std::string("1,1|2,100,0.5|Unruly|120/800|7/3|Wolf|") + kWolfIcon + "|Meat/Fish");
    // The events of all three frames collect in the tap, so the single check below covers each of
    // them.
    for (int frame = 0; frame < 3; ++frame) t.feed();
    EXPECT_EQ(t.fired(), Lines{}) << "nothing changed";

    // A reloaded interface is told everything again in its first frame.
    t.install();
    t.feed();
    EXPECT_EQ(t.fired(), kAllThree);
    EXPECT_EQ(t.panel(), std::string("1,1|2,100,0.5|Unruly|120/800|7/3|Wolf|") + kWolfIcon + "|Meat/Fish");
}

TEST(PetStatsFeed, EachPartFiresItsOwnEventAndTheRestPushSilently) {
    struct Case {
        const char* what;
        uint16_t field;
        uint32_t value;
        Lines events;
        // The icon and diet are the same in all cases, so they are left out here and appended in
        // the comparison.
        const char* panel;  // after the change
    };
    const std::string icon = kWolfIcon;
    // Against the usual thresholds, 800000 passes 750000 and raises the level from 2 to 3, while
    // 700000 stays in level 2 and leaves the panel as it was. Loyalty level 3 has no row in the
    // name table, so the panel answers nil.
    const std::vector<Case> cases = {
        {"experience", 141, 130, {"UNIT_PET_EXPERIENCE pet"}, "1,1|2,100,0.5|Unruly|130/800|7/3|Wolf|"},
        {"next level's experience", 142, 900, {"UNIT_PET_EXPERIENCE pet"}, "1,1|2,100,0.5|Unruly|120/900|7/3|Wolf|"},
        {"training points", 149, (7u << 16) | 5u, {"UNIT_PET_TRAINING_POINTS pet"},
         "1,1|2,100,0.5|Unruly|120/800|7/5|Wolf|"},
        {"happiness up a level", 27, 800000, {"UNIT_HAPPINESS pet"}, "1,1|3,125,1|Unruly|120/800|7/3|Wolf|"},
        {"happiness within its level", 27, 700000, {}, "1,1|2,100,0.5|Unruly|120/800|7/3|Wolf|"},
        {"loyalty level (pushed without an event)", 138, 4u << 8, {}, "1,1|2,100,0.5|Loyal|120/800|7/3|Wolf|"},
        {"an unnamed loyalty level", 138, 3u << 8, {}, "1,1|2,100,0.5|nil|120/800|7/3|Wolf|"},
    };
    for (const auto& c : cases) {
        PanelWorld t;
        t.record(kWolf);
        t.feed();
        // The first push fires all three events; they are discarded so that the second feed's
        // events stand alone.
        t.fired();
        t.pet_fields().insert(c.field, c.value);
        t.feed();
        EXPECT_EQ(t.fired(), c.events) << c.what;
        EXPECT_EQ(t.panel(), c.panel + icon + "|Meat/Fish") << c.what;
    }
}

TEST(PetStatsFeed, AnotherClassesPetShowsOnlyItsFamilyAndIcon) {
    // The pet's fields are the same as a hunter's pet's, so the zeros and the missing diet below
    // follow from the player's class alone.
    PanelWorld t(kMage);
    t.record(kWolf);
    t.feed();
    EXPECT_EQ(t.panel(), std::string("1,nil|nil,100,0|nil|0/0|0/0|Wolf|") + kWolfIcon + "|");
    EXPECT_EQ(t.fired(), kAllThree) << "a first push counts every part as changed";

    // Without a pet number the unit is nobody's pet: no panel at all.
    t.pet_fields().insert(139, 0);
    t.feed();
    EXPECT_EQ(t.panel(), std::string("nil,nil|nil,100,0|nil|0/0|0/0|Wolf|") + kWolfIcon + "|");
}

TEST(PetStatsFeed, WithoutTheStatTablesAHuntersPetHasNoHappinessOrLoyalty) {
    // Experience and training points come straight from the pet's fields and so survive without
    // the tables; happiness and loyalty need them to turn a number into a level or a name.
    PanelWorld t(kHunter, false);
    t.record(kWolf);
    t.feed();
    EXPECT_EQ(t.panel(), std::string("1,1|nil,100,0|nil|120/800|7/3|Wolf|") + kWolfIcon + "|Meat/Fish");
}

TEST(PetStatsFeed, ARecordStillAskedForHasNoFamilyAndItsArrivalPushesWithoutAnEvent) {
    PanelWorld t;
    t.feed();
    // The second frame runs while the record is still missing, to show that a pending query is not
    // sent again.
    t.feed();
    EXPECT_EQ(t.panel(), "1,1|2,100,0.5|Unruly|120/800|7/3|nil|nil|");
    const auto sent = app_test::take_sent(t.channel.second);
    ASSERT_EQ(sent.size(), 1u) << "the creature is asked for once";
    EXPECT_EQ(sent[0].kind(), qnet::ClientCommandKind::CreatureQuery);
    // The events of the first push are cleared here, so the empty list below speaks for the
    // record's arrival only.
    t.fired();

    const quarnel_fixtures::DebugLines debug;
    t.record(kWolf);
    t.feed();
    EXPECT_EQ(t.fired(), Lines{});
    EXPECT_EQ(t.panel(), std::string("1,1|2,100,0.5|Unruly|120/800|7/3|Wolf|") + kWolfIcon + "|Meat/Fish");
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_pet_stats: pet family Wolf, diet [Meat, Fish]"), 1u);

    // A family the table does not know shows nothing either.
    t.record(testing::kUnknownFamily);
    t.feed();
    EXPECT_EQ(t.panel(), "1,1|2,100,0.5|Unruly|120/800|7/3|nil|nil|");
}

TEST(PetStatsFeed, LosingThePetEmptiesThePanel) {
    PanelWorld t;
    t.record(kWolf);
    t.feed();
    t.fired();
    // Only the bar is changed: the pet's entity, index entry and creature record all remain. The
    // panel still empties completely, family included, so the bar decides whether there is a pet.
    t.w.res_mut<ui_pet::PetBar>()->pet_guid = 0;
    t.feed();
    EXPECT_EQ(t.panel(), "nil,nil|nil,100,0|nil|0/0|0/0|nil|nil|");
    EXPECT_EQ(t.fired(), kAllThree);
}

TEST(PetStatsSnapshot, HappinessFollowsThePersonalitysThresholds) {
    struct Case {
        const char* what;
        testing::Personality personality;
        uint32_t power;
        uint32_t level;
        float damage;
        float rate;
    };
    // A first threshold of 0 is reached by any power, so this personality has no level 0.
    const testing::Personality spread{{0, 333000, 666000}, {0.75f, 1.0f, 1.25f}, {-1.0f, 0.5f, 1.0f}};
    // The level is the number of thresholds the power has reached, and level n takes entry n - 1
    // of the damage and loyalty lists. So 749999 reaches two and is level 2, while 500 reaches
    // none and falls back to 100 percent and a rate of 0.
    const std::vector<Case> cases = {
        {"below the first threshold", testing::kUsualPersonality, 500, 0, 100.0f, 0.0f},
        {"at the first threshold", testing::kUsualPersonality, 250000, 1, 75.0f, -1.0f},
        {"just below the third", testing::kUsualPersonality, 749999, 2, 100.0f, 0.5f},
        {"past the third", spread, 700000, 3, 125.0f, 1.0f},
        {"no power at all with a zero first threshold", spread, 0, 1, 75.0f, -1.0f},
    };
    qnet::ObjectFields player = qnet::ObjectFields::from_pairs({{36, uint32_t(kHunter) << 8}});
    for (const auto& c : cases) {
        const PetStatTables tables = testing::stat_tables(c.personality);
        const qnet::ObjectFields pet = qnet::ObjectFields::from_pairs(pet_pairs(c.power));
        // The snapshot is built from plain fields and tables, without a world or an interpreter,
        // so these cases test the arithmetic alone.
        const PetStatsPush push = pet_stats_snapshot(&pet, &player, &tables, {});
        EXPECT_EQ(push.stats.happiness, c.level) << c.what;
        // The table holds a multiplier and the panel a percentage: 0.75 becomes 75.
        EXPECT_FLOAT_EQ(push.stats.damage_percent, c.damage) << c.what;
        EXPECT_FLOAT_EQ(push.stats.loyalty_rate, c.rate) << c.what;
    }
}

TEST(PetStatsSnapshot, ANaNRateIsTheSameSnapshotNextFrame) {
    // The pet's happiness of 0 reaches the first threshold of 0, so level 1 is chosen and its
    // damage entry, the NaN, ends up in the snapshot.
    const testing::Personality odd{{0, 1, 2}, {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f}, {0, 0, 0}};
    const PetStatTables tables = testing::stat_tables(odd);
    const qnet::ObjectFields player = qnet::ObjectFields::from_pairs({{36, uint32_t(kHunter) << 8}});
    const qnet::ObjectFields pet = qnet::ObjectFields::from_pairs(pet_pairs(0));
    const PetStatsPush a = pet_stats_snapshot(&pet, &player, &tables, {});
    const PetStatsPush b = pet_stats_snapshot(&pet, &player, &tables, {});
    // NaN is not equal to itself, so an ordinary float comparison would see a change in every
    // frame and push the same panel without end.
    EXPECT_TRUE(same_push(a, b));
    EXPECT_EQ(stats_changes(a, b), StatsChanges{});
}

}  // namespace
}  // namespace quarnel_app::ui_pet_stats
