/*
 * Builds one faction catalog from four DBC tables read through the patch chain, then answers
 * lookups from its maps. The loader takes the tables in a fixed sequence and returns the first
 * read error, so a caller never gets a half-filled catalog. Lookups hand out pointers and string
 * views into the maps, which hold only while the catalog lives and the entries stay in place. PvP
 * teams come from the same data, by going from race to template id to template to group bits.
 */
#include "quarnel_formats/factions.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::factions {

namespace {

using dbc::FieldType;
using rows::is_int;
using rows::u32_or;

// The zero test comes first, so a gap hides what follows it: {5, 0, 7, 0} lists 5 but not 7, and
// faction 0 is never found.
bool lists(const std::array<uint32_t, 4>& list, uint32_t faction) {
    for (uint32_t f : list) {
        if (f == 0) return false;
        if (f == faction) return true;
    }
    return false;
}

// Ids count from 1, so id 5 gives bit 4 (16). Id 0 shares bit 0 with id 1 instead of wrapping to
// bit 31, and the modulo keeps the shift below 32.
uint32_t bit_of(uint8_t id) { return 1u << ((id == 0 ? 0u : id - 1u) % 32u); }

// A zero mask on one side accepts any id there, but two zero masks mean an empty slot that matches
// nobody. Race mask 2 with class mask 0 takes race 2 in any class.
bool slot_matches(const FactionInfo& f, size_t slot, uint8_t race, uint8_t class_id) {
    const uint32_t rm = f.race_masks[slot], cm = f.class_masks[slot];
    if (rm == 0 && cm == 0) return false;
    return (rm == 0 || (rm & bit_of(race)) != 0) && (cm == 0 || (cm & bit_of(class_id)) != 0);
}

// Set bits without an entry are passed over: mask 6 with only key 4 in the map returns the entry
// for 4. The view points into the map's string.
std::optional<std::string_view> lowest_bit_entry(const std::unordered_map<uint32_t, std::string>& map, uint32_t mask) {
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        if (auto it = map.find(1u << bit); it != map.end()) return std::string_view(it->second);
    }
    return std::nullopt;
}

engine::Result<dbc::RecordSet> read(const chain::Chain& chain, std::string_view file, dbc::Schema schema) {
    const std::string path = fmt::format("DBFilesClient\\{}", file);
    // Copied out first, because the schema is moved away in the same call that takes the name.
    std::string name = schema.name();
    return rows::read_table(chain, path, std::move(schema), name, fmt::format("reading {}", path));
}

}  // namespace

// Enmity is tested first and wins when both sides also count as friends. The result need not be
// symmetric: the other template's enemy lists are not consulted, so one side can be Friendly while
// the other is Hostile.
uint8_t FactionTemplate::reaction_toward(const FactionTemplate& b) const {
    if ((enemy_group & b.faction_group) != 0 || lists(enemies, b.faction)) return Hostile;
    if ((friend_group & b.faction_group) != 0 || lists(friends, b.faction)) return Friendly;
    if ((b.friend_group & faction_group) != 0 || lists(b.friends, faction)) return Friendly;
    return Neutral;
}

std::optional<size_t> FactionInfo::slot_for(uint8_t race, uint8_t class_id) const {
    // Counts 3, 2, 1, 0; testing before the decrement keeps the unsigned index from running below
    // zero.
    for (size_t s = 4; s-- > 0;) {
        if (slot_matches(*this, s, race, class_id)) return s;
    }
    return std::nullopt;
}

// No matching slot gives 0, the same as a slot whose base is 0; slot_for tells the two apart.
int32_t FactionInfo::base_for(uint8_t race, uint8_t class_id) const {
    auto s = slot_for(race, class_id);
    return s ? base[*s] : 0;
}

uint32_t FactionInfo::default_flags_for(uint8_t race, uint8_t class_id) const {
    auto s = slot_for(race, class_id);
    return s ? flags[*s] : 0;
}

// Scans upward where slot_for scans downward, so with several matching slots this can read other
// flags than default_flags_for returns. Without a match the answer is false.
bool FactionInfo::tooltip_shows_for(uint8_t race, uint8_t class_id) const {
    for (size_t s = 0; s < 4; ++s) {
        if (slot_matches(*this, s, race, class_id)) return (flags[s] & 0x4u) == 0;
    }
    return false;
}

