// The unit view builders on small fixtures: the race, class and creature-type tables, the power
// scaling, dead units, the owner order, the class catalog facts of players only, the creature facts
// and the reputation line of enrich_unit, and the faction groups of a template.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"
#include "quarnel_formats/class_tables.hpp"
#include "quarnel_formats/factions.hpp"

namespace quarnel_app::ui_unit::snapshot_test {
namespace {

using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;
using Text = std::optional<std::string>;

constexpr uint64_t kPlayer = 0x11;
constexpr uint32_t kEntry = 0x123;
// Places the entry from bit 24 up, giving 0xF130000123000001. The EnrichUnit test relies on this:
// its units have no entry field, so their cached record is found through the GUID.
constexpr uint64_t kCreature = 0xF130000000000001ull | (uint64_t(kEntry) << 24);

ObjectFields fields(Pairs pairs) { return ObjectFields::from_pairs(pairs); }
// Race, class, gender and power type in the bytes field.
uint32_t bytes0(uint8_t race, uint8_t class_id, uint8_t gender = 0, uint8_t power = 0) {
    // One byte each from the lowest up: bytes0(5, 8) is 0x0805. The casts keep the shifts
    // unsigned, so a power of 128 or more can't run into a sign bit.
    return race | uint32_t(class_id) << 8 | uint32_t(gender) << 16 | uint32_t(power) << 24;
}

// Builds a view with no name and the fixed reaction 4, which a later test expects back. Without
// further arguments there is no class catalog and no creature type source.
UnitState view_of(Pairs pairs, uint64_t guid = kPlayer, const ChrClasses* classes = nullptr,
                  const CreatureTypeSources& types = {}) {
    return snapshot(fields(std::move(pairs)), guid, std::nullopt, 4, classes, types);
}

// Names and side are looked up separately: race 9 has no names yet still has side 1, while race 10
// has neither and gets 255. An unknown class, as in the orc row, leaves the race names alone.
TEST(UnitSnapshot, RaceAndClassTables) {
    struct Case {
        uint32_t bytes;
        Text race, race_file, klass, class_file;
        uint8_t team;
    } const cases[] = {
        {bytes0(5, 8), "Undead", "Scourge", "Mage", "MAGE", 0},
        {bytes0(4, 11), "Night Elf", "NightElf", "Druid", "DRUID", 1},
        {bytes0(2, 6), "Orc", "Orc", std::nullopt, std::nullopt, 0},
        {bytes0(9, 10), std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1},
        {bytes0(10, 12), std::nullopt, std::nullopt, std::nullopt, std::nullopt, 255},
    };
    for (const Case& c : cases) {
        const UnitState u = view_of({{2, 0x19}, {36, c.bytes}});
        EXPECT_EQ(u.race, c.race) << c.bytes;
        EXPECT_EQ(u.race_file, c.race_file) << c.bytes;
        EXPECT_EQ(u.klass, c.klass) << c.bytes;
        EXPECT_EQ(u.class_file, c.class_file) << c.bytes;
        EXPECT_EQ(u.faction_side, c.team) << c.bytes;
    }
    // A missing bytes field must give 255, since 0 is a real side.
    EXPECT_EQ(view_of({{2, 0x19}}).faction_side, 255) << "no race byte";
    EXPECT_EQ(race_names(4), (std::optional<NamePair>{{"Night Elf", "NightElf"}}));
    EXPECT_EQ(class_names(10), std::nullopt);
    EXPECT_EQ(race_faction_group(7), std::optional<std::string_view>("Alliance"));
    EXPECT_EQ(race_faction_group(8), std::optional<std::string_view>("Horde"));
    // Race 9 has no group name here, although its view above has side 1, so the two answers can't
    // stand in for each other.
    EXPECT_EQ(race_faction_group(9), std::nullopt);
}

TEST(UnitSnapshot, PowerDeathOwnerSexAndConstants) {
    // A rage user with 1000 in its rage field shows 100; a pet's happiness of 999000 shows 999.
    EXPECT_EQ(view_of({{36, bytes0(1, 1, 0, 1)}, {24, 1000}, {30, 1000}}).power, 100u);
    // The power type picks the field: type 1 reads 24 for the current value and 30 for the
    // maximum, and both are divided by 10.
    EXPECT_EQ(view_of({{36, bytes0(1, 1, 0, 1)}, {24, 1000}, {30, 1000}}).max_power, 100u);
    // Type 4 reads field 27 and divides by 1000.
    EXPECT_EQ(view_of({{36, bytes0(0, 0, 0, 4)}, {27, 999000}}).power, 999u);

    // Dead through the dynamic flags while the health field still holds a value.
    const UnitState dead = view_of({{22, 300}, {143, 0x20}});
    // The stored 300 is replaced by 0, so health and the dead flag agree.
    EXPECT_EQ(dead.health, 0u);
    EXPECT_TRUE(dead.dead);

    // Summoner first, then charmer, then creator.
    const UnitState charmed = view_of({{10, 0x77}, {14, 0x99}});
    EXPECT_TRUE(charmed.charmed);
    EXPECT_EQ(charmed.owner, 0x77u);
    // Field 12 wins over field 10 although it comes later, so the order is 12, 10, 14.
    EXPECT_EQ(view_of({{10, 0x77}, {12, 0x55}}).owner, 0x55u);
    EXPECT_EQ(view_of({{14, 0x99}}).owner, 0x99u);

    // Genders 0 and 1 become 2 and 3; another value, such as 2, becomes 0.
    for (const auto& [gender, sex] : std::vector<std::pair<uint8_t, uint8_t>>{{0, 2}, {1, 3}, {2, 0}})
        EXPECT_EQ(view_of({{36, bytes0(1, 1, gender)}}).sex, sex) << int(gender);
    // An absent field must not be read as gender 0, which would give 2.
    EXPECT_EQ(view_of({}).sex, 0) << "no bytes field";

    // Field 46 supplies the four flags of the first check and field 190 the three of the second.
    const UnitState u = view_of({{46, 0x8 | 0x1000 | 0x80000 | 0x4000000}, {190, 0x80 | 0x01 | 0x10}});
    EXPECT_TRUE(u.player_controlled && u.pvp && u.in_combat && u.skinnable);
    EXPECT_TRUE(u.pvp_free_for_all && u.group_leader && u.ghost);
    EXPECT_TRUE(u.exists && u.visible && u.connected);
    // The GUID passed here is kPlayer, yet is_player stays false: snapshot goes by the type mask
    // in field 2, which these pairs lack.
    EXPECT_FALSE(u.is_player || u.attackable || u.corpse || u.civilian);
    EXPECT_EQ(u.reaction, 4) << "the caller's reaction";
    EXPECT_EQ(view_of({}), view_of({})) << "the builder is deterministic";
}

TEST(UnitSnapshot, ClassFactsForPlayersAndCreatureTypes) {
    ChrClasses classes;
    // The key is the class id from the bytes field. The 3 comes back as damage_bonus_stat and the
    // true as has_relic_slot.
    classes.classes[2] = {std::nullopt, 3, 10, true};
    const UnitState paladin = view_of({{2, 0x19}, {36, bytes0(1, 2)}}, kPlayer, &classes);
    EXPECT_TRUE(paladin.has_relic_slot);
    EXPECT_EQ(paladin.damage_bonus_stat, std::optional<uint32_t>(3));
    // Same class id and same catalog as the paladin, but the type mask 0x09 is not a player's, so
    // both facts stay unset.
    const UnitState creature = view_of({{2, 0x09}, {36, bytes0(0, 2)}}, kCreature, &classes);
    EXPECT_FALSE(creature.has_relic_slot) << "players only";
    EXPECT_EQ(creature.damage_bonus_stat, std::nullopt);
    EXPECT_EQ(view_of({{2, 0x19}, {36, bytes0(1, 2)}}).damage_bonus_stat, std::nullopt) << "no class catalog";

    names::NameCache names;
    // Pairs of entry and creature type. Type 10 and type 0 have no name to show.
    for (const auto& [entry, type] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {2, 10}, {3, 11}, {4, 0}}) {
        names::CreatureRecord r;
        r.creature_type = type;
        names.insert_creature(entry, r);
    }
    const CreatureTypeSources types = creature_type_sources(names, nullptr);
    // The entry is read from field 3 here; the GUID is the same for each call and does not decide
    // the type.
    const auto type_of = [&](uint32_t entry) { return view_of({{3, entry}}, kCreature, nullptr, types).creature_type; };
    EXPECT_EQ(type_of(1), Text("Beast"));
    EXPECT_EQ(type_of(2), std::nullopt) << "type 10 has no name";
    EXPECT_EQ(type_of(3), Text("Totem"));
    EXPECT_EQ(type_of(4), std::nullopt);
    // The type comes from the race, without a cached record, and race 5 is Humanoid as well,
    // although its name is Undead.
    EXPECT_EQ(view_of({{36, bytes0(5, 1)}}).creature_type, Text("Humanoid")) << "every playable race";
}

TEST(UnitSnapshot, ReadsTheUnitsFields) {
    constexpr uint64_t kBob = 0x11;
    Pairs pairs = {{0, uint32_t(kBob)}, {2, 0x19}, {22, 70}, {28, 100}, {34, 58}};
    // Makes 0x10B02, the same layout that bytes0 builds.
    pairs.emplace_back(36, 2u | (11u << 8) | (1u << 16));  // orc, druid, female
    pairs.emplace_back(46, 0x1000u | 0x80000u);              // PvP, in combat
    names::NameCache names;
    const ObjectFields f = fields(pairs);
    UnitState u = snapshot(f, kBob, "Bob", 0, nullptr, {});
    // Enrichment works on the finished snapshot and must leave it intact when it has nothing to
    // add: the cache is empty and both the catalog and the viewer are null, yet the name "Bob"
    // stays.
    enrich_unit(u, kBob, names, f, nullptr, nullptr);
    EXPECT_EQ(u.guid, kBob);
    EXPECT_EQ(u.name, Text("Bob"));
    EXPECT_TRUE(u.exists && u.is_player && u.pvp && u.in_combat && u.connected);
    EXPECT_EQ(std::pair(u.health, u.max_health), std::pair(70u, 100u));
    EXPECT_EQ(u.level, 58u);
    EXPECT_EQ(u.class_file, Text("DRUID"));
    EXPECT_EQ(u.sex, 3);
}

// A catalog with one Alliance template whose faction has standing, one template of no side, and
// the group names.
FactionCatalog catalog() {
    FactionCatalog c;
    c.templates[11].faction = 72;
    // Only 0x2 names a side. The extra 0x1 is there so that a lookup with the unmasked value 3
    // would find no group.
    c.templates[11].faction_group = 0x2 | 0x1;
    c.templates[35].faction = 35;
    c.templates[35].faction_group = 0x1;
    quarnel_formats::factions::FactionInfo info;
    // All bits set, so the entry fits a viewer of whatever race the mask can hold.
    info.race_masks[0] = 0xFFFFFFFF;
    info.reputation_index = 3;
    c.factions[72] = info;
    c.faction_names[72] = "Stormwind";
    c.group_internal_names[2] = "Alliance";
    // Differs from the internal name on purpose, so a test can tell which of the two tables was
    // read.
    c.group_names[2] = "L'Alliance";
    c.group_internal_names[4] = "Horde";
    return c;
}

TEST(EnrichUnit, CreatureFactsAndTheReputationLine) {
    const FactionCatalog factions = catalog();
    const ObjectFields player = fields({{36, bytes0(1, 1)}});
    names::NameCache names;
    names::CreatureRecord elite;
    elite.subname = "Guard";
    elite.rank = 1;
    elite.civilian = true;
    names.insert_creature(kEntry, elite);

    const ObjectFields guard = fields({{2, 0x09}, {35, 11}});
    UnitState u = snapshot(guard, kCreature, std::nullopt, 5, nullptr, {});
    // The line is found in steps: field 35 gives template 11, the template gives faction 72, and
    // that gives "Stormwind".
    enrich_unit(u, kCreature, names, guard, &factions, &player);
    EXPECT_EQ(u.subname, Text("Guard"));
    EXPECT_EQ(u.classification, 1u);
    EXPECT_TRUE(u.civilian);
    EXPECT_EQ(u.faction_name, Text("Stormwind"));
    EXPECT_FALSE(u.is_player);

    // A pet or charmed unit keeps no rank; without the viewing player there is no reputation line.
    const ObjectFields pet = fields({{2, 0x09}, {35, 11}, {139, 5}});
    UnitState p = snapshot(pet, kCreature, std::nullopt, 5, nullptr, {});
    enrich_unit(p, kCreature, names, pet, &factions, nullptr);
    // The record still has rank 1; the value in field 139 is what brings the classification down
    // to 0.
    EXPECT_EQ(p.classification, 0u);
    EXPECT_EQ(p.faction_name, std::nullopt);

    // Type flag 0x10 keeps the reputation line hidden, whatever the standing.
    elite.type_flags = 0x10;
    // Inserting under the same entry replaces the earlier record, so the lookups below see the new
    // flag.
    names.insert_creature(kEntry, elite);
    UnitState hidden = snapshot(guard, kCreature, std::nullopt, 5, nullptr, {});
    // A preset value tells a line that was left alone from one that was cleared, which an empty
    // start could not.
    hidden.faction_name = "kept";
    enrich_unit(hidden, kCreature, names, guard, &factions, &player);
    EXPECT_EQ(hidden.faction_name, Text("kept")) << "the earlier value stays";

    // Not cached (or cached as no such creature): no creature facts, yet the reputation line.
    names::NameCache empty;
    UnitState unknown = snapshot(guard, kCreature, std::nullopt, 5, nullptr, {});
    enrich_unit(unknown, kCreature, empty, guard, &factions, &player);
    EXPECT_EQ(unknown.subname, std::nullopt);
    // The faction comes from the unit's own fields and the catalog, so it does not need the name
    // cache.
    EXPECT_EQ(unknown.faction_name, Text("Stormwind"));

    // A player GUID is only marked a player.
    UnitState someone = snapshot(guard, kPlayer, std::nullopt, 5, nullptr, {});
    // Fields, catalog and viewer are those of the first guard, so the player GUID alone keeps the
    // line away.
    enrich_unit(someone, kPlayer, names, guard, &factions, &player);
    EXPECT_TRUE(someone.is_player);
    EXPECT_EQ(someone.faction_name, std::nullopt);
}

TEST(FactionGroup, OnlyTheSideBitsOfTheTemplateCount) {
    const FactionCatalog factions = catalog();
    // The template's 0x2 | 0x1 is reduced to 2 before the name is looked up.
    EXPECT_EQ(faction_group(fields({{35, 11}}), &factions), Text("Alliance"));
    EXPECT_EQ(faction_group_localized(fields({{35, 11}}), &factions), Text("L'Alliance"));
    EXPECT_EQ(faction_group(fields({{35, 35}}), &factions), std::nullopt) << "a template of no side";
    EXPECT_EQ(faction_group(fields({{35, 99}}), &factions), std::nullopt) << "an unknown template";
    // Without a template field there is no group, and the next check expects the same without a
    // catalog.
    EXPECT_EQ(faction_group(fields({}), &factions), std::nullopt);
    EXPECT_EQ(faction_group(fields({{35, 11}}), nullptr), std::nullopt);
}

}  // namespace
}  // namespace quarnel_app::ui_unit::snapshot_test
