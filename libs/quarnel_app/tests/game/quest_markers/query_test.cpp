// When the quest-giver and taxi-node status queries go out: once for each friendly NPC that comes
// into view, again for every giver when the player's quest-relevant state, death or faction
// changes, never for hostile NPCs; game objects only when the player's state changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/game/quest_markers/query.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/ui_taxi/flight_master.hpp"

namespace quest_markers_query_test {
namespace {

namespace qnet = quarnel_app::net;
namespace query = quarnel_app::quest_markers::query;
using quarnel_app::ui_quest::QuestGiver;
using quarnel_app::ui_taxi::FlightMasterStatus;
using K = qnet::ClientCommandKind;
using Fields = std::vector<std::pair<uint16_t, uint32_t>>;

// Field slots in an object's store. kQuestLog, kInventory and kSkills are the first slot of a run,
// and the tests reach further in by adding to them: kQuestLog + 3 is where the second quest
// begins, kInventory + 4 and + 5 are the two halves of one item's guid.
constexpr uint16_t kHealth = 22, kLevel = 34, kFaction = 35, kNpcFlags = 147;
constexpr uint16_t kPlayerFlags = 190, kQuestLog = 198, kInventory = 486, kSkills = 718, kMoney = 1176;
constexpr uint16_t kGoFlags = 9, kGoFaction = 20;
constexpr uint32_t kPlayerTemplate = 1, kFriendTemplate = 2, kFoeTemplate = 3;

// Distinct keys for the guid index. Whether one stands for an NPC or a game object is settled by
// the EntityKind passed to object().
constexpr uint64_t kGiver = 0xF130000100000001ull, kFlight = 0xF130000200000002ull, kBoth = 0xF130000300000003ull;
constexpr uint64_t kPlain = 0xF130000400000004ull, kFoe = 0xF130000500000005ull;
constexpr uint64_t kChest = 0xF110000600000006ull, kFoeChest = 0xF110000700000007ull;

using Sent = std::vector<std::pair<K, uint64_t>>;

// The player's faction group is 1; template 3 counts it among its enemies, template 2 among its
// friends.
quarnel_app::target::relations::Factions factions() {
    using quarnel_formats::factions::FactionTemplate;
    FactionTemplate player, friendly, foe;
    player.faction_group = 1;
    friendly.friend_group = 1;
    foe.enemy_group = 1;
    // Template 11 has the same row as template 1, so a player who moves from one to the other
    // keeps the same friends and enemies. The faction case below therefore tests the change of
    // template id itself.
    return {quarnel_formats::factions::FactionCatalog::from_rows(
        {{kPlayerTemplate, player}, {kPlayerTemplate + 10, player}, {kFriendTemplate, friendly}, {kFoeTemplate, foe}},
        {})};
}

// A world with the resources the query system works on, a living level 10 player and nobody else.
// Tests add objects, change fields and call run(), which runs the system once and returns what it
// sent.
struct QueryWorld {
    engine::World w;
    // Both ends stay here: the system sends through a copy of the sender held in NetCommands, and
    // run() reads the commands back from the receiver.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::SystemId id;
    engine::Entity player;