// Fills only the two maps that reactions and PvP teams need; reputation and name lookups on the
// result find nothing.
FactionCatalog FactionCatalog::from_rows(std::unordered_map<uint32_t, FactionTemplate> templates,
                                         std::unordered_map<uint8_t, uint32_t> race_templates) {
    FactionCatalog c;
    c.templates = std::move(templates);
    c.race_templates = std::move(race_templates);
    return c;
}

const FactionTemplate* FactionCatalog::get_template(uint32_t id) const {
    auto it = templates.find(id);
    return it == templates.end() ? nullptr : &it->second;
}

// Null when the race is unknown and also when its template id has no row.
const FactionTemplate* FactionCatalog::race_template(uint8_t race) const {
    auto it = race_templates.find(race);
    return it == race_templates.end() ? nullptr : get_template(it->second);
}

// A faction with a negative reputation index counts as absent here, though the factions map still
// holds it.
const FactionInfo* FactionCatalog::reputation_faction(uint32_t id) const {
    auto it = factions.find(id);
    return it == factions.end() || it->second.reputation_index < 0 ? nullptr : &it->second;
}

// The order is that of the unordered map, so a caller that needs a stable order must sort.
std::vector<std::pair<uint32_t, const FactionInfo*>> FactionCatalog::reputation_factions() const {
    std::vector<std::pair<uint32_t, const FactionInfo*>> out;
    for (const auto& [id, f] : factions) {
        if (f.reputation_index >= 0) out.emplace_back(id, &f);
    }
    return out;
}

std::optional<std::string_view> FactionCatalog::faction_name(uint32_t id) const {
    auto it = faction_names.find(id);
    if (it == faction_names.end()) return std::nullopt;
    return std::string_view(it->second);
}
std::optional<std::string_view> FactionCatalog::faction_description(uint32_t id) const {
    auto it = faction_descriptions.find(id);
    if (it == faction_descriptions.end()) return std::nullopt;
    return std::string_view(it->second);
}
std::optional<std::string_view> FactionCatalog::faction_group_name(uint32_t mask) const {
    return lowest_bit_entry(group_names, mask);
}
std::optional<std::string_view> FactionCatalog::faction_group_internal_name(uint32_t mask) const {
    return lowest_bit_entry(group_internal_names, mask);
}

