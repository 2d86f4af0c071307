// The bridge's record builders: the nearby choice (order, ties, radius, limit, the selection
// wherever it stands), the unit fields and records with and without a store, the reaction the ring
// gives, the movement words, and the zone and spell records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/transform.hpp"
#include "quarnel_app/game/area/zone_events.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/tests/tools/webbridge/plain_values.hpp"
#include "quarnel_app/tools/webbridge/snapshot.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_app::webbridge::snapshot {
namespace {

using nearby::Candidate;
using namespace webbridge::test_values;
using nearby::Pick;
using quarnel_protocol::events::EntityKind;
// Stands both for a radius that admits every real distance and for the distance reported when
// there is no player to measure from.
constexpr float kInf = std::numeric_limits<float>::infinity();


// Each row runs the same five candidates through select and checks two separate results: the
// listed picks, cut by radius and limit, and the selected unit, which neither cut may hide.
TEST(BridgeNearby, ChoosesTheNearestWithinRadiusAndLimitAndFindsTheSelectionAnywhere) {
    const glm::vec3 origin{0.0f};
    // Squared distances 4, 1, 4, 9 (exactly on a radius of 3), 16.
    const std::vector<Candidate> four{{10, {2, 0, 0}}, {11, {0, 1, 0}}, {12, {0, 0, -2}}, {13, {0, 3, 0}}, {14, {4, 0, 0}}};
    struct Case {
        const char* what;
        std::optional<glm::vec3> player;
        // The radius is given squared, like the distances in the picks, so 9 means three units.
        float radius_sq;
        size_t limit;
        // The selection is named by the candidate's id, whereas a pick carries the candidate's
        // index in the input: id 14 is found as index 4.
        std::optional<uint64_t> selected;
        std::vector<Pick> chosen;
        std::optional<Pick> found;
    };
    // In the first row the squared distances 4, 1, 4, 9, 16 against a limit of 9 give indices 1,
    // 0, 2, 3: the two fours stay in input order, the 9 is kept because the radius is inclusive,
    // and the 16 is dropped. Without a player every distance is infinite, so a finite radius lists
    // nothing, while an infinite one lists all five in input order because infinity is not greater
    // than infinity.
    const Case cases[] = {
        {"equal distances keep query order; the radius itself is inside", origin, 9.0f, 64, std::nullopt,
         {{1, 1}, {4, 0}, {4, 2}, {9, 3}}, std::nullopt},
        {"the limit keeps the nearest", origin, 100.0f, 2, std::nullopt, {{1, 1}, {4, 0}}, std::nullopt},
        {"a selection beyond the limit is still found", origin, 100.0f, 2, 14, {{1, 1}, {4, 0}}, Pick{16, 4}},
        {"a selection outside the radius is still found", origin, 1.0f, 64, 13, {{1, 1}}, Pick{9, 3}},
        {"a limit of 0 lists nothing but finds the selection", origin, 100.0f, 0, 12, {}, Pick{4, 2}},
        {"without a player nothing is near, the selection is infinitely far", std::nullopt, 3600.0f, 64, 10, {},
         Pick{kInf, 0}},
        {"an infinite radius lists every unit, infinitely far, without a player", std::nullopt, kInf, 64, std::nullopt,
         {{kInf, 0}, {kInf, 1}, {kInf, 2}, {kInf, 3}, {kInf, 4}}, std::nullopt},
        {"an unknown selection finds nothing", origin, 0.5f, 64, 99, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto choice = nearby::select(four, c.player, c.radius_sq, c.limit, c.selected);
        EXPECT_EQ(choice.chosen, c.chosen) << c.what;
        EXPECT_EQ(choice.selected, c.found) << c.what;
    }
}

// A NaN distance fails every ordered comparison, so the radius test must be one that a distance
// has to pass; a test that rejects distances greater than the radius would let NaN through, and
// NaN would then break the ordering of the sort.
TEST(BridgeNearby, APositionThatIsNotANumberIsNeverListed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Candidate> candidates{{1, {nan, 0, 0}}, {2, {1, 0, 0}}};
    // The infinite radius rules out plain distance as the reason for leaving the first unit out.
    // Selecting that same unit shows that lookup by id does not depend on its position.
    const auto choice = nearby::select(candidates, glm::vec3{0.0f}, kInf, 64, 1);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(choice.chosen.size(), 1u);
    EXPECT_EQ(choice.chosen[0].index, 1u);
    ASSERT_TRUE(choice.selected);
    // NaN is not equal to itself, so comparing whole picks, as the table test does, could never
    // succeed here.
    EXPECT_TRUE(std::isnan(choice.selected->distance_sq));
}

TEST(BridgeNearby, TheKeptUnitsAreThoseAFullSortKeeps) {
    // Many candidates on a coarse grid, so that ties are common: the kept prefix must be exactly the
    // full sort's, whatever the limit.
    std::mt19937 rng(7);
    // Thirteen whole values per axis for 500 points make many equal distances, which is what puts
    // the tie rule to work.
    std::uniform_int_distribution<int> coord(-6, 6);
    std::vector<Candidate> candidates;
    for (uint64_t i = 0; i < 500; ++i)
        candidates.push_back({i, {float(coord(rng)), float(coord(rng)), float(coord(rng))}});
    // With whole coordinates, the half step makes every squared distance end in .25. These values
    // are exact in a float, so ties are true ties, and none lands on the radius of 25, whose
    // inclusive edge the table test covers.
    const glm::vec3 player{0.5f, 0.0f, 0.0f};
    std::vector<Pick> all;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const glm::vec3 d = candidates[i].position - player;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // The index is stored beside the distance so that the reference list has the same shape as
        // the picks select returns.
        if (d2 <= 25.0f) all.push_back({d2, i});
    }
    // The sort must be stable: all is filled in input order, and equal distances have to keep that
    // order to match select. A plain sort could swap them and fail a correct result.
    std::stable_sort(all.begin(), all.end(), [](const Pick& a, const Pick& b) { return a.distance_sq < b.distance_sq; });
    // The limits run from a single unit through exactly all that qualify to five more than that,
    // where the limit no longer cuts anything.
    for (size_t limit : {size_t(1), size_t(7), size_t(64), all.size(), all.size() + 5}) {
        const auto choice = nearby::select(candidates, player, 25.0f, limit, std::nullopt);
        // Clamping with min keeps the end iterator inside all when the limit is larger than the
        // number of qualifying units.
        const std::vector<Pick> expected(all.begin(), all.begin() + std::min(limit, all.size()));
        EXPECT_EQ(choice.chosen, expected) << limit;
    }
}

// Guid text is lowercase hex after 0x with no leading zeros, so 0x2a stays short and zero is still
// written as one digit. The long guid uses all 64 bits, which would expose a cut to 32.
TEST(BridgeRecords, GuidTextAndKindNames) {
    EXPECT_EQ(guid_text(0), "0x0");
    EXPECT_EQ(guid_text(0x2a), "0x2a");
    EXPECT_EQ(guid_text(0xF130001234000056ull), "0xf130001234000056");
    const std::pair<EntityKind, const char*> kinds[] = {{EntityKind::Player, "player"}, {EntityKind::Unit, "unit"},
                                                        {EntityKind::GameObject, "go"},  {EntityKind::DynamicObject, "dyn"},
                                                        {EntityKind::Corpse, "corpse"},  {EntityKind::Other, "other"}};
    for (const auto& [kind, name] : kinds) EXPECT_EQ(kind_name(kind), name);
}

// Update fields built a field at a time.
struct Fields {
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    // Returns the object itself so that calls can be chained. Pairs are appended as given; setting
    // an index twice leaves both entries in the list.
    Fields& set(uint16_t index, uint32_t value) {
        pairs.emplace_back(index, value);
        return *this;
    }
    // A guid takes two neighbouring 32-bit fields, low half first. For kHero at index 16, field 16
    // gets 0x51 and field 17 gets 0, so index + 1 must not be used for anything else.
    Fields& guid(uint16_t index, uint64_t value) { return set(index, uint32_t(value)).set(index + 1, uint32_t(value >> 32)); }
    net::ObjectStore store() const { return net::ObjectStore{net::ObjectFields::from_pairs(pairs)}; }
};

// These values go into field 2 of the test stores; the player value is the unit value plus the bit
// 0x10.
constexpr uint32_t kUnitType = 0x9, kPlayerType = 0x19;
constexpr uint64_t kWolf = 0xF130000123000007ull;  // creature entry 0x123
constexpr uint64_t kHero = 0x51;
// Templates: 2 hostile to the player's template 3, 4 friendly to it.
constexpr uint32_t kHostileTemplate = 2, kPlayerTemplate = 3, kFriendTemplate = 4;

// The relations come from matching group bits. The hostile template's enemy_group 4 meets the
// player's faction_group 4, and the friend template's friend_group 4 meets the same bit. The three
// faction numbers differ, so no result can come from two units sharing a faction.
target::relations::Factions factions() {
    using quarnel_formats::factions::FactionTemplate;
    target::relations::Factions f;
    f.catalog.templates[kHostileTemplate] = FactionTemplate{.faction = 200, .faction_group = 1, .enemy_group = 4};
    f.catalog.templates[kPlayerTemplate] = FactionTemplate{.faction = 300, .faction_group = 4};
    f.catalog.templates[kFriendTemplate] = FactionTemplate{.faction = 400, .faction_group = 8, .friend_group = 4};
    return f;
}

// Builds one creature with a store, movement, names and a viewing player, then checks the order of
// the keys and the values that each source supplies.
TEST(BridgeRecords, AUnitRecordCarriesTheTwentySevenFieldsThenPlaceAndDisplay) {
    names::NameCache names;
    // The key has to equal the entry held in kWolf, the 24 bits above its low 24:
    // 0xF130000123000007 gives 0x123. With another key the name and subtitle below would not be
    // found.
    names.creatures.insert(0x123, names::CreatureRecord{.name = "Grey Wolf", .subname = "Pack Leader"});
    const auto wolf = Fields{}
                          .set(2, kUnitType)
                          .guid(16, kHero)        // its target
                          .set(22, 40)            // health
                          .set(28, 55)            // max health
                          .set(34, 7)             // level
                          .set(35, kHostileTemplate)
                          .set(46, 0x1000 | 0x80000)  // PvP, in combat
                          .store();
    const auto me = Fields{}.set(2, kPlayerType).set(35, kPlayerTemplate).store();
    const auto f = factions();
    const net::Reputations reputations;
    // The tables hold pointers to these locals, so the locals have to live until the row is built.
    const RowTables tables{.names = &names, .factions = &f, .reputations = &reputations};
    const creature_anim::MovementState moving{.speed = 7.0f, .flags = 0x1, .stand_state = 0, .stealthed = true};
    const net::NetEntity entity = body(EntityKind::Unit, 604);
    const auto transform = engine::Transform::from_xyz(1.0f, 2.0f, 3.0f);

    const PlainValue row = unit_row(tables, kWolf, entity, transform, &wolf, &moving,
                                    &me, 12.5f);
    // The exact list fixes the order as well as the set of keys: the 27 fixed fields, then the
    // subtitle because this creature has one, then pos, dist and displayId, 31 in all.
    EXPECT_EQ(keys_of(row),
              (std::vector<std::string>{"guid",     "kind",     "name",      "health",     "maxHealth", "power",
                                        "maxPower", "powerType", "level",    "dead",       "ghost",     "inCombat",
                                        "reaction", "hostile",  "friendly",  "isPlayer",   "pvp",       "class",
                                        "race",     "targetGuid", "moveFlags", "moving",   "swimming",  "falling",
                                        "speed",    "standState", "stealthed", "subtitle", "pos",       "dist",
                                        "displayId"}));
    EXPECT_EQ(at(row, "guid"), PlainValue("0xf130000123000007"));
    EXPECT_EQ(at(row, "kind"), PlainValue("unit"));
    EXPECT_EQ(at(row, "name"), PlainValue("Grey Wolf"));
    EXPECT_EQ(at(row, "health"), num(40));
    EXPECT_EQ(at(row, "maxHealth"), num(55));
    EXPECT_EQ(at(row, "level"), num(7));
    EXPECT_EQ(at(row, "inCombat"), PlainValue(true));
    EXPECT_EQ(at(row, "pvp"), PlainValue(true));
    EXPECT_EQ(at(row, "isPlayer"), PlainValue(false));
    // Hostile rung 1 → reaction 2.
    EXPECT_EQ(at(row, "reaction"), num(2));
    EXPECT_EQ(at(row, "hostile"), PlainValue(true));
    EXPECT_EQ(at(row, "friendly"), PlainValue(false));
    // The key list above already requires this entry, so the check says that an unknown class is
    // written as Null and not left out.
    EXPECT_EQ(at(row, "class"), PlainValue());
    // Rebuilt from the two fields that guid() wrote at 16 and 17, then given the same hex text as
    // the unit's own guid.
    EXPECT_EQ(at(row, "targetGuid"), PlainValue("0x51"));
    EXPECT_EQ(at(row, "moving"), PlainValue(true));
    EXPECT_EQ(at(row, "speed"), num(7));
    EXPECT_EQ(at(row, "stealthed"), PlainValue(true));
    EXPECT_EQ(at(row, "subtitle"), PlainValue("Pack Leader"));
    // The axes are reordered on the way out: engine (x, y, z) becomes (-z, -x, y), so (1, 2, 3) is
    // reported as (-3, -1, 2).
    EXPECT_EQ(at(row, "pos"), PlainValue(PlainValue::List{num(-3), num(-1), num(2)}));
    // The distance is the one handed to unit_row; it is not worked out from the transform.
    EXPECT_EQ(at(row, "dist"), num(12.5));
    EXPECT_EQ(at(row, "displayId"), num(604));
}

// With a null store the row shrinks to what the guid, the entity, the transform and the name cache
// can tell.
TEST(BridgeRecords, AnEntityWithoutAStoreGivesSixEntries) {
    names::NameCache names;
    // Player names are looked up by the whole guid, unlike creature names, which go by entry.
    names.players.insert(kHero, "Aldren");
    const RowTables tables{.names = &names};
    struct Case {
        uint64_t guid;
        net::NetEntity entity;
        PlainValue name, display;
    };
    // The second row has neither a cached name nor a display id, and both entries must still be
    // there as Null.
    const Case cases[] = {
        {kHero, body(EntityKind::Player, 49), PlainValue("Aldren"), num(49)},
        {0xF110000000000009ull, body(EntityKind::GameObject), PlainValue(), PlainValue()},
    };
    for (const auto& c : cases) {
        const PlainValue row = unit_row(tables, c.guid, c.entity, engine::Transform::from_xyz(-4, 5, -6), nullptr,
                                        nullptr, nullptr, 3.0f);
        // Comparing the whole map also catches extra entries, such as a health field made up for a
        // unit without a store. The position follows the same axis rule: (-4, 5, -6) becomes (6,
        // 4, 5).
        EXPECT_EQ(row, PlainValue(PlainValue::Map{{"guid", guid_text(c.guid)},
                                                  {"kind", std::string(kind_name(c.entity.kind))},
                                                  {"name", c.name},
                                                  {"pos", PlainValue::List{num(6), num(4), num(5)}},
                                                  {"dist", num(3)},
                                                  {"displayId", c.display}}));
    }
}

// Reaction 0 with both flags false means no reaction is known. The hostile store is used again for
// the game object and for the row without reputations, so those zeros come from the kind and the
// null pointer, not from the factions.
TEST(BridgeRecords, ReactionComesFromTheRingOnlyForUnitsAndPlayersWithReputationsKnown) {
    const auto f = factions();
    const net::Reputations reputations;
    const auto me = Fields{}.set(2, kPlayerType).set(35, kPlayerTemplate).store();
    const auto hostile = Fields{}.set(2, kUnitType).set(35, kHostileTemplate).store();
    const auto friendly = Fields{}.set(2, kUnitType).set(35, kFriendTemplate).store();
    struct Case {
        const char* what;
        EntityKind kind;
        const net::ObjectStore* store;
        bool with_reputations;
        double reaction;
        bool hostile, friendly;
    };
    const Case cases[] = {
        {"a hostile unit", EntityKind::Unit, &hostile, true, 2, true, false},
        {"a friendly player", EntityKind::Player, &friendly, true, 5, false, true},
        {"a game object", EntityKind::GameObject, &hostile, true, 0, false, false},
        {"a hostile unit without reputations", EntityKind::Unit, &hostile, false, 0, false, false},
    };
    for (const auto& c : cases) {
        const RowTables tables{.factions = &f, .reputations = c.with_reputations ? &reputations : nullptr};
        // All rows share one guid, although their kinds differ, so the kind has to be taken from
        // the entity and not read out of the guid.
        const PlainValue row = unit_row(tables, 0xF130000001000001ull, body(c.kind), engine::Transform{},
                                        c.store, nullptr, &me, 1.0f);
        EXPECT_EQ(at(row, "reaction"), num(c.reaction)) << c.what;
        EXPECT_EQ(at(row, "hostile"), PlainValue(c.hostile)) << c.what;
        EXPECT_EQ(at(row, "friendly"), PlainValue(c.friendly)) << c.what;
    }
}

// Checks how movement flags become the separate words, and that a unit without movement state
// gives zeros and false values instead of losing those entries.
TEST(BridgeRecords, MovementFlagsGiveTheMovementWords) {
    struct Case {
        std::optional<creature_anim::MovementState> movement;
        bool moving, swimming, falling;
        double speed, stand;
        bool stealthed;
    };
    // Each of the bits 0x2, 0x4 and 0x8 means moving, even at speed 0, while 0x10 does not; 0x2000
    // gives falling without moving, and 0x200000 gives swimming. Moving therefore follows the
    // flags and never the speed.
    const Case cases[] = {
        {std::nullopt, false, false, false, 0, 0, false},
        {creature_anim::MovementState{.flags = 0x2000}, false, false, true, 0, 0, false},
        {creature_anim::MovementState{.speed = 4.5f, .flags = 0x2 | 0x200000}, true, true, false, 4.5, 0, false},
        {creature_anim::MovementState{.flags = 0x4}, true, false, false, 0, 0, false},
        {creature_anim::MovementState{.flags = 0x8, .stand_state = 1, .stealthed = true}, true, false, false, 0, 1, true},
        {creature_anim::MovementState{.flags = 0x10}, false, false, false, 0, 0, false},
    };
    const quarnel_ui::script::unit::UnitState view;
    for (const auto& c : cases) {
        // Null stands for no movement state at all, which must read the same as a state with
        // everything at zero.
        const auto* m = c.movement ? &*c.movement : nullptr;
        const PlainValue fields(unit_fields(kHero, EntityKind::Player, view, m, std::nullopt));
        const double flags = m ? double(m->flags) : 0.0;
        EXPECT_EQ(at(fields, "moveFlags"), num(flags));
        EXPECT_EQ(at(fields, "moving"), PlainValue(c.moving)) << flags;
        EXPECT_EQ(at(fields, "swimming"), PlainValue(c.swimming)) << flags;
        EXPECT_EQ(at(fields, "falling"), PlainValue(c.falling)) << flags;
        EXPECT_EQ(at(fields, "speed"), num(c.speed)) << flags;
        EXPECT_EQ(at(fields, "standState"), num(c.stand)) << flags;
        EXPECT_EQ(at(fields, "stealthed"), PlainValue(c.stealthed)) << flags;
        // The view is default-built and has no subtitle, so the count is the fixed 27; a creature
        // with a subtitle gets one more.
        EXPECT_EQ(keys_of(fields).size(), 27u) << "no subtitle without one";
    }
    // A target of 0 is none.
    EXPECT_EQ(at(PlainValue(unit_fields(kHero, EntityKind::Player, view, nullptr, 0)), "targetGuid"), PlainValue());
}

// The zone record renames several fields, so the expected map spells out each key beside its
// value.
TEST(BridgeRecords, ZoneAndSpellRecords) {
    area::ZoneInfo zone;
    zone.zone_text = "Old Mill";
    zone.real_zone_text = "Green Hollow";
    zone.subzone_text = "Mill Pond";
    zone.minimap_zone_text = "Old Mill";
    zone.faction_name = "Alliance";
    zone.pvp_type = "friendly";
    zone.zone_id = 12;
    zone.indoors = true;
    zone.free_for_all = false;
    // Two keys are easy to mix up: name comes from zone_text and realZone from real_zone_text. The
    // arena flag is taken from free_for_all.
    EXPECT_EQ(zone_payload(zone), PlainValue(PlainValue::Map{{"id", num(12)},
                                                             {"name", "Old Mill"},
                                                             {"realZone", "Green Hollow"},
                                                             {"subzone", "Mill Pond"},
                                                             {"minimapText", "Old Mill"},
                                                             {"indoor", true},
                                                             {"pvpType", "friendly"},
                                                             {"pvpFaction", "Alliance"},
                                                             {"arena", false}}));
    // No spell gives a bare Null, not a map with an empty id.
    EXPECT_EQ(spell_payload(std::nullopt), PlainValue());
    EXPECT_EQ(spell_payload(133), PlainValue(PlainValue::Map{{"spellId", num(133)}}));
    // The largest 32-bit id must be widened as unsigned; passing through a signed int would turn
    // it into -1.
    EXPECT_EQ(spell_payload(0xFFFFFFFFu), PlainValue(PlainValue::Map{{"spellId", num(4294967295.0)}}));
}

}  // namespace
}  // namespace quarnel_app::webbridge::snapshot
