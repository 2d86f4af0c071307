// Combat lines: the range settings and the periodic switch, the range rule, the classification of
// units over a small world, the strict template filler, the composition of lines from a Lua state
// holding the interface's global strings with their trailers and warnings, and queueing.
#include "quarnel_app/game/ui_chat/combat.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_ui/script.hpp"

namespace game_ui_chat_combat_test_file {

namespace {

namespace cb = quarnel_app::ui_chat::combat;
using cb::CombatAffiliation;
using cb::LineSides;
using cb::Slot;
using cb::SuffixMode;
using quarnel_app::net::ObjectFields;
using quarnel_app::net::ObjectStore;
using Kind = quarnel_app::ui_chat::event::ChatEventKind;

// ---- settings -----------------------------------------------------------------------------------

TEST(CombatLogSettings, RangesAndThePeriodicSwitchFollowTheirSettings) {
    // For a range row, index is the slot in yards that the setting should write, and on stays true
    // because the switch must keep its starting state. For a switch row, range is never read and
    // yards must keep its defaults.
    struct Case {
        const char* name;
        const char* value;
        size_t index;  // 11: the periodic switch
        float range;
        bool on;
    };
    // None of the range rows uses this index, so one number can tell the two kinds of row apart.
    constexpr size_t kSwitch = 11;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Names match without regard to case and blanks around a number are ignored. Text that is no
    // number gives a range of 0, as "far" does. 1e39 exceeds the largest float, about 3.4e38, and
    // so becomes infinity. The switch goes off just for values that read as zero, here "0", "-0"
    // and the empty text. NaN is not equal to zero, so it turns the switch on, as do negative and
    // infinite values.
    const Case cases[] = {
        {"CombatLogRangeCreature", " 12.5 ", 8, 12.5f, true},
        {"combatlograngecreature", "far", 8, 0.0f, true},
        {"CombatLogRangeParty", "70", 2, 70.0f, true},
        {"CombatLogRangePartyPet", "1", 3, 1.0f, true},
        {"COMBATLOGRANGEFRIENDLYPLAYERS", "2", 4, 2.0f, true},
        {"CombatLogRangeFriendlyPlayersPets", "3", 5, 3.0f, true},
        {"CombatLogRangeHostilePlayers", "4", 6, 4.0f, true},
        {"CombatLogRangeHostilePlayersPets", "5", 7, 5.0f, true},
        {"CombatDeathLogRange", "-5", 10, -5.0f, true},  // stored as it stands
        {"combatlogperiodicspells", "0", kSwitch, 0, false},
        {"CombatLogPeriodicSpells", "-0", kSwitch, 0, false},
        {"CombatLogPeriodicSpells", "", kSwitch, 0, false},
        {"CombatLogRangeCreature", "inf", 8, kInf, true},
        {"CombatLogRangeParty", " -Infinity", 2, -kInf, true},
        {"CombatLogRangeHostilePlayers", "1e39", 6, kInf, true},  // beyond a float: infinite
        {"CombatLogPeriodicSpells", "nan", kSwitch, 0, true},
        {"CombatLogPeriodicSpells", " NaN ", kSwitch, 0, true},
        {"CombatLogPeriodicSpells", "inf", kSwitch, 0, true},
        {"CombatLogPeriodicSpells", " 2", kSwitch, 0, true},
        {"CombatLogPeriodicSpells", "-1", kSwitch, 0, true},
    };
    for (const auto& c : cases) {
        engine::World w;
        w.insert_resource(cb::CombatLogRanges{});
        // The switch starts opposite to the expected value, so the observer has to write it.
        w.insert_resource(cb::LogPeriodicSpells{c.index == kSwitch ? !c.on : true});
        w.add_observer(&cb::on_cvar);
        w.trigger(quarnel_app::cvars::CvarChanged{c.name, "", c.value});
        // The expected table starts from the defaults and changes at most one slot. Comparing the
        // whole of yards therefore also catches a setting that writes to a neighbouring slot.
        cb::CombatLogRanges expected;
        if (c.index != kSwitch) expected.yards[c.index] = c.range;
        EXPECT_EQ(w.res<cb::CombatLogRanges>()->yards, expected.yards) << c.name << "=" << c.value;
        EXPECT_EQ(w.res<cb::LogPeriodicSpells>()->on, c.on) << c.name << "=" << c.value;
    }
    // The fixed ranges have no setting, and other settings change nothing.
    engine::World w;
    w.insert_resource(cb::CombatLogRanges{});
    w.insert_resource(cb::LogPeriodicSpells{});
    w.add_observer(&cb::on_cvar);
    // Two of these names are a real setting cut short and a real setting with one letter added, so
    // a match by prefix would change a range and fail here.
    for (const char* name : {"CombatLogRangeMe", "CombatLogRange", "CombatLogRangeCreatures", "farclip"})
        w.trigger(quarnel_app::cvars::CvarChanged{name, "", "7"});
    EXPECT_EQ(*w.res<cb::CombatLogRanges>(), cb::CombatLogRanges{});
    EXPECT_TRUE(w.res<cb::LogPeriodicSpells>()->on);
}

// ---- a small world --------------------------------------------------------------------------------

struct Fields {
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    // Returns the object itself so that calls chain. Pairs are appended in call order and an
    // earlier pair for the same index is not replaced.
    Fields& set(uint16_t index, uint32_t value) {
        pairs.emplace_back(index, value);
        return *this;
    }
    // A GUID fills two neighbouring 32-bit fields, low half first. For example, 0xF14000000000000A
    // at index 14 stores 0x0000000A in field 14 and 0xF1400000 in field 15.
    Fields& guid(uint16_t index, uint64_t value) { return set(index, uint32_t(value)).set(index + 1, uint32_t(value >> 32)); }
    // The value differs from the one in unit() by the bit 0x10. That bit is what lets the
    // classification tell a player from other units, since the GUIDs in these tests are not read
    // from a server.
    Fields& player() { return set(2, 0x19); }
    Fields& unit() { return set(2, 0x9); }
    Fields& flags(uint32_t f) { return set(46, f); }
    Fields& faction(uint32_t t) { return set(35, t); }
    Fields& charmed_by(uint64_t g) { return guid(10, g); }
    Fields& created_by(uint64_t g) { return guid(14, g); }
    ObjectStore build() const { return ObjectStore{ObjectFields::from_pairs(pairs)}; }
};

// The fixtures set kControlled on players and on the pets that players created. The boar and the
// charmed creature go without it.
constexpr uint32_t kControlled = 0x8, kPvp = 0x1000;
constexpr uint32_t kHostileTemplate = 2, kPlayerTemplate = 3, kFriendTemplate = 4;
// The kind of object sits in the top 16 bits, which leaves the low bits free for a small number:
// kPetHigh | 10 is 0xF14000000000000A. Player GUIDs in these tests are plain small numbers with
// the top bits zero.
constexpr uint64_t kCreatureHigh = 0xF130ull << 48, kPetHigh = 0xF140ull << 48;

// The relations hang on the player's faction_group of 4. The hostile template lists 4 in
// enemy_group and the friendly one lists 4 in friend_group, so units with those templates come out
// hostile and friendly towards the player.
quarnel_app::target::relations::Factions factions() {
    using quarnel_formats::factions::FactionTemplate;
    quarnel_app::target::relations::Factions f;
    f.catalog.templates[kHostileTemplate] = FactionTemplate{.faction = 200, .faction_group = 1, .enemy_group = 4};
    f.catalog.templates[kPlayerTemplate] = FactionTemplate{.faction = 300, .faction_group = 4};
    f.catalog.templates[kFriendTemplate] = FactionTemplate{.faction = 400, .faction_group = 8, .friend_group = 4};
    return f;
}

// Units by GUID with their fields and positions, read through the two lookups.
struct SmallWorld final : cb::Stores, cb::Poses {
    // Both maps below are keyed by the entity index this one hands out. A GUID found here may
    // still lack fields or a position, which differs from a GUID that is not here at all.
    quarnel_app::net::GuidIndex index;
    std::map<uint32_t, ObjectStore> stores;
    std::map<uint32_t, glm::vec3> poses;

