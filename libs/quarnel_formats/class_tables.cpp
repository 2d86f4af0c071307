/*
 * Loads class, pet and race tables into maps keyed by row id and answers lookups on them. The
 * loaders go through read_lettered, which builds a schema of numbered columns, so fields are
 * picked by column index. A failed read is passed on to the caller, a row without an integer id is
 * skipped, and a later stored row replaces an earlier one with the same id. The lookups work on
 * the maps alone and never touch the chain.
 */
#include "quarnel_formats/class_tables.hpp"

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats {

using dbc::FieldType;
using rows::is_int;
using rows::u32_or;

namespace {

// Columns start as U32, those listed in strings become String, and first_float to last_float, both
// inclusive, become F32. The float range is applied last, so it wins over strings.
engine::Result<dbc::RecordSet> read_lettered(const chain::Chain& chain, std::string_view table, std::string_view letter,
                                             size_t count, std::initializer_list<size_t> strings, size_t first_float,
                                             size_t last_float, std::string_view parse_name) {
    dbc::Schema s{std::string(table)};
    for (size_t c = 0; c < count; ++c) {
        FieldType t = FieldType::U32;
        for (size_t x : strings) {
            if (x == c) t = FieldType::String;
        }
        if (c >= first_float && c <= last_float) t = FieldType::F32;
        s.add_field(fmt::format("{}{}", letter, c), t);
    }
    const std::string path = fmt::format("DBFilesClient\\{}.dbc", table);
    return rows::read_table(chain, path, std::move(s), parse_name, fmt::format("reading {}", path));
}

// Passed as both float bounds to mean no float columns: no column index reaches SIZE_MAX, so the
// range test fails.
constexpr size_t kNoFloat = SIZE_MAX;

}  // namespace

namespace chr_classes {

uint32_t ChrClasses::spell_family(uint32_t id) const {
    auto it = classes.find(id);
    return it == classes.end() ? 0 : it->second.spell_family;
}
bool ChrClasses::has_relic_slot(uint32_t id) const {
    auto it = classes.find(id);
    return it != classes.end() && it->second.has_relic_slot;
}
// The view points into the stored class, or at a literal for the default, so it must not outlive
// the catalog entry.
std::string_view ChrClasses::pet_name_token(uint32_t id) const {
    auto it = classes.find(id);
    if (it == classes.end() || !it->second.pet_name_token) return "PET";
    return *it->second.pet_name_token;
}
// An unknown class gives nothing, which keeps it apart from a known class whose stat is 0.
std::optional<uint32_t> ChrClasses::damage_bonus_stat(uint32_t id) const {
    auto it = classes.find(id);
    if (it == classes.end()) return std::nullopt;
    return it->second.damage_bonus_stat;
}

engine::Result<ChrClasses> load_chr_classes(const chain::Chain& chain) {
    auto set = read_lettered(chain, "ChrClasses", "F", 17, {4}, kNoFloat, kNoFloat, "ChrClasses.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    ChrClasses out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        ChrClass c;
        c.pet_name_token = dbc::str_at(*set, r, 4);
        c.damage_bonus_stat = u32_or(r, 2);
        c.spell_family = u32_or(r, 15);
        c.has_relic_slot = is_int(r, 16) && r[16].raw != 0;
        out.classes.insert_or_assign(r[0].raw, std::move(c));
    }
    return out;
}

}  // namespace chr_classes

namespace pet_stats {

std::optional<std::string_view> PetLoyaltyNames::name(uint32_t level) const {
    if (level == 0) return std::nullopt;
    auto it = names.find(level);
    if (it == names.end()) return std::nullopt;
    return std::string_view(it->second);
}

// Expects ascending thresholds, each the inclusive lower bound of its level. With 100, 200 and
// 300, a value of 250 is level 2 and takes index 1 of the modifiers, so 1.25 there is reported as
// 125 percent. Below 100 the result is level 0 at 100 percent.
PetHappiness PetPersonality::happiness(uint32_t h) const {
    if (h < thresholds[0]) return {0, 100.0f, 0.0f};
    const uint32_t level = h < thresholds[1] ? 1 : h < thresholds[2] ? 2 : 3;
    return {level, damage_modifiers[level - 1] * 100.0f, loyalty_values[level - 1]};
}

const PetPersonality* PetPersonalities::for_pet(std::optional<uint32_t> id) const {
    if (id) {
        if (auto it = personalities.find(*id); it != personalities.end()) return &it->second;
    }
    auto first = personalities.find(1);
    return first == personalities.end() ? nullptr : &first->second;
}

engine::Result<PetLoyaltyNames> load_pet_loyalty_names(const chain::Chain& chain) {
    auto set = read_lettered(chain, "PetLoyalty", "F", 10, {1}, kNoFloat, kNoFloat, "PetLoyalty.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    PetLoyaltyNames out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        // A row without a name stores nothing and leaves any earlier name for the same level in
        // place.
        if (auto n = dbc::str_at(*set, r, 1)) out.names.insert_or_assign(r[0].raw, std::move(*n));
    }
    return out;
}

engine::Result<PetPersonalities> load_pet_personalities(const chain::Chain& chain) {
    auto set = read_lettered(chain, "PetPersonality", "F", 19, {1}, 13, 18, "PetPersonality.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    PetPersonalities out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        PetPersonality p;
        // Index i ties three runs of columns together: i = 1 takes the threshold from column 11,
        // the damage modifier from 14 and the loyalty value from 17.
        for (size_t i = 0; i < 3; ++i) {
            p.thresholds[i] = u32_or(r, 10 + i);
            p.damage_modifiers[i] = rows::f32_or(r, 13 + i);
            p.loyalty_values[i] = rows::f32_or(r, 16 + i);
        }
        out.personalities.insert_or_assign(r[0].raw, p);
    }
    return out;
}

}  // namespace pet_stats

namespace race_creature_type {

engine::Result<std::unordered_map<uint8_t, uint32_t>> load_race_creature_types(const chain::Chain& chain) {
    auto set = read_lettered(chain, "ChrRaces", "f", 29, {15, 26, 27, 28}, kNoFloat, kNoFloat, "ChrRaces");
    if (!set) return std::unexpected(std::move(set.error()));
    std::unordered_map<uint8_t, uint32_t> out;
    for (const dbc::Record r : set->records()) {
        // The key is a uint8_t, so larger ids are dropped; otherwise 257 would be cast to 1 and
        // replace that race.
        if (r.size() < 10 || !is_int(r, 0) || r[0].raw >= 256 || !is_int(r, 9)) continue;
        out.insert_or_assign(static_cast<uint8_t>(r[0].raw), r[9].raw);
    }
    return out;
}

}  // namespace race_creature_type

}  // namespace quarnel_formats