engine::Result<FactionCatalog> load_faction_catalog(const chain::Chain& chain) {
    FactionCatalog cat;

    auto tschema = rows::schema_of("FactionTemplate",
                                   {{"ID"}, {"Faction"}, {"Flags"}, {"FactionGroup"}, {"FriendGroup"}, {"EnemyGroup"}});
    // Enemies take columns 6 to 9 and friends 10 to 13. The reads below use these positions, so a
    // field added earlier in the schema shifts them.
    rows::add_run(tschema, "Enemy", 4, FieldType::U32);
    rows::add_run(tschema, "Friend", 4, FieldType::U32);
    auto templates = read(chain, "FactionTemplate.dbc", std::move(tschema));
    if (!templates) return std::unexpected(std::move(templates.error()));
    for (const dbc::Record r : templates->records()) {
        if (!is_int(r, 0)) continue;
        FactionTemplate t;
        t.faction = u32_or(r, 1);
        t.faction_group = u32_or(r, 3);
        t.friend_group = u32_or(r, 4);
        t.enemy_group = u32_or(r, 5);
        for (size_t i = 0; i < 4; ++i) {
            t.enemies[i] = u32_or(r, 6 + i);
            t.friends[i] = u32_or(r, 10 + i);
        }
        // A later row with the same id replaces the earlier one.
        cat.templates.insert_or_assign(r[0].raw, t);
    }

    auto fschema = rows::schema_of("Faction", {{"ID"}, {"ReputationIndex", FieldType::I32}});
    // The four runs start at columns 2, 6, 10 and 14, which puts Team at 18, the names at 19 to 26
    // and the descriptions at 28 to 35.
    rows::add_run(fschema, "RaceMask", 4, FieldType::U32);
    rows::add_run(fschema, "ClassMask", 4, FieldType::U32);
    rows::add_run(fschema, "Base", 4, FieldType::I32);
    rows::add_run(fschema, "RepFlags", 4, FieldType::U32);
    fschema.add_field("Team", FieldType::U32);
    rows::add_run(fschema, "Name", 8, FieldType::String);
    fschema.add_field("NameFlags", FieldType::U32);
    rows::add_run(fschema, "Desc", 8, FieldType::String);
    fschema.add_field("DescFlags", FieldType::U32);
    auto factions = read(chain, "Faction.dbc", std::move(fschema));
    if (!factions) return std::unexpected(std::move(factions.error()));
    for (const dbc::Record r : factions->records()) {
        if (!is_int(r, 0)) continue;
        const uint32_t id = r[0].raw;
        FactionInfo f;
        f.reputation_index = rows::i32_or(r, 1);
        for (size_t i = 0; i < 4; ++i) {
            f.race_masks[i] = u32_or(r, 2 + i);
            f.class_masks[i] = u32_or(r, 6 + i);
            f.base[i] = rows::i32_or(r, 10 + i);
            f.flags[i] = u32_or(r, 14 + i);
        }
        f.team = u32_or(r, 18);
        cat.factions.insert_or_assign(id, f);
        // Only the first of the eight name columns is read, and likewise for descriptions. Names
        // are kept for factions without a reputation index too.
        if (auto n = dbc::str_at(*factions, r, 19)) cat.faction_names.insert_or_assign(id, std::move(*n));
        if (auto d = dbc::str_at(*factions, r, 28)) cat.faction_descriptions.insert_or_assign(id, std::move(*d));
    }

    auto gschema = rows::schema_of("FactionGroup", {{"ID"}, {"MaskID"}, {"InternalName", FieldType::String}});
    rows::add_run(gschema, "Name", 8, FieldType::String);
    gschema.add_field("NameFlags", FieldType::U32);
    auto groups = read(chain, "FactionGroup.dbc", std::move(gschema));
    if (!groups) return std::unexpected(std::move(groups.error()));
    for (const dbc::Record r : groups->records()) {
        if (r.size() < 2 || !is_int(r, 1)) continue;
        auto name = dbc::str_at(*groups, r, 3);
        if (!name) continue;
        // The column holds a bit number, while lookups go by bit value: 2 is stored under key 4.
        const uint32_t key = 1u << (r[1].raw % 32u);
        cat.group_names.insert_or_assign(key, std::move(*name));
        if (auto internal = dbc::str_at(*groups, r, 2)) cat.group_internal_names.insert_or_assign(key, std::move(*internal));
    }

    dbc::Schema rschema("ChrRaces");
    for (size_t c = 0; c < 29; ++c) {
        const bool text = c == 15 || c == 26 || c == 27 || c == 28;
        rschema.add_field(fmt::format("f{}", c), text ? FieldType::String : FieldType::U32);
    }
    auto races = read(chain, "ChrRaces.dbc", std::move(rschema));
    if (!races) return std::unexpected(std::move(races.error()));
    for (const dbc::Record r : races->records()) {
        // Race ids from 256 up are dropped, since the cast to the 8-bit key would turn 257 into
        // race 1.
        if (r.size() < 3 || !is_int(r, 0) || r[0].raw >= 256 || !is_int(r, 2)) continue;
        cat.race_templates.insert_or_assign(static_cast<uint8_t>(r[0].raw), r[2].raw);
    }
    return cat;
}

}  // namespace quarnel_formats::factions

namespace quarnel_formats::race_pvp_team {

// Bit 4 is tested first, so group 6 gives team 0 and group 3 gives team 1. A race whose template
// is missing still gets an entry, with -1.
std::unordered_map<uint8_t, int8_t> race_pvp_teams(const factions::FactionCatalog& catalog) {
    std::unordered_map<uint8_t, int8_t> out;
    for (const auto& [race, template_id] : catalog.race_templates) {
        const auto* t = catalog.get_template(template_id);
        int8_t team = -1;
        if (t && (t->faction_group & 0x4u) != 0) {
            team = 0;
        } else if (t && (t->faction_group & 0x2u) != 0) {
            team = 1;
        }
        out.emplace(race, team);
    }
    return out;
}

// Loads the whole catalog, so a failure in any of its tables, even the one for group names, fails
// this call.
engine::Result<std::unordered_map<uint8_t, int8_t>> load_race_pvp_teams(const chain::Chain& chain) {
    auto cat = factions::load_faction_catalog(chain);
    if (!cat) return std::unexpected(std::move(cat.error()));
    return race_pvp_teams(*cat);
}

}  // namespace quarnel_formats::race_pvp_team