    // The entity index is the number of GUIDs added so far, so the first gets 0 and the next 1.
    // Add each GUID once: a repeat would not grow the map, and the next new GUID would then share
    // an index with it.
    void add(uint64_t guid, std::optional<ObjectStore> store, std::optional<glm::vec3> at = std::nullopt) {
        const engine::Entity e{uint32_t(index.map.size()), 0};
        index.map[guid] = e;
        if (store) stores.emplace(e.index, std::move(*store));
        if (at) poses[e.index] = *at;
    }
    // The pointer refers into the map. Nodes of a std::map do not move, so it survives later add
    // calls and lasts as long as this world does.
    const ObjectStore* store(engine::Entity e) const override {
        auto it = stores.find(e.index);
        return it == stores.end() ? nullptr : &it->second;
    }
    std::optional<glm::vec3> pose(engine::Entity e) const override {
        auto it = poses.find(e.index);
        if (it == poses.end()) return std::nullopt;
        return it->second;
    }
};

TEST(CombatLogClassify, UnitsFallIntoTheirClassesInOrder) {
    constexpr uint64_t kMe = 1, kMember = 2, kOtherGroup = 3, kEnemy = 4, kFriend = 5, kNoFields = 6;
    constexpr uint64_t kMyPet = kPetHigh | 10, kCharmed = kCreatureHigh | 11, kMemberPet = kPetHigh | 12;
    constexpr uint64_t kEnemyPet = kPetHigh | 13, kFriendPet = kPetHigh | 14, kBoar = kCreatureHigh | 15;
    constexpr uint64_t kMindControlledPlayer = 16, kAssistant = 17, kAbsent = 99;
    SmallWorld world;
    world.add(kMe, Fields{}.player().flags(kControlled).faction(kPlayerTemplate).build());
    // These two field sets are shared by several GUIDs on purpose. Units with identical fields
    // then differ in class through the group alone.
    const auto friendly_player = Fields{}.player().flags(kControlled).faction(kFriendTemplate).build();
    const auto hostile_player = Fields{}.player().flags(kControlled | kPvp).faction(kHostileTemplate).build();
    world.add(kMember, hostile_player);  // in the party, whatever its faction
    world.add(kOtherGroup, hostile_player);
    world.add(kEnemy, hostile_player);
    world.add(kFriend, friendly_player);
    world.add(kNoFields, std::nullopt);
    world.add(kMyPet, Fields{}.unit().flags(kControlled).faction(kPlayerTemplate).created_by(kMe).build());
    // The charmer counts before the creator.
    world.add(kCharmed, Fields{}.unit().faction(kHostileTemplate).created_by(kEnemy).charmed_by(kMe).build());
    // The pet has the same hostile, PvP-flagged fields as kEnemyPet and differs in its creator. It
    // counts as a party pet because its owner is a party member, so the owner has to be looked up
    // before the faction.
    world.add(kMemberPet, Fields{}.unit().flags(kControlled | kPvp).faction(kHostileTemplate).created_by(kMember).build());
    world.add(kEnemyPet, Fields{}.unit().flags(kControlled | kPvp).faction(kHostileTemplate).created_by(kEnemy).build());
    world.add(kFriendPet, Fields{}.unit().flags(kControlled).faction(kFriendTemplate).created_by(kFriend).build());
    // A friendly faction does not make this unit a friendly pet: with no charmer, no creator and
    // no kControlled flag it stays a creature.
    world.add(kBoar, Fields{}.unit().faction(kFriendTemplate).build());
    // A charmer turns a creature into a pet but not a player, so this one is still expected to be
    // a hostile player.
    world.add(kMindControlledPlayer,
              Fields{}.player().flags(kControlled | kPvp).faction(kHostileTemplate).charmed_by(kEnemy).build());
    world.add(kAssistant, friendly_player);

    quarnel_app::ui_party::GroupState group;
    group.own_flags = 0x82;  // subgroup 2, raid assistant
    // The last number of each entry is compared with own_flags through the mask 7. 0x82 & 7 is 2,
    // and so are 0x02 & 7 and 0x8A & 7, which puts Member and Helper in the player's party. 0x03 &
    // 7 is 3, so Away is in the raid but not in the party and is judged by faction.
    group.roster = {{"Member", kMember, 1, 0x02}, {"Away", kOtherGroup, 1, 0x03}, {"Helper", kAssistant, 1, 0x8A}};
    const auto f = factions();
    const quarnel_app::net::Reputations reps;

    struct Case {
        uint64_t guid;
        CombatAffiliation expected;
    };
    const Case cases[] = {
        {kMe, CombatAffiliation::Me},
        {kAbsent, CombatAffiliation::Unknown},
        {kNoFields, CombatAffiliation::Unknown},
        {kMyPet, CombatAffiliation::MyPet},
        {kCharmed, CombatAffiliation::MyPet},
        {kMember, CombatAffiliation::PartyMember},
        // Only the lowest three bits of the subgroup bytes are compared.
        {kAssistant, CombatAffiliation::PartyMember},
        {kMemberPet, CombatAffiliation::PartyPet},
        {kOtherGroup, CombatAffiliation::HostilePlayer},
        {kEnemy, CombatAffiliation::HostilePlayer},
        {kFriend, CombatAffiliation::FriendlyPlayer},
        {kEnemyPet, CombatAffiliation::HostilePet},
        {kFriendPet, CombatAffiliation::FriendlyPet},
        {kBoar, CombatAffiliation::Creature},
        {kMindControlledPlayer, CombatAffiliation::HostilePlayer},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cb::classify(c.guid, kMe, group, world.index, world, &f, reps), c.expected) << c.guid;

    // Before the player is known nothing is classified; outside a group nobody is in the party.
    EXPECT_EQ(cb::classify(kMe, std::nullopt, group, world.index, world, &f, reps), CombatAffiliation::Unknown);
    const quarnel_app::ui_party::GroupState alone;
    // Without the roster the same member falls through to the faction rule, and the pet on the
    // next check follows its owner there.
    EXPECT_EQ(cb::classify(kMember, kMe, alone, world.index, world, &f, reps), CombatAffiliation::HostilePlayer);
    EXPECT_EQ(cb::classify(kMemberPet, kMe, alone, world.index, world, &f, reps), CombatAffiliation::HostilePet);
}

TEST(CombatLogRange, DistanceRules) {
    constexpr uint64_t kMe = 1, kNear = 2, kEdge = 3, kNowhere = 4, kAbsent = 99;
    SmallWorld world;
    world.add(kMe, std::nullopt, glm::vec3{10, 10, 0});
    // The offset is in height alone, so the case passes at 30 and fails at 20 only if the distance
    // is measured in all three dimensions.
    world.add(kNear, std::nullopt, glm::vec3{10, 10, 29.9f});
    world.add(kEdge, std::nullopt, glm::vec3{13, 14, 0});  // exactly 5 yards away
    world.add(kNowhere, std::nullopt);
    struct Case {
        uint64_t guid;
        float range;
        std::optional<uint64_t> self;
        bool in;
    };
    // The bound itself is outside: 5 yards is out of a range of 5 and inside 5.01. When the unit,
    // its position or the player is unknown, a positive range lets the line through. A range of
    // zero or less refuses first, even when no distance can be measured.
    const Case cases[] = {
        {kNear, 30, kMe, true},       {kEdge, 5, kMe, false},         {kEdge, 5.01f, kMe, true},
        {kNowhere, 5, kMe, true},     {kAbsent, 5, kMe, true},        {kEdge, 5, std::nullopt, true},
        {kEdge, 100000, kMe, true},   {kAbsent, 1e9f, std::nullopt, true},
        {kNowhere, 0, kMe, false},    {kNowhere, -3, std::nullopt, false},
        {kNear, 20, kMe, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cb::in_range(c.guid, c.range, c.self, world.index, world), c.in) << c.guid << " at " << c.range;
}

TEST(CombatLogRange, LookupsReadTheCallersQueries) {
    engine::World w;
    const engine::Entity me = w.spawn(ObjectStore{}, engine::Transform::from_xyz(0, 0, 0));
    const engine::Entity far = w.spawn(Fields{}.unit().build(), engine::Transform::from_xyz(40, 0, 0));
    const engine::Entity bare = w.spawn(Fields{}.unit().build());
    quarnel_app::net::GuidIndex index;
    index.map = {{1, me}, {kCreatureHigh | 2, far}, {kCreatureHigh | 3, bare}};

    auto stores_query = w.query<const ObjectStore&>();
    // The transform is optional in the query so that an entity without one still matches and is
    // reported as having no position.
    auto poses_query = w.query<engine::Entity, engine::Opt<const engine::Transform>>();
    const cb::QueryStores stores(stores_query);
    const cb::QueryPoses poses(poses_query);
    // This compares addresses, so the lookup has to hand out the world's own component and not a
    // copy.
    EXPECT_EQ(stores.store(far), w.get<ObjectStore>(far));
    EXPECT_FALSE(cb::in_range(kCreatureHigh | 2, 30, 1, index, poses));
    EXPECT_TRUE(cb::in_range(kCreatureHigh | 2, 41, 1, index, poses));
    // An entity without a transform has no known position.
    EXPECT_EQ(poses.pose(bare), std::nullopt);
    // A range of 1 passes here just because the position is unknown; the entity 40 yards away was
    // refused at 30.
    EXPECT_TRUE(cb::in_range(kCreatureHigh | 3, 1, 1, index, poses));
    const quarnel_app::ui_party::GroupState group;
    // A plain creature is recognised without a faction catalog, so a null one must be accepted on
    // this path.
    EXPECT_EQ(cb::classify(kCreatureHigh | 2, 1, group, index, stores, nullptr, {}), CombatAffiliation::Creature);
}

TEST(CombatLogNames, ObjectNameComesFromTheNameCache) {
    SmallWorld world;
    world.add(7, Fields{}.player().build());
    // This player exists in the world but has no cached name. The result is then empty, with no
    // substitute text, which lets a caller tell that the name is still to come.
    world.add(8, Fields{}.player().build());
    quarnel_app::names::NameCache names;
    names.insert_player(7, "Arvel", std::nullopt);
    EXPECT_EQ(cb::object_name(7, names, world.index, world, nullptr), "Arvel");
    EXPECT_EQ(cb::object_name(8, names, world.index, world, nullptr), std::nullopt);
    EXPECT_EQ(cb::object_name(0, names, world.index, world, nullptr), std::nullopt);
}

// ---- filling --------------------------------------------------------------------------------------

TEST(CombatLogFill, PlaceholdersTakeArgumentsOfTheirKindInOrder) {
    using Args = std::vector<cb::FillArg>;
    struct Case {
        const char* tmpl;
        Args args;
        std::optional<std::string> expected;
    };
    // An argument must have the kind its placeholder asks for and the counts must match exactly;
    // otherwise there is no text at all, not a partly filled one. Numbers are 64 bits wide, as
    // -9000000000 does not fit in 32. %% gives a percent sign and takes no argument, so "%%%s%%"
    // with x becomes "%x%". Other forms, such as %i, %1$s or a lone % at the end, are refused.
    const Case cases[] = {
        {"%s hits you for %d.", {"Boar", int64_t(12)}, "Boar hits you for 12."},
        {"%s hits you for %d.", {int64_t(12), "Boar"}, std::nullopt},
        {"%s hits you for %d.", {"Boar", int64_t(12), "more"}, std::nullopt},
        {"%s hits you for %d.", {"Boar"}, std::nullopt},
        {"%d", {int64_t(-9000000000)}, "-9000000000"},
        {"100%% sure", {}, "100% sure"},
        {"%%%s%%", {"x"}, "%x%"},
        {"", {}, ""},
        {"", {"left over"}, std::nullopt},
        {"ends in %", {}, std::nullopt},
        {"%i", {int64_t(1)}, std::nullopt},
        {"%1$s", {"a"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cb::fill(c.tmpl, c.args), c.expected) << c.tmpl;
}

// ---- composition ----------------------------------------------------------------------------------

// An interpreter holding a few of the interface's global strings.
struct Strings {
    // Stays empty when the interpreter cannot be made; lua() then returns null, which compose_line
    // answers with no line.
    std::optional<quarnel_ui::script::UiScript> host;

    explicit Strings(std::initializer_list<std::pair<const char*, const char*>> globals) {
        auto made = quarnel_ui::script::UiScript::create_with_steps({});
        if (!made) {
            ADD_FAILURE() << "no interpreter";
            return;
        }
        host.emplace(std::move(*made));
        // Long brackets keep the text as it stands, with its leading blank and without escape
        // handling. A text must not contain two closing square brackets in a row, since they would
        // end the string early.
        for (auto [key, text] : globals)
            EXPECT_TRUE(host->run(std::string(key) + " = [[" + text + "]]").has_value()) << key;
    }
    lua_State* lua() const { return host ? host->lua() : nullptr; }
};

// Searches the shared recent log for a piece of text. A test that expects a message to be absent
// must clear that log first, or a line from an earlier test could match.
bool logged(std::string_view text) {
    for (const auto& line : engine::log::recent())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The order in each array has to follow the placeholders of the matching strings in
// interface_strings. A slot that stands for the player is skipped in a self form: for OtherSelf
// the victim drops out, and "%s hits you for %d." takes the attacker and the amount.
constexpr Slot kHitSlots[] = {Slot::Attacker, Slot::Victim, Slot::Amount};
constexpr Slot kAuraSlots[] = {Slot::Attacker, Slot::Spell};
constexpr Slot kSchoolSlots[] = {Slot::Attacker, Slot::Victim, Slot::Amount, Slot::School};
constexpr Slot kPowerSlots[] = {Slot::Victim, Slot::Amount, Slot::Power, Slot::Attacker, Slot::Spell};
constexpr Slot kDrainSlots[] = {Slot::Spell, Slot::Amount, Slot::Power, Slot::Victim, Slot::Amount2, Slot::Power2};
constexpr Slot kItemSlots[] = {Slot::Attacker, Slot::Named};

// The key is stem, suffix and tail joined in that order. With BySides the suffix names both sides,
// so OtherSelf gives COMBATHITOTHERSELF.
constexpr cb::LineTemplate kHit{.mode = SuffixMode::BySides, .stem = "COMBATHIT", .tail = "", .slots = kHitSlots};
constexpr cb::LineTemplate kHitSchool{.mode = SuffixMode::BySides, .stem = "COMBATHITSCHOOL", .tail = "", .slots = kSchoolSlots};
// Here the suffix depends on the attacker slot's side alone and lands between stem and tail:
// AURAADDED, OTHER and HARMFUL give AURAADDEDOTHERHARMFUL.
constexpr cb::LineTemplate kAura{.mode = SuffixMode::SelfOrOther, .stem = "AURAADDED", .tail = "HARMFUL",
                                 .slots = kAuraSlots};
constexpr cb::LineTemplate kTrade{.mode = SuffixMode::SelfOrOther, .stem = "TRADESKILL_LOG", .tail = "", .slots = kItemSlots,
                                  .self_suffix = "_FIRSTPERSON", .other_suffix = "_THIRDPERSON"};
// With NoSuffix the stem is already the whole key, so the sides do not change which string is
// used.
constexpr cb::LineTemplate kGain{.mode = SuffixMode::NoSuffix, .stem = "POWERGAINOTHEROTHER", .tail = "", .slots = kPowerSlots};
constexpr cb::LineTemplate kDrain{.mode = SuffixMode::NoSuffix, .stem = "SPELLPOWERLEECH", .tail = "", .slots = kDrainSlots};

Strings interface_strings() {
    return Strings{
        {"COMBATHITSELFOTHER", "You hit %s for %d."},
        {"COMBATHITOTHERSELF", "%s hits you for %d."},
        {"COMBATHITOTHEROTHER", "%s hits %s for %d."},
        {"COMBATHITSELFSELF", "You hit yourself for %d."},
        {"COMBATHITSCHOOLOTHEROTHER", "%s hits %s for %d %s damage."},
        {"AURAADDEDSELFHARMFUL", "You are afflicted by %s."},
        {"AURAADDEDOTHERHARMFUL", "%s is afflicted by %s."},
        {"TRADESKILL_LOG_FIRSTPERSON", "You create %s."},
        {"TRADESKILL_LOG_THIRDPERSON", "%s creates %s."},
        {"POWERGAINOTHEROTHER", "%s gains %d %s from %s's %s."},
        {"SPELLPOWERLEECH", "%s drains %d %s from %s. You gain %d %s."},
        {"SPELL_SCHOOL2_CAP", "Fire"},
        {"MANA_POINTS", "Mana"},
        {"HAPPINESS_POINTS", "Happiness"},
        {"GLANCING_TRAILER", " (glancing)"},
        {"CRUSHING_TRAILER", " (crushing)"},
        {"RESIST_TRAILER", " (%d resisted)"},
        {"VULNERABLE_TRAILER", " (+%d vulnerability bonus)"},
        {"BLOCK_TRAILER", " (%d blocked)"},
        {"ABSORB_TRAILER", " (%d absorbed)"},
    };
}

// School, powers and trailers are left unset here, so each test sets just those it examines.
cb::Fills hit_fills() {
    cb::Fills f;
    f.attacker = "Boar";
    f.victim = "Wolf";
    f.spell = "Fireball";
    f.named = "Copper Bar";
    f.amount = 12;
    return f;
}

TEST(CombatLogCompose, SidesPickTheKeyAndSkipThePlayersSlots) {
    const Strings strings = interface_strings();
    cb::Fills school = hit_fills();
    // The number becomes part of a key: 2 reads SPELL_SCHOOL2_CAP, which holds "Fire".
    school.school = 2;
    cb::Fills gain = hit_fills();
    gain.power = 0;
    cb::Fills drain = hit_fills();
    drain.power = 0;
    // Power 4 reads HAPPINESS_POINTS while power 0 above reads MANA_POINTS. Different values and
    // amounts for the two halves of the line show up any swap between them.
    drain.power2 = 4;
    drain.amount2 = 6;
    struct Case {
        const char* what;
        const cb::LineTemplate* line;
        LineSides sides;
        cb::Fills fills;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"by sides, other on self", &kHit, LineSides::OtherSelf, hit_fills(), "Boar hits you for 12."},
        {"by sides, self on other", &kHit, LineSides::SelfOther, hit_fills(), "You hit Wolf for 12."},
        {"by sides, neither", &kHit, LineSides::OtherOther, hit_fills(), "Boar hits Wolf for 12."},
        {"by sides, self on self", &kHit, LineSides::SelfSelf, hit_fills(), "You hit yourself for 12."},
        {"self or other never passes the victim", &kAura, LineSides::OtherSelf, hit_fills(),
         "Boar is afflicted by Fireball."},
        {"self form", &kAura, LineSides::SelfSelf, hit_fills(), "You are afflicted by Fireball."},
        {"self form of its own", &kTrade, LineSides::SelfOther, hit_fills(), "You create Copper Bar."},
        {"suffixes of their own", &kTrade, LineSides::OtherOther, hit_fills(), "Boar creates Copper Bar."},
        {"school text", &kHitSchool, LineSides::OtherOther, school, "Boar hits Wolf for 12 Fire damage."},
        {"no school: no line", &kHitSchool, LineSides::OtherOther, hit_fills(), std::nullopt},
        {"power text", &kGain, LineSides::OtherOther, gain, "Wolf gains 12 Mana from Boar's Fireball."},
        {"two powers", &kDrain, LineSides::OtherOther, drain, "Fireball drains 12 Mana from Wolf. You gain 6 Happiness."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cb::compose_line(strings.lua(), *c.line, c.sides, c.fills), c.expected) << c.what;

    // A school or power whose text is missing or that names nothing drops the line.
    struct Missing {
        std::optional<uint8_t> school;
        std::optional<uint32_t> power;
    };
    // Each entry sets one of the two fields, and that field also picks the template below. The
    // strings hold no text for school 3 or for powers 5 and 2, so no line may appear with a gap in
    // it.
    for (const Missing m : {Missing{3, std::nullopt}, Missing{std::nullopt, 5}, Missing{std::nullopt, 2}}) {
        cb::Fills f = hit_fills();
        f.school = m.school;
        f.power = m.power;
        const cb::LineTemplate& line = m.school ? kHitSchool : kGain;
        EXPECT_EQ(cb::compose_line(strings.lua(), line, LineSides::OtherOther, f), std::nullopt);
    }
}

TEST(CombatLogCompose, MissingKeysAreSilentAndMismatchesWarn) {
    const Strings strings = interface_strings();
    // The log is shared by the whole process, so it must be emptied before the check below that
    // nothing was written.
    engine::log::clear_recent();
    constexpr cb::LineTemplate kNowhere{.mode = SuffixMode::BySides, .stem = "NOSUCHLINE", .tail = "", .slots = kHitSlots};
    EXPECT_EQ(cb::compose_line(strings.lua(), kNowhere, LineSides::OtherOther, hit_fills()), std::nullopt);
    EXPECT_EQ(cb::compose_line(nullptr, kHit, LineSides::OtherOther, hit_fills()), std::nullopt);
    EXPECT_TRUE(engine::log::recent().empty());

    // Static because a constexpr template that refers to this array needs it at an address fixed
    // at compile time.
    static constexpr Slot kTooFew[] = {Slot::Attacker, Slot::Amount};
    // The string "%s hits %s for %d." wants three arguments. The attacker fills the first, then
    // the amount, a number, meets the second %s, so the line is dropped and the warning names the
    // key and the slots.
    constexpr cb::LineTemplate kShort{.mode = SuffixMode::BySides, .stem = "COMBATHIT", .tail = "", .slots = kTooFew};
    EXPECT_EQ(cb::compose_line(strings.lua(), kShort, LineSides::OtherOther, hit_fills()), std::nullopt);
    EXPECT_TRUE(logged("combat log: COMBATHITOTHEROTHER does not match our slot order ([Attacker, Amount])"));
}

TEST(CombatLogCompose, TrailersFollowInTheirOrder) {
    const Strings strings = interface_strings();
    struct Case {
        cb::Trailers trailers;
        std::string tail;
    };
    // The order of the trailers is fixed and does not follow the order of the fields. A positive
    // resisted value is a resist, a negative one is shown as a vulnerability bonus with its sign
    // turned, and zero adds nothing. The smallest int32_t has no positive counterpart in 32 bits,
    // so it must be widened before the sign is turned to give 2147483648. Of the two hit flags,
    // 0x4000 is glancing and 0x8000 crushing.
    const Case cases[] = {
        {{.resisted = -20}, " (+20 vulnerability bonus)"},
        {{.resisted = 0}, ""},
        {{}, ""},
        {{.hit_flags = 0x8000 | 0x4000}, " (glancing) (crushing)"},
        {{.absorbed = 3, .resisted = 5, .blocked = 4, .hit_flags = 0x4000},
         " (glancing) (5 resisted) (4 blocked) (3 absorbed)"},
        {{.resisted = std::numeric_limits<int32_t>::min()}, " (+2147483648 vulnerability bonus)"},
    };
    for (const auto& c : cases) {
        cb::Fills f = hit_fills();
        f.trailers = c.trailers;
        EXPECT_EQ(cb::compose_line(strings.lua(), kHit, LineSides::OtherSelf, f), "Boar hits you for 12." + c.tail)
            << c.tail;
    }
}

TEST(CombatLogCompose, AFaultyTrailerIsLeftOutWithAWarning) {
    const Strings strings{
        {"COMBATHITOTHERSELF", "%s hits you for %d."},
        {"RESIST_TRAILER", " (%s resisted)"},
        {"BLOCK_TRAILER", " (%d blocked)"},
    };
    engine::log::clear_recent();
    cb::Fills f = hit_fills();
    // The absorb trailer has no string: left out without a word.
    f.trailers = cb::Trailers{.absorbed = 1, .resisted = 2, .blocked = 3};
    // A trailer that fails costs only itself: the main text and the block trailer after it are
    // still written.
    EXPECT_EQ(cb::compose_line(strings.lua(), kHit, LineSides::OtherSelf, f), "Boar hits you for 12. (3 blocked)");
    EXPECT_TRUE(logged("combat log: RESIST_TRAILER does not match its trailer shape"));
    EXPECT_FALSE(logged("ABSORB_TRAILER"));
}

// ---- queueing -------------------------------------------------------------------------------------

TEST(CombatLogQueue, SidesFollowWhichUnitIsThePlayer) {
    struct Case {
        CombatAffiliation source, target;
        std::optional<LineSides> sides;
    };
    using A = CombatAffiliation;
    // Only Me counts as self, so the player's pet is on the other side. One unknown unit does not
    // stop a line, but when both are unknown nothing is queued.
    const Case cases[] = {
        {A::Me, A::Me, LineSides::SelfSelf},          {A::Me, A::Creature, LineSides::SelfOther},
        {A::Unknown, A::Me, LineSides::OtherSelf},    {A::MyPet, A::Creature, LineSides::OtherOther},
        {A::Me, A::Unknown, LineSides::SelfOther},    {A::Unknown, A::Unknown, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto line = cb::queue(Kind::CombatMiscInfo, kHit, 5, c.source, 6, c.target, hit_fills(),
                                    cb::ItemEntry{77});
        // Stops the test on a difference, because the checks below read both optionals and need
        // them to hold a value.
        ASSERT_EQ(line.has_value(), c.sides.has_value());
        if (!line) continue;
        EXPECT_EQ(line->sides, *c.sides);
        EXPECT_EQ(line->line, kHit);
        EXPECT_EQ(line->fills, hit_fills());
        EXPECT_EQ(line->deferred, cb::DeferredName{cb::ItemEntry{77}});
        EXPECT_EQ(line->source, 5u);
        EXPECT_EQ(line->target, 6u);
        // A freshly queued line starts its count at zero.
        EXPECT_EQ(line->attempts, 0u);
        EXPECT_EQ(line->kind, Kind::CombatMiscInfo);
    }
}

}  // namespace
}  // namespace game_ui_chat_combat_test_file