    QueryWorld() {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(qnet::Reputations{});
        w.insert_resource(QuestGiver{});
        w.insert_resource(factions());
        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{1},
                         qnet::ObjectStore{qnet::ObjectFields::from_pairs(
                             {{2, 0x19}, {kHealth, 100}, {kLevel, 10}, {kFaction, kPlayerTemplate}})});
        // Registered once and run by this id each time, so successive run() calls are successive
        // runs of one system and a test can check that a second run stays silent.
        id = w.register_system("query", &query::query_statuses);
    }
    // Spawns the entity and enters it in the GuidIndex. Both are needed, since a guid that isn't
    // in the index loses its statuses. A guid used twice would leave the index pointing at the
    // newer entity only.
    engine::Entity object(uint64_t guid, qnet::EntityKind kind, Fields fields) {
        const auto e = w.spawn(qnet::Guid{guid}, qnet::NetEntity{kind, std::nullopt, 1.0f},
                               qnet::ObjectStore{qnet::ObjectFields::from_pairs(fields)});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    engine::Entity npc(uint64_t guid, uint32_t npc_flags, uint32_t faction = kFriendTemplate) {
        return object(guid, qnet::EntityKind::Unit, {{2, 0x9}, {kHealth, 100}, {kFaction, faction}, {kNpcFlags, npc_flags}});
    }
    void set(engine::Entity e, uint16_t field, uint32_t value) { w.get_mut<qnet::ObjectStore>(e)->fields.insert(field, value); }
    // Drains the channel to the end, so the next call sees only its own commands. Commands of
    // other kinds are dropped without a failure.
    Sent run() {
        EXPECT_TRUE(w.run_system(id));
        Sent out;
        while (auto c = channel.second.try_recv()) {
            if (const auto* q = c->get<K::QuestgiverStatusQuery>()) out.emplace_back(K::QuestgiverStatusQuery, std::get<0>(*q));
            if (const auto* q = c->get<K::TaxiNodeStatusQuery>()) out.emplace_back(K::TaxiNodeStatusQuery, std::get<0>(*q));
        }
        // Sorted by kind and then guid, as asked() does, so the order in which the system visits
        // entities doesn't matter. Duplicates are kept: an NPC asked twice in one run fails the
        // comparison.
        std::sort(out.begin(), out.end());
        return out;
    }
    QuestGiver& givers() { return *w.res_mut<QuestGiver>(); }
    // Plays the part of the server's answers by storing status 5 for all five NPCs, even the plain
    // and the hostile one, which are never asked. The tests then look at whether the 5 is still
    // there.
    void answer_all() {
        for (uint64_t g : {kGiver, kFlight, kBoth, kPlain, kFoe}) givers().set_status(g, 5);
    }
};

Sent asked(std::vector<uint64_t> quest, std::vector<uint64_t> taxi) {
    Sent s;
    for (uint64_t g : quest) s.emplace_back(K::QuestgiverStatusQuery, g);
    for (uint64_t g : taxi) s.emplace_back(K::TaxiNodeStatusQuery, g);
    std::sort(s.begin(), s.end());
    return s;
}

// One NPC for each combination that matters: giver, flight master, both, neither, and a hostile
// one with both flags. The constructor doesn't run the system, so a test's first run() is the one
// that sees them all as newcomers; tests of later changes call it once and ignore the result.
struct NpcWorld : QueryWorld {
    NpcWorld() {
        npc(kGiver, query::kNpcQuestGiver);
        npc(kFlight, query::kNpcFlightMaster);
        npc(kBoth, query::kNpcQuestGiver | query::kNpcFlightMaster);
        npc(kPlain, 0);
        npc(kFoe, query::kNpcQuestGiver | query::kNpcFlightMaster, kFoeTemplate);
    }
};

TEST(QuestStatusQuery, NpcsInViewAreAskedOnceAndHostileOnesNever) {
    NpcWorld q;
    EXPECT_EQ(q.run(), asked({kGiver, kBoth}, {kFlight, kBoth})) << "a giver and flight master gets both at once";
    EXPECT_EQ(q.run(), Sent{}) << "nothing changed";
    const auto late = q.npc(0xF130000800000008ull, query::kNpcQuestGiver);
    EXPECT_EQ(q.run(), asked({0xF130000800000008ull}, {})) << "only the newcomer";
    // The giver flag was already set and its query already sent, yet a change of flags asks for
    // everything the NPC now offers, not just for the flight point that was added.
    q.set(late, kNpcFlags, query::kNpcQuestGiver | query::kNpcFlightMaster);
    EXPECT_EQ(q.run(), asked({0xF130000800000008ull}, {0xF130000800000008ull})) << "its flags changed";
}

TEST(QuestStatusQuery, PlayerStateChangesAskEveryGiverAgain) {
    struct Case {
        const char* name;
        uint16_t field;
        uint32_t value;
        Sent expected;
        bool statuses_kept;
    };
    // Slot 717, just below the skills, must cause no query. The other plain changes ask the givers
    // again while the old answers stay in place; only a new faction template drops the answers and
    // asks the flight masters too.
    const Case cases[] = {
        {"level", kLevel, 11, asked({kGiver, kBoth}, {}), true},
        {"money", kMoney, 250, asked({kGiver, kBoth}, {}), true},
        {"quest log", kQuestLog, 101, asked({kGiver, kBoth}, {}), true},
        {"an item worn", kInventory, 77, asked({kGiver, kBoth}, {}), true},
        {"a skill", kSkills, 164, asked({kGiver, kBoth}, {}), true},
        {"player flags", kPlayerFlags, 0x20, asked({kGiver, kBoth}, {}), true},
        {"experience is no quest state", kSkills - 1, 9, {}, true},
        {"faction template", kFaction, kPlayerTemplate + 10, asked({kGiver, kBoth}, {kFlight, kBoth}), false},
    };
    // A fresh world for each case. The first run uses up the queries for newcomers, so the second
    // shows the effect of the one changed field.
    for (const Case& c : cases) {
        NpcWorld q;
        q.run();
        q.answer_all();
        q.set(q.player, c.field, c.value);
        EXPECT_EQ(q.run(), c.expected) << c.name;
        EXPECT_EQ(q.givers().statuses.contains(kGiver), c.statuses_kept) << c.name;
    }
}

TEST(QuestStatusQuery, QuestProgressAsksGiversAndKeepsTheirStatuses) {
    NpcWorld q;
    q.run();
    q.answer_all();
    // No field of the player changes here; the epoch alone must bring the queries. The last run
    // shows that one bump is acted on once.
    q.givers().bump_status_epoch();
    EXPECT_EQ(q.run(), asked({kGiver, kBoth}, {}));
    EXPECT_EQ(q.givers().statuses.at(kGiver), 5u);
    EXPECT_EQ(q.run(), Sent{});
}

TEST(QuestStatusQuery, RevivalClearsAndAsksAgain) {
    NpcWorld q;
    q.run();
    q.answer_all();
    // Dying and reviving differ. Health 0 only asks the givers again and keeps the 5, while going
    // from 0 to 50 empties the statuses and asks the flight masters as well.
    q.set(q.player, kHealth, 0);
    EXPECT_EQ(q.run(), asked({kGiver, kBoth}, {})) << "death changes the player's hash";
    EXPECT_EQ(q.givers().statuses.at(kGiver), 5u);
    q.set(q.player, kHealth, 50);
    EXPECT_EQ(q.run(), asked({kGiver, kBoth}, {kFlight, kBoth}));
    EXPECT_FALSE(q.givers().statuses.contains(kGiver)) << "revival asks anew from nothing";
    EXPECT_EQ(q.run(), Sent{});
}

TEST(QuestStatusQuery, TurningHostileDropsStatusAndFlightPointTurningFriendlyAsksAgain) {
    NpcWorld q;
    q.run();
    q.answer_all();
    const engine::Entity both = *q.w.res<qnet::GuidIndex>()->find(kBoth);
    // answer_all() covers the giver status only, so the flight point's answer is put on the entity
    // by hand to see it removed.
    q.w.insert(both, FlightMasterStatus{false});
    q.set(both, kFaction, kFoeTemplate);
    // This run has to come between the two faction changes. Without it the system would never meet
    // the NPC while hostile, and nothing would be dropped.
    EXPECT_EQ(q.run(), Sent{});
    EXPECT_FALSE(q.givers().statuses.contains(kBoth));
    EXPECT_FALSE(q.w.has<FlightMasterStatus>(both));
    q.set(both, kFaction, kFriendTemplate);
    EXPECT_EQ(q.run(), asked({kBoth}, {kBoth}));
}

TEST(QuestStatusQuery, GameObjectsOnlyWhenThePlayerChangesAndNeverHostileOnes) {
    QueryWorld q;
    q.run();
    q.object(kChest, qnet::EntityKind::GameObject, {{kGoFlags, query::kGameObjectQuestGiver}, {kGoFaction, kFriendTemplate}});
    q.object(kFoeChest, qnet::EntityKind::GameObject, {{kGoFlags, query::kGameObjectQuestGiver}, {kGoFaction, kFoeTemplate}});
    q.object(0xF110000900000009ull, qnet::EntityKind::GameObject, {{kGoFlags, 0x1}});
    EXPECT_EQ(q.run(), Sent{}) << "appearing is not enough";
    // The level serves only as a trigger, here and below: game objects are asked when the player's
    // state changes, so each check needs a new value.
    q.set(q.player, kLevel, 12);
    EXPECT_EQ(q.run(), asked({kChest}, {}));
    q.w.remove_resource<quarnel_app::target::relations::Factions>();
    q.set(q.player, kLevel, 13);
    EXPECT_EQ(q.run(), asked({kChest, kFoeChest}, {})) << "without the catalog nothing counts as hostile";
}

TEST(QuestStatusQuery, GuidsLeavingTheIndexLoseTheirStatuses) {
    NpcWorld q;
    q.run();
    q.answer_all();
    // The chest was never spawned in this world, so its refusal belongs to a guid the index
    // doesn't hold and must go, just like the status of the erased giver. kBoth stays in the index
    // and keeps its status.
    q.givers().refuse_status(kChest, 2);
    q.w.res_mut<qnet::GuidIndex>()->map.erase(kGiver);
    q.w.res_mut<qnet::GuidIndex>()->map.erase(kChest);
    q.run();
    EXPECT_FALSE(q.givers().statuses.contains(kGiver));
    EXPECT_FALSE(q.givers().refused_statuses.contains(kChest));
    EXPECT_TRUE(q.givers().statuses.contains(kBoth));
}

TEST(QuestStatusQuery, PlayerHashIsFnv1aOverTheFilledSlotsInOrder) {
    const auto fields = qnet::ObjectFields::from_pairs({{kLevel, 12},
                                                        {kPlayerFlags, 0x20},
                                                        {kMoney, 500},
                                                        {kQuestLog + 3, 101},  // slot 1; slot 0 is empty
                                                        {kQuestLog + 4, 2u << 24},
                                                        {kSkills, 164},
                                                        {kSkills + 1, 75},
                                                        {kInventory + 4, 0x4000000000000077ull & 0xFFFFFFFF},
                                                        {kInventory + 5, 0x40000000}});
    uint64_t h = 0xcbf29ce484222325ull;
    // One 64-bit word per step, not one byte. A filled slot packs its first field low and the next
    // high: skill 164 at 75 gives (75 << 32) | 164. A quest takes only the top byte of its second
    // field, so 2 << 24 counts as 2. Empty slots add no word, and the items come last although
    // their fields lie below the skills.
    for (uint64_t word : {uint64_t(12), uint64_t(0), uint64_t(0x20), uint64_t(500), (uint64_t(2) << 32) | 101,
                          (uint64_t(75) << 32) | 164, uint64_t(0x4000000000000077ull)})
        h = (h ^ word) * 0x100000001b3ull;
    EXPECT_EQ(query::player_hash(fields), h);
    EXPECT_NE(query::player_hash(qnet::ObjectFields::from_pairs({{kHealth, 0}})),
              query::player_hash(qnet::ObjectFields::from_pairs({{kHealth, 1}})))
        << "a dead player hashes differently";
}

}  // namespace
}  // namespace quest_markers_query_test
