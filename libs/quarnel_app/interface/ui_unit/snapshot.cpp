/*
 * Translates a unit's replicated fields into the UnitState the interface reads, and answers the
 * faction and name questions that go with it. snapshot fills what the fields alone can tell, with
 * static tables turning race, class and creature type ids into names. enrich_unit then adds to
 * that state what needs the GUID, the creature record or the viewing player. The faction functions
 * share one path: the unit's template is looked up in the catalogue, and a missing catalogue,
 * field or template ends in an empty answer.
 */
#include "quarnel_app/interface/ui_unit/snapshot.hpp"

#include <array>

#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/class_tables.hpp"
#include "quarnel_formats/factions.hpp"

namespace quarnel_app::ui_unit {

namespace {

// The PvP team of the race byte: 0 Horde, 1 Alliance, 255 for no playable race. Race 9 has a team
// but no names.
constexpr uint8_t kNoTeam = 255;

// The columns are empty independently of one another: race 9 has team 1 but neither names nor
// side, so race_team answers for it while race_names and race_faction_group do not.
struct RaceRow {
    std::string_view display, file;
    uint8_t team = kNoTeam;
    std::string_view side;
};
// Indexed by race id; row 0 stands for every race outside the table.
constexpr std::array<RaceRow, 10> kRaces = {{
    {{}, {}, kNoTeam, {}},
    {"Human", "Human", 1, "Alliance"},
    {"Orc", "Orc", 0, "Horde"},
    {"Dwarf", "Dwarf", 1, "Alliance"},
    {"Night Elf", "NightElf", 1, "Alliance"},
    {"Undead", "Scourge", 0, "Horde"},
    {"Tauren", "Tauren", 0, "Horde"},
    {"Gnome", "Gnome", 1, "Alliance"},
    {"Troll", "Troll", 0, "Horde"},
    {{}, {}, 1, {}},
}};

// Indexed by class id; an empty row has no names.
constexpr std::array<NamePair, 12> kClasses = {{
    {},
    {"Warrior", "WARRIOR"},
    {"Paladin", "PALADIN"},
    {"Hunter", "HUNTER"},
    {"Rogue", "ROGUE"},
    {"Priest", "PRIEST"},
    {},
    {"Shaman", "SHAMAN"},
    {"Mage", "MAGE"},
    {"Warlock", "WARLOCK"},
    {},
    {"Druid", "DRUID"},
}};

// Indexed by CreatureType id; 0, 10 and the empty rows have no name.
constexpr std::array<std::string_view, 12> kCreatureTypes = {{
    {}, "Beast", "Dragonkin", "Demon", "Elemental", "Giant", "Undead", "Humanoid", "Critter", "Mechanical", {}, "Totem"}};

namespace unit_bit {
// Masks for the unit flags, which snapshot turns into separate booleans.
constexpr uint32_t kPlayerControlled = 0x8;
constexpr uint32_t kPvp = 0x1000;
constexpr uint32_t kInCombat = 0x80000;
constexpr uint32_t kSkinnable = 0x4000000;
}  // namespace unit_bit
// Tested against the player flags, not the unit flags above.
constexpr uint32_t kPlayerFreeForAll = 0x80;
// A creature record with this type flag keeps its reputation line to itself.
constexpr uint32_t kTypeFlagHidesFaction = 0x10;
// Only the Alliance and Horde bits of a template's own group name a side.
constexpr uint32_t kSideGroups = 0x6;

// Cannot fail: race 200 gets row 0, whose empty texts and kNoTeam the callers read as "no playable
// race".
const RaceRow& race_row(uint8_t race) { return race < kRaces.size() ? kRaces[race] : kRaces[0]; }

// Copies the viewed text, so the result does not depend on the lifetime of the catalogue it came
// from.
std::optional<std::string> owned(std::optional<std::string_view> text) {
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

// The creature entry a GUID carries: creatures, game objects and transports in bits 24-47,
// map-object transports in their low 32 bits.
std::optional<uint32_t> guid_entry(uint64_t guid) {
    // For 0xF130000123000001 the shift drops the low 24 bits and the mask drops the high part,
    // leaving entry 0x123. Other kinds of GUID, players among them, yield nothing.
    switch (net::guid_high(guid)) {
        case 0xF110:
        case 0xF120:
        case 0xF130: return uint32_t((guid >> 24) & 0xFFFFFF);
        case 0x1FC0: return uint32_t(guid);
        default: return std::nullopt;
    }
}

// The template belongs to the catalogue. A non-null result also proves that factions is non-null,
// which the callers rely on when they dereference it without a test of their own.
const quarnel_formats::factions::FactionTemplate* template_of(const ObjectFields& fields,
                                                               const FactionCatalog* factions) {
    if (!factions) return nullptr;
    const auto id = fields.unit_faction_template();
    return id ? factions->get_template(*id) : nullptr;
}

// The localised name of the faction whose standing the viewing player's tooltip of this unit shows.
std::optional<std::string> reputation_line(const ObjectFields& fields, const FactionCatalog* factions,
                                           const ObjectFields* player) {
    const auto* tmpl = template_of(fields, factions);
    if (!tmpl || !player) return std::nullopt;
    const auto* info = factions->reputation_faction(tmpl->faction);
    // Whether the line shows depends on the viewer's race and class, not the unit's; a viewer
    // whose fields are missing is asked about as race 0 and class 0.
    if (!info || !info->tooltip_shows_for(player->unit_race().value_or(0), player->unit_class().value_or(0)))
        return std::nullopt;
    return owned(factions->faction_name(tmpl->faction));
}

// A group of 0x5 gives 0x4, and 0x1 gives nothing, as it holds neither side's bit. A mask is
// returned only if there is a catalogue.
std::optional<uint32_t> side_mask(const ObjectFields& fields, const FactionCatalog* factions) {
    const auto* tmpl = template_of(fields, factions);
    if (!tmpl || (tmpl->faction_group & kSideGroups) == 0) return std::nullopt;
    return tmpl->faction_group & kSideGroups;
}

}  // namespace

// Race 5 gives "Undead" and "Scourge": the display name and the file name can differ. The views
// point into the static table and stay valid.
std::optional<NamePair> race_names(uint8_t race) {
    const RaceRow& row = race_row(race);
    if (row.display.empty()) return std::nullopt;
    return NamePair{row.display, row.file};
}

std::optional<NamePair> class_names(uint8_t class_id) {
    // The bounds test has to come before the index. Ids 6 and 10 lie within the table but are
    // empty rows, so they have no names either.
    if (class_id >= kClasses.size() || kClasses[class_id].first.empty()) return std::nullopt;
    return kClasses[class_id];
}

std::optional<std::string_view> race_faction_group(uint8_t race) {
    const RaceRow& row = race_row(race);
    if (row.side.empty()) return std::nullopt;
    return row.side;
}

// Gives 255 for an unknown race; 0 is a real team, so the result must not be tested as a truth
// value.
uint8_t race_team(uint8_t race) { return race_row(race).team; }

const ChrClasses* SnapshotTables::classes() const { return class_table ? &(*class_table)->table : nullptr; }

CreatureTypeSources SnapshotTables::creature_types(const names::NameCache& names) const {
    return creature_type_sources(names, spells ? &(*spells).get() : nullptr);
}

CreatureTypeSources creature_type_sources(const names::NameCache& names, const ui_action::Spells* spells) {
    // Without the spell data the forms are passed as null and the creature records are the only
    // source handed over.
    return CreatureTypeSources::over(&names.creatures, spells ? &spells->forms : nullptr);
}

const FactionCatalog* catalog_of(const target::relations::Factions* factions) {
    return factions ? &factions->catalog : nullptr;
}

// Reads nothing but its arguments, and a missing field becomes 0 or leaves the member at its
// default, so a unit whose fields have only partly arrived still gives a usable state.
UnitState snapshot(const ObjectFields& f, uint64_t guid, std::optional<std::string> name, uint8_t reaction,
                   const ChrClasses* classes, const CreatureTypeSources& creature_types) {
    UnitState u;
    // Read first because it selects which power the current and maximum values below are taken
    // from.
    const uint8_t power_type = f.unit_power_type();
    const auto race = f.unit_race();
    const auto class_id = f.unit_class();
    // Stops at 8 although the table has a row 9: that race gets no names here, while faction_side
    // below still becomes 1.
    if (race && *race >= 1 && *race <= 8) {
        u.race = std::string(kRaces[*race].display);
        u.race_file = std::string(kRaces[*race].file);
    }
    if (const auto names = class_id ? class_names(*class_id) : std::nullopt) {
        u.klass = std::string(names->first);
        u.class_file = std::string(names->second);
    }
    u.health = f.unit_shown_health().value_or(0);
    u.max_health = f.unit_max_health().value_or(0);
    u.level = f.unit_level().value_or(0);
    u.power_type = power_type;
    u.power = f.unit_shown_power(power_type).value_or(0);
    u.max_power = f.unit_shown_max_power(power_type).value_or(0);
    // The bounds test guards the index, so type 12 or higher leaves the creature type unset, as an
    // empty row does.
    if (const uint32_t type = creature_types.of(f); type < kCreatureTypes.size() && !kCreatureTypes[type].empty())
        u.creature_type = std::string(kCreatureTypes[type]);
    // Needs a player object, a known class and the class table; if one is missing, both members
    // keep their defaults.
    if (f.object_type() == object_type::kPlayer && class_id && classes) {
        u.has_relic_slot = classes->has_relic_slot(*class_id);
        u.damage_bonus_stat = classes->damage_bonus_stat(*class_id);
    }
    // The first of summoner, charmer and creator that has a value wins, so a unit summoned by one
    // and created by another belongs to the summoner. 0 stands for no owner.
    u.owner = f.unit_summoned_by().or_else([&] { return f.unit_charmed_by(); }).or_else([&] {
        return f.unit_created_by();
    }).value_or(0);

    u.unit_flags = f.unit_flags();
    u.player_flags = f.player_flags();
    u.dynamic_flags = f.unit_dynamic_flags();
    // Taken from the copies just stored, so those must be set first. Unit flags of 0x81008 make
    // the unit player controlled, PvP and in combat, but not skinnable.
    u.player_controlled = (u.unit_flags & unit_bit::kPlayerControlled) != 0;
    u.pvp = (u.unit_flags & unit_bit::kPvp) != 0;
    u.skinnable = (u.unit_flags & unit_bit::kSkinnable) != 0;
    u.in_combat = (u.unit_flags & unit_bit::kInCombat) != 0;
    u.pvp_free_for_all = (u.player_flags & kPlayerFreeForAll) != 0;

    u.tapped = f.unit_tapped();
    u.tapped_by_player = f.unit_tapped_by_player();
    u.group_leader = f.player_is_group_leader();
    u.dead = f.unit_reads_dead();
    u.charmed = f.unit_charmed_by().has_value();
    u.ghost = f.player_is_ghost();
    // Gender 0 becomes 2 and gender 1 becomes 3; another value, or none, leaves the default.
    if (const auto gender = f.unit_gender(); gender && *gender <= 1) u.sex = uint8_t(*gender + 2);
    u.pvp_rank = f.player_pvp_rank().value_or(0);
    u.pvp_medal = f.player_pvp_medal().value_or(0);
    u.faction_side = race ? race_row(*race).team : kNoTeam;

    // Set unconditionally: a snapshot is taken of a unit whose fields are at hand. A caller that
    // knows better, such as for a disconnected player, has to change these afterwards.
    u.exists = true;
    u.visible = true;
    u.connected = true;
    u.reaction = reaction;
    u.guid = guid;
    u.name = std::move(name);
    return u;
}

// Writes only members that snapshot leaves alone, so it can run on a finished snapshot without
// undoing it.
void enrich_unit(UnitState& state, uint64_t guid, const names::NameCache& names, const ObjectFields& fields,
                 const FactionCatalog* factions, const ObjectFields* player) {
    if (net::is_player_guid(guid)) {
        state.is_player = true;
        // Players leave here, so they get no faction name from this function even when their
        // template has one.
        return;
    }
    const auto entry = guid_entry(guid);
    if (!entry) return;
    // A record still asked for, or answered with "no such creature", reads as no record.
    if (const names::CreatureRecord* record = names.creature_record(*entry)) {
        state.subname = record->subname;
        // A pet or charmed unit is shown with classification 0, whatever rank its creature record
        // holds.
        state.classification = fields.unit_is_pet_or_charm() ? 0 : record->rank;
        state.civilian = record->civilian;
        state.racial_leader = record->racial_leader;
        // Returns only after the record's values are stored, so the flag suppresses the faction
        // name and nothing else.
        if ((record->type_flags & kTypeFlagHidesFaction) != 0) return;
    }
    // Also reached without a record, so the faction name does not wait for the creature's data to
    // arrive.
    state.faction_name = reputation_line(fields, factions, player);
}

std::optional<std::string> faction_group(const ObjectFields& fields, const FactionCatalog* factions) {
    const auto mask = side_mask(fields, factions);
    // Passes the masked bits, not the whole group, so unrelated group bits cannot affect the name
    // that is looked up.
    return mask ? owned(factions->faction_group_internal_name(*mask)) : std::nullopt;
}

// Takes the same mask as faction_group, so both answer for the same unit; this one is the name to
// display, the other the one to compare with.
std::optional<std::string> faction_group_localized(const ObjectFields& fields, const FactionCatalog* factions) {
    const auto mask = side_mask(fields, factions);
    return mask ? owned(factions->faction_group_name(*mask)) : std::nullopt;
}

}  // namespace quarnel_app::ui_unit
