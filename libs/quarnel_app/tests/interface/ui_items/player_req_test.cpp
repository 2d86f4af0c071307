// The requirement state from the player's fields and the catalogs, pushed only when it differs from
// the last one pushed into the interpreter; and the random-property table, pushed once per
// interpreter as soon as both of its catalogs are there.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_items/player_req.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "tests/fixtures/installation/random_property_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_items::feed::player_req_test {
namespace {

namespace qnet = ::quarnel_app::net;
namespace fx = quarnel_fixtures::installation;
using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;

constexpr uint32_t kDualWield = 674, kFireball = 133;
constexpr uint32_t kOrgrimmar = 76, kStormwind = 72, kDarkspear = 530;

// A level-12 orc (race 2) warrior (class 1) of honour rank 3 with three skill slots: swords (43) at
// 40, a skill at 300 with a permanent bonus of -400, and one at 150 with a bonus of +5.
Pairs player_pairs() {
    // Field 36 packs race in the lowest byte and class in the next, and field 1222 has the rank in
    // its top byte. From 718 each skill takes three fields: id, value with the maximum in the
    // upper half, and bonuses with the permanent one in the upper half. Field 720 is absent, so
    // swords have no bonus. The cast through int16_t and uint16_t keeps -400 from spilling over
    // the lower half.
    return {{2, 0x19},
            {34, 12},
            {36, 0x0102},
            {1222, 3u << 24},
            {718, 43},
            {719, 40 | (300u << 16)},
            {721, 95},
            {722, 300 | (300u << 16)},
            {723, uint32_t(uint16_t(int16_t(-400))) << 16},
            {724, 162},
            {725, 150 | (300u << 16)},
            {726, 5u << 16}};
}

// Three reputation factions for orcs: Orgrimmar (list 0, base 3100), Stormwind (list 1, base
// -42000) and Darkspear (list 5, past the standings the server sent).
quarnel_formats::factions::FactionCatalog factions() {
    // The list number is the index into the standings the server sends. The fourth faction, 999,
    // has list number -1 and must not appear in any result.
    quarnel_formats::factions::FactionCatalog catalog;
    const auto faction = [&](uint32_t id, int32_t list_id, int32_t base) {
        quarnel_formats::factions::FactionInfo info;
        info.reputation_index = list_id;
        // Bit race - 1 stands for a race, so bit 1 is race 2. The base in place 0 belongs to the
        // mask in place 0.
        info.race_masks[0] = 1u << 1;
        info.base[0] = base;
        catalog.factions[id] = info;
    };
    faction(kOrgrimmar, 0, 3100);
    faction(kStormwind, 1, -42000);
    faction(kDarkspear, 5, 0);
    faction(999, -1, 0);  // no reputation
    return catalog;
}

// Only the first effect decides whether a spell grants dual wield, so the two spells have kind 40
// in different places: first in one, second in the other. Knowing just the second must not count.
quarnel_formats::spells::SpellCatalog spells() {
    quarnel_formats::spells::Displays d;
    quarnel_formats::spells::SpellDisplay dual;
    dual.id = kDualWield;
    dual.effect_kinds = {40, 0, 0};
    d.insert(kDualWield, dual);
    quarnel_formats::spells::SpellDisplay fireball;
    fireball.id = kFireball;
    fireball.effect_kinds = {2, 40, 0};  // dual wield as a later effect does not count
    d.insert(kFireball, fireball);
    return quarnel_formats::spells::SpellCatalog::from_displays(std::move(d));
}

TEST(PlayerReq, StandingRanksBreakAtTheBandFloors) {
    // Each band is tested at its floor and just below the next: 2999 is still rank 3 and 3000 is
    // rank 4. The lowest band reaches from -42000 to -6001, and the top one has no upper end.
    const std::pair<int64_t, uint8_t> cases[] = {{-42000, 0}, {-6001, 0}, {-6000, 1}, {-3001, 1}, {-3000, 2},
                                                 {-1, 2},     {0, 3},     {2999, 3},  {3000, 4},  {8999, 4},
                                                 {9000, 5},   {20999, 5}, {21000, 6}, {41999, 6}, {42000, 7},
                                                 {99999, 7}};
    for (const auto& [standing, rank] : cases) EXPECT_EQ(standing_rank(standing), rank) << standing;
}

TEST(PlayerReq, TheStateReadsTheFieldsAndWhatTheCatalogsAdd) {
    const auto player = qnet::ObjectFields::from_pairs(player_pairs());
    qnet::Proficiencies proficiencies{{{2, 0x1FFu}, {4, 0x7u}}};
    qnet::Reputations reputations;
    // The second number of each entry is the earned standing, added to the faction's base. There
    // are two entries, so list 0 and list 1 are covered and Darkspear's list 5 lies past the end.
    reputations.entries = {{1, 100}, {1, 0}};
    const auto catalog = factions();
    const auto table = spells();
    const std::set<uint32_t> known{kFireball, kDualWield};
    // Holds only the spell whose kind 40 comes second, for the case in which the spell table is
    // present but nothing known grants dual wield.
    const std::set<uint32_t> without_dual_wield{kFireball};

    // The sources are passed as pointers, and a null one means that this part is not there yet.
    // The skills and the level come from the player's fields and need no source.
    const PlayerReqState full = player_req_state(player, {&proficiencies, &reputations, &catalog, &known, &table});
    EXPECT_EQ(full.level, 12u);
    EXPECT_EQ(full.race, 2u);
    EXPECT_EQ(full.klass, 1u);
    EXPECT_EQ(full.honor_rank, 3u);
    // Swords stay at 40, the second skill is 300 - 400 = -100 and is raised to 0, the third is 150
    // + 5 = 155. The result is the current value with the bonus; the maximum of 300 plays no part.
    EXPECT_EQ(full.skills, (std::map<uint32_t, uint32_t>{{43, 40}, {95, 0}, {162, 155}}))
        << "the permanent bonus counts, and no value falls below 0";
    EXPECT_EQ(full.proficiencies, (std::map<uint32_t, uint32_t>{{2, 0x1FF}, {4, 0x7}}));
    // 3200 lies in the band from 3000 and gives rank 4, -42000 + 0 gives rank 0, and Darkspear's
    // base of 0 gives rank 3.
    EXPECT_EQ(full.reputations, (std::map<uint32_t, uint8_t>{{kOrgrimmar, 4}, {kStormwind, 0}, {kDarkspear, 3}}))
        << "3100 + 100 is Friendly; a faction past the sent list stands at its base";
    EXPECT_TRUE(full.dual_wield);

    struct Case {
        const char* name;
        ReqSources from;
        bool reputations, dual_wield;
    };
    // Each case takes away or weakens one source and leaves the others, so the two flags show that
    // a missing source affects only its own part of the state.
    const Case cases[] = {
        {"without the faction catalog", {&proficiencies, &reputations, nullptr, &known, &table}, false, true},
        {"without the spell table", {&proficiencies, &reputations, &catalog, &known, nullptr}, true, false},
        {"without the dual-wield spell", {&proficiencies, &reputations, &catalog, &without_dual_wield, &table}, true,
         false},
        {"without the standings", {&proficiencies, nullptr, &catalog, &known, &table}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayerReqState req = player_req_state(player, c.from);
        EXPECT_EQ(!req.reputations.empty(), c.reputations);
        EXPECT_EQ(req.dual_wield, c.dual_wield);
        // Skills depend on the player's fields alone, so they must be the same in every case.
        EXPECT_EQ(req.skills, full.skills);
    }
    // Equal to the full result although the earned 100 is missing: Orgrimmar's base of 3100
    // already lies in the band from 3000.
    EXPECT_EQ(player_req_state(player, {nullptr, nullptr, &catalog, nullptr, nullptr}).reputations,
              (std::map<uint32_t, uint8_t>{{kOrgrimmar, 4}, {kStormwind, 0}, {kDarkspear, 3}}))
        << "no standings sent: each faction at its base";
}

// A script host that writes down every push.
struct RecordingPort final : ReqPort {
    // Names the interpreter the pushes go to. A test raises it to act as if the interface had been
    // reloaded, which must make the feeds push again even when nothing else has changed.
    uint64_t number = 1;
    // Every push is kept, not just the last, so a feed's pushes can be counted as well as read.
    std::vector<PlayerReqState> states;
    std::vector<std::map<uint32_t, RandomPropertyView>> tables;
    uint64_t session() const override { return number; }
    void set_player_req_state(PlayerReqState state) override { states.push_back(std::move(state)); }
    void set_random_properties(std::map<uint32_t, RandomPropertyView> properties) override {
        tables.push_back(std::move(properties));
    }
};

// Both registered systems capture this object to reach the port, so a ReqWorld must not be moved
// or copied after it is built.
struct ReqWorld {
    engine::World w;
    RecordingPort port;
    engine::SystemId req_id, properties_id;
    engine::Entity me;

    ReqWorld() {
        w.init_resource<qnet::Proficiencies>();
        w.init_resource<qnet::Reputations>();
        w.init_resource<ui_action::PlayerActions>();
        me = w.spawn(qnet::SelfPlayer{}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(player_pairs())});
        // The Local state is what the feed remembers between runs, and it belongs to the
        // registered system. Running the same id again is therefore what makes "unchanged since
        // the last push" work; registering anew would start from an empty memory.
        req_id = w.register_system("feed_player_req", [this](engine::World& world, engine::Local<PlayerReqFeedState> s) {
            run_player_req(world, *s, port);
        });
        // A second system with its own memory, so pushing the requirement state never marks the
        // property table as pushed, nor the other way round.
        properties_id = w.register_system(
            "feed_random_properties", [this](engine::World& world, engine::Local<RandomPropertyFeedState> s) {
                run_random_properties(world, *s, port);
            });
    }
    // The number of requirement states pushed by one run.
    size_t feed() {
        // Counts by difference, so the caller gets this run's pushes alone while the port keeps
        // the whole history.
        const size_t before = port.states.size();
        EXPECT_TRUE(w.run_system(req_id));
        return port.states.size() - before;
    }
    size_t feed_properties() {
        const size_t before = port.tables.size();
        EXPECT_TRUE(w.run_system(properties_id));
        return port.tables.size() - before;
    }
};

TEST(PlayerReqFeed, PushesOnlyAStateThatChanged) {
    ReqWorld t;
    EXPECT_EQ(t.feed(), 1u) << "the first run tells the interpreter";
    EXPECT_EQ(t.feed(), 0u) << "nothing changed";

    // One change to the world and the number of pushes the next run must make.
    struct Step {
        const char* name;
        std::function<void(ReqWorld&)> change;
        size_t pushes;
    };
    // The steps build on each other and their order matters. Field 22 is not part of the state, so
    // changing it pushes nothing. Writing equal standings again pushes nothing either, since the
    // state is compared by value and not by whether a resource was touched. The spell table alone
    // changes nothing while no dual-wield spell is known; learning the spell then does.
    const Step steps[] = {
        {"a field the state does not read", [](ReqWorld& t) { t.w.get_mut<qnet::ObjectStore>(t.me)->fields.insert(22, 5u); }, 0},
        {"a level up", [](ReqWorld& t) { t.w.get_mut<qnet::ObjectStore>(t.me)->fields.insert(34, 13u); }, 1},
        {"another race and class", [](ReqWorld& t) { t.w.get_mut<qnet::ObjectStore>(t.me)->fields.insert(36, 0x0305u); }, 1},
        {"a skill point", [](ReqWorld& t) { t.w.get_mut<qnet::ObjectStore>(t.me)->fields.insert(719, 41 | (300u << 16)); }, 1},
        {"a proficiency", [](ReqWorld& t) { t.w.res_mut<qnet::Proficiencies>()->by_class[2] = 0x3; }, 1},
        {"the faction catalog arrives", [](ReqWorld& t) { t.w.insert_resource(target::relations::Factions{factions()}); }, 1},
        {"standings the catalog names",
         [](ReqWorld& t) { t.w.res_mut<qnet::Reputations>()->entries = {{1, 9000}}; }, 1},
        {"the same standings again", [](ReqWorld& t) { t.w.res_mut<qnet::Reputations>()->entries = {{1, 9000}}; }, 0},
        {"the spell table without a dual-wield spell learned",
         [](ReqWorld& t) { t.w.insert_resource(ui_action::Spells{spells(), {}}); }, 0},
        {"dual wield learned",
         [](ReqWorld& t) { t.w.res_mut<ui_action::PlayerActions>()->known_spells.insert(kDualWield); }, 1},
        {"a new interpreter", [](ReqWorld& t) { t.port.number = 2; }, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change(t);
        EXPECT_EQ(t.feed(), s.pushes);
    }
    // The last push came from the new interpreter step, where nothing else changed, so it must
    // carry the complete state with all earlier steps in it and not just a difference.
    const PlayerReqState& last = t.port.states.back();
    EXPECT_EQ(last.level, 13u);
    // Field 36 was set to 0x0305, so the race is the low byte 5 and the class the next byte 3.
    EXPECT_EQ(last.race, 5u);
    EXPECT_EQ(last.skills.at(43), 41u);
    EXPECT_EQ(last.proficiencies.at(2), 0x3u);
    EXPECT_TRUE(last.dual_wield);
}

TEST(PlayerReqFeed, WaitsForThePlayersObject) {
    ReqWorld t;
    // With no player entity there is nothing to read, and the feed must not push an empty state in
    // its place.
    t.w.despawn(t.me);
    EXPECT_EQ(t.feed(), 0u);
    // A new entity with the same fields. The run that found no player must not have been
    // remembered as a push, or this state would be held back.
    t.me = t.w.spawn(qnet::SelfPlayer{}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(player_pairs())});
    EXPECT_EQ(t.feed(), 1u);
}

// Through the interpreter the programs install: the unit functions read the player's level and class
// from the record the feed stores, whatever the "player" snapshot says (here it says level 1).
TEST(PlayerReqFeed, TheInstalledInterpreterAnswersFromTheFedRecord) {
    engine::World w;
    w.init_resource<qnet::Proficiencies>();
    w.init_resource<qnet::Reputations>();
    w.init_resource<ui_action::PlayerActions>();
    // Works on a copy of the usual pairs and changes level and class only, so the feed still reads
    // a complete player.
    Pairs rogue = player_pairs();
    for (auto& [field, value] : rogue) {
        if (field == 34) value = 60;      // level
        if (field == 36) value = 0x0402;  // race 2, class 4 (rogue)
    }
    w.spawn(qnet::SelfPlayer{}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(rogue)});
    auto made = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(made.has_value());
    ui_script::install_vm(w, std::move(*made));
    quarnel_ui::script::UiScript& vm = *ui_script::installed_vm(w);
    quarnel_ui::script::unit::UnitState player;
    player.exists = true;
    player.is_player = true;
    // Deliberately different from the 60 in the player's fields, so an answer taken from the
    // snapshot can be told from one taken from the fed record.
    player.level = 1;
    vm.set_unit("player", player);
    quarnel_ui::script::unit::UnitState target;
    target.exists = true;
    // The same GUID the combo points are set for below, so that the points belong to the current
    // target.
    target.guid = 0x20;
    target.level = 69;
    target.reaction = 2;
    vm.set_unit("target", target);
    vm.set_combo_points(3, 0x20);

    // Registers the feed the programs use, which finds the installed interpreter through the
    // world, where the other tests hand their recording port to run_player_req.
    const auto feed = w.register_system("feed_player_req", &feed_player_req);
    ASSERT_TRUE(w.run_system(feed));
    // The results come back as strings, in the order of the returned values.
    auto answers = vm.eval("return GetQuestGreenRange(), UnitLevel('target'), GetComboPoints()");
    ASSERT_TRUE(answers.has_value()) << answers.error().message;
    EXPECT_EQ(*answers, (std::vector<std::string>{"12", "69", "3"}));
}

// The fixture installation's two tables as the catalog resources.
void insert_property_catalogs(engine::World& w) {
    quarnel_fixtures::MemoryChain chain(fx::random_property_tables());
    auto properties = quarnel_formats::item_random_properties::load_random_property_catalog(chain.chain());
    auto enchants = quarnel_formats::item_visuals::load_enchant_catalog(chain.chain());
    ASSERT_TRUE(properties.has_value());
    ASSERT_TRUE(enchants.has_value());
    w.insert_resource(entities::RandomProperties{std::move(*properties)});
    w.insert_resource(entities::Enchants{std::move(*enchants)});
}

TEST(RandomPropertyFeed, TheTableGoesOncePerInterpreterWithItsEnchantLines) {
    // Made before the first run so that it catches the log lines of every run in this test.
    const quarnel_fixtures::DebugLines lines;
    ReqWorld t;
    // This run must not count as the one push the interpreter gets, or the table would never
    // arrive once the catalogs are loaded.
    EXPECT_EQ(t.feed_properties(), 0u) << "the catalogs are not there yet";
    insert_property_catalogs(t.w);
    ASSERT_EQ(t.feed_properties(), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("random-property table: 3 rows pushed, 2 with enchant lines"), 1u);
    // A reference into the port's vector. The next push may move the vector's contents, so
    // everything read through it comes before the interpreter is changed below.
    const auto& table = t.port.tables.back();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at(fx::kOfTheOwl).suffix, fx::kOfTheOwlSuffix);
    // The enchantment lines are compared in order, wisdom before intellect, and each must carry
    // the text of the enchantment catalog, which shows that the two tables were joined.
    const std::vector<quarnel_ui::script::container::EnchantView> owl{
        {2, false, std::string(fx::kWisdomText), 0, std::nullopt},
        {3, false, std::string(fx::kIntellectText), 0, std::nullopt}};
    EXPECT_EQ(table.at(fx::kOfTheOwl).enchants, owl);
    EXPECT_TRUE(table.at(fx::kOfTheMist).enchants.empty()) << "an enchantment without a name shows no line";

    EXPECT_EQ(t.feed_properties(), 0u) << "pushed once";
    // Only the session number changes. The catalogs are the same, so the second push is due to the
    // new interpreter alone.
    t.port.number = 2;
    EXPECT_EQ(t.feed_properties(), 1u) << "a reloaded interface is told again";
    // Two pushes, two lines: the run before the catalogs arrived and the repeated run on the same
    // interpreter must not log a table.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("random-property table: "), 2u);
}

}  // namespace
}  // namespace quarnel_app::ui_items::feed::player_req_test
