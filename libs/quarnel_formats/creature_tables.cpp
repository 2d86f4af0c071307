/*
 * Reads creature, animation, game object and environmental damage tables and answers lookups by
 * id. The loaders describe the columns with a schema, read the table through the chain and copy
 * the wanted columns into maps or a fixed array, so lookups need neither the chain nor the record
 * set. Column numbers in a loader depend on the order of its schema, and the two must change
 * together. A failed read ends a loader with that error and no partial catalog. Pointers and
 * string views returned by lookups refer to data held by the catalog and must not outlive it.
 */
#include "quarnel_formats/creature_tables.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats {

using dbc::FieldType;
using rows::f32_or;
using rows::is_int;
using rows::u32_or;

namespace {

// Names columns by letter and index, such as F0, F1, F2, and types them U32 unless other_types
// says otherwise. Columns that a loader never reads are declared too, which keeps the indexes in
// step with the column positions.
dbc::Schema lettered(std::string_view table, std::string_view letter, size_t count,
                     std::initializer_list<std::pair<size_t, FieldType>> other_types = {}) {
    dbc::Schema s{std::string(table)};
    for (size_t c = 0; c < count; ++c) {
        FieldType t = FieldType::U32;
        for (const auto& [col, type] : other_types) {
            if (col == c) t = type;
        }
        s.add_field(fmt::format("{}{}", letter, c), t);
    }
    return s;
}

engine::Result<dbc::RecordSet> read_full_path(const chain::Chain& chain, std::string_view file, dbc::Schema schema,
                                              std::string_view parse_name) {
    const std::string path = fmt::format("DBFilesClient\\{}", file);
    return rows::read_table(chain, path, std::move(schema), parse_name, fmt::format("reading {}", path));
}

}  // namespace

namespace creature_families {

// Interpolates linearly between the two scales and holds the end values outside the level range.
// From 0.5 at level 10 to 1.0 at level 60, level 35 is 25 of 50 steps and gives 0.75.
std::optional<float> CreatureFamily::scale_at(uint32_t level) const {
    // An empty or reversed range gives no scale; this also keeps span from being zero in the
    // division or wrapping as unsigned.
    if (high_level <= low_level) return std::nullopt;
    const uint32_t span = high_level - low_level;
    // The comparison guards the subtraction: for a level under low_level it would wrap to a huge
    // number, which min would turn into the full span.
    const uint32_t steps = std::min(level < low_level ? 0u : level - low_level, span);
    return low_scale + (high_scale - low_scale) * (static_cast<float>(steps) / static_cast<float>(span));
}

// A family needs an integer id and a name, and a row lacking either is dropped. The other fields
// are optional; 1 is passed as the fallback for both scales so that a missing scale does not
// become 0.
std::optional<std::pair<uint32_t, CreatureFamily>> family_from(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!is_int(r, 0)) return std::nullopt;
    auto name = dbc::str_at(set, r, 8);
    if (!name) return std::nullopt;
    CreatureFamily f;
    f.name = std::move(*name);
    f.low_scale = f32_or(r, 1, 1.0f);
    f.low_level = u32_or(r, 2);
    f.high_scale = f32_or(r, 3, 1.0f);
    f.high_level = u32_or(r, 4);
    f.diet_mask = u32_or(r, 7);
    f.icon = rows::text_or_empty(set, r, 17);
    return std::pair{r[0].raw, std::move(f)};
}

const CreatureFamily* CreatureFamilies::get(uint32_t id) const {
    auto it = families.find(id);
    return it == families.end() ? nullptr : &it->second;
}
std::optional<std::string_view> CreatureFamilies::name(uint32_t id) const {
    const CreatureFamily* f = get(id);
    if (!f) return std::nullopt;
    return std::string_view(f->name);
}
std::optional<std::string_view> CreatureFamilies::icon(uint32_t id) const {
    const CreatureFamily* f = get(id);
    if (!f || f->icon.empty()) return std::nullopt;
    return std::string_view(f->icon);
}
std::optional<float> CreatureFamilies::pet_scale(uint32_t id, uint32_t level) const {
    const CreatureFamily* f = get(id);
    if (!f) return std::nullopt;
    return f->scale_at(level);
}

// Bit n stands for id n + 1, so mask 0x5 returns the names of ids 1 and 3 in that order. Set bits
// without a name are skipped, and ids above 32 cannot be reached.
std::vector<std::string_view> PetFoodNames::for_mask(uint32_t mask) const {
    std::vector<std::string_view> out;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        if (auto it = names.find(bit + 1); it != names.end()) out.emplace_back(it->second);
    }
    return out;
}

engine::Result<CreatureFamilies> load_creature_families(const chain::Chain& chain) {
    auto set = read_full_path(chain, "CreatureFamily.dbc",
                              lettered("CreatureFamily", "F", 18,
                                       {{1, FieldType::F32}, {3, FieldType::F32}, {8, FieldType::String},
                                        {17, FieldType::String}}),
                              "CreatureFamily.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    CreatureFamilies out;
    for (const dbc::Record r : set->records()) {
        if (auto f = family_from(*set, r)) out.families.insert_or_assign(f->first, std::move(f->second));
    }
    return out;
}

engine::Result<PetFoodNames> load_pet_food_names(const chain::Chain& chain) {
    auto set = read_full_path(chain, "ItemPetFood.dbc", lettered("ItemPetFood", "F", 10, {{1, FieldType::String}}),
                              "ItemPetFood.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    PetFoodNames out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        if (auto n = dbc::str_at(*set, r, 1)) out.names.insert_or_assign(r[0].raw, std::move(*n));
    }
    return out;
}

}  // namespace creature_families

namespace creature_types {

// Tests the lowest bit of the Flags column; an unknown type counts as not set.
bool CreatureTypeFlags::no_tab_target(uint32_t type_id) const {
    auto it = flags.find(type_id);
    return it != flags.end() && (it->second & 0x1u) != 0;
}

engine::Result<CreatureTypeFlags> load_creature_type_flags(const chain::Chain& chain) {
    auto s = rows::schema_of("CreatureType", {{"ID"}});
    rows::add_run(s, "Name", 8, FieldType::String);
    s.add_field("NameFlags", FieldType::U32).add_field("Flags", FieldType::U32);
    auto set = read_full_path(chain, "CreatureType.dbc", std::move(s), "CreatureType");
    if (!set) return std::unexpected(std::move(set.error()));
    CreatureTypeFlags out;
    for (const dbc::Record r : set->records()) {
        // ID takes column 0, the eight names 1 to 8 and NameFlags 9, which puts Flags at 10.
        if (is_int(r, 0)) out.flags.insert_or_assign(r[0].raw, u32_or(r, 10));
    }
    return out;
}

}  // namespace creature_types

namespace creature_sound {

// Goes from display to sound id to voice. The model's sound was already filled in during loading,
// so a display whose own sound id has no voice yields null and does not try the model.
const CreatureVoice* CreatureVoiceCatalog::for_display(uint32_t display_id) const {
    auto set = display_sounds.find(display_id);
    if (set == display_sounds.end()) return nullptr;
    auto it = voices.find(set->second);
    return it == voices.end() ? nullptr : &it->second;
}

const CreatureVoice* CreatureVoiceCatalog::for_model(uint32_t model_id) const {
    auto set = model_sounds.find(model_id);
    if (set == model_sounds.end()) return nullptr;
    auto it = voices.find(set->second);
    return it == voices.end() ? nullptr : &it->second;
}

// The order of the reads matters: displays without their own sound borrow from model_sounds, so
// the model table has to be processed before the display table.
engine::Result<CreatureVoiceCatalog> load_creature_voice_catalog(const chain::Chain& chain) {
    CreatureVoiceCatalog out;
    auto sounds = rows::read_table(chain, "DBFilesClient\\CreatureSoundData.dbc",
                                   lettered("CreatureSoundData", "f", 30), "CreatureSoundData",
                                   "reading CreatureSoundData.dbc");
    if (!sounds) return std::unexpected(std::move(sounds.error()));
    for (const dbc::Record r : sounds->records()) {
        if (!is_int(r, 0)) continue;
        CreatureVoice v;
        // Columns 1 to 21 fill kits 0 to 20, and columns 23 to 29 fill kits 21 to 27. Column 22 is
        // left out, which is why the second loop subtracts 2.
        for (size_t f = 1; f <= 21; ++f) v.kits[f - 1] = u32_or(r, f);
        for (size_t f = 23; f <= 29; ++f) v.kits[f - 2] = u32_or(r, f);
        out.voices.insert_or_assign(r[0].raw, v);
    }
    // The display catalog keeps no sound columns, so both tables are read again here as raw words.
    auto models = rows::read_table(chain, "DBFilesClient\\CreatureModelData.dbc", lettered("CreatureModelData", "f", 16),
                                   "CreatureModelData", "reading CreatureModelData.dbc");
    if (!models) return std::unexpected(std::move(models.error()));
    for (const dbc::Record r : models->records()) {
        // Sound id 0 means none and is not stored, so finding a model in model_sounds is enough to
        // know it has a sound.
        if (r.size() >= 14 && is_int(r, 0) && is_int(r, 13) && r[13].raw != 0) {
            out.model_sounds.insert_or_assign(r[0].raw, r[13].raw);
        }
    }
    auto displays = rows::read_table(chain, "DBFilesClient\\CreatureDisplayInfo.dbc",
                                     lettered("CreatureDisplayInfo", "f", 12), "CreatureDisplayInfo",
                                     "reading CreatureDisplayInfo.dbc");
    if (!displays) return std::unexpected(std::move(displays.error()));
    for (const dbc::Record r : displays->records()) {
        if (r.size() < 3 || !is_int(r, 0) || !is_int(r, 1) || !is_int(r, 2)) continue;
        // The display's own sound wins over its model's. A display with sound 0 and model 9 gets
        // the sound of model 9, or no entry if that model has none.
        if (r[2].raw != 0) {
            out.display_sounds.insert_or_assign(r[0].raw, r[2].raw);
        } else if (auto m = out.model_sounds.find(r[1].raw); m != out.model_sounds.end()) {
            out.display_sounds.insert_or_assign(r[0].raw, m->second);
        }
    }
    return out;
}

}  // namespace creature_sound

namespace anim_data {

uint32_t AnimDataCatalog::weapon_flags(uint16_t id) const {
    auto it = entries.find(id);
    return it == entries.end() ? 0 : it->second.weapon_flags;
}
std::optional<std::string_view> AnimDataCatalog::name(uint16_t id) const {
    auto it = names.find(id);
    if (it == names.end()) return std::nullopt;
    return std::string_view(it->second);
}
// An entry naming 0 or itself has no fallback, so a caller stepping through fallbacks stops there
// rather than looping on one id.
std::optional<uint16_t> AnimDataCatalog::fallback(uint16_t id) const {
    auto it = entries.find(id);
    if (it == entries.end() || it->second.fallback == 0 || it->second.fallback == id) return std::nullopt;
    return it->second.fallback;
}

engine::Result<AnimDataCatalog> load_anim_data_catalog(const chain::Chain& chain) {
    auto set = rows::read_table(chain, "DBFilesClient\\AnimationData.dbc",
                                lettered("AnimationData", "f", 7, {{1, FieldType::String}}), "AnimationData",
                                "reading AnimationData.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    AnimDataCatalog out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        // Ids are cut to 16 bits to match the lookup type, so row 65537 shares key 1 with row 1.
        const auto key = static_cast<uint16_t>(r[0].raw & 0xFFFF);
        out.entries.insert_or_assign(key, AnimEntry{u32_or(r, 2), static_cast<uint16_t>(u32_or(r, 6) & 0xFFFF)});
        // A later row of the same key replaces the earlier one, its name included.
        if (auto n = dbc::str_at(*set, r, 1)) {
            out.names.insert_or_assign(key, std::move(*n));
        } else {
            out.names.erase(key);
        }
    }
    return out;
}

}  // namespace anim_data

namespace gameobjects {

// Shared by both loaders below; the ten sound columns follow the id and model name, so they are
// columns 2 to 11.
dbc::Schema schema() {
    auto s = rows::schema_of("GameObjectDisplayInfo", {{"ID"}, {"ModelName", FieldType::String}});
    rows::add_run(s, "Sound", 10, FieldType::U32);
    return s;
}

std::optional<std::string_view> GameObjectCatalog::model(uint32_t display_id) const {
    auto it = models.find(display_id);
    if (it == models.end()) return std::nullopt;
    return std::string_view(it->second);
}

// Null covers both an unknown display and one whose ten slots were zero, since the loader stores
// neither.
const std::array<uint32_t, 10>* GameObjectSounds::slots(uint32_t display_id) const {
    auto it = sounds.find(display_id);
    return it == sounds.end() ? nullptr : &it->second;
}

engine::Result<GameObjectCatalog> load_gameobject_catalog(const chain::Chain& chain) {
    auto set = read_full_path(chain, "GameObjectDisplayInfo.dbc", schema(), "GameObjectDisplayInfo");
    if (!set) return std::unexpected(std::move(set.error()));
    GameObjectCatalog out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        if (auto m = dbc::str_at(*set, r, 1)) out.models.insert_or_assign(r[0].raw, std::move(*m));
    }
    return out;
}

engine::Result<GameObjectSounds> load_gameobject_sounds(const chain::Chain& chain) {
    auto set = read_full_path(chain, "GameObjectDisplayInfo.dbc", schema(), "GameObjectDisplayInfo");
    if (!set) return std::unexpected(std::move(set.error()));
    GameObjectSounds out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0) || r.size() < 3) continue;
        std::array<uint32_t, 10> slots{};
        for (size_t i = 0; i < 10; ++i) slots[i] = u32_or(r, 2 + i);
        // As a duplicate, an all-zero row leaves an earlier row with sounds in place.
        if (std::any_of(slots.begin(), slots.end(), [](uint32_t s) { return s != 0; })) {
            out.sounds.insert_or_assign(r[0].raw, slots);
        }
    }
    return out;
}

}  // namespace gameobjects

namespace environmental_damage {

// The size check comes first so that a large type cannot index past the array; a slot of 0 means
// no kit for that type.
std::optional<uint32_t> EnvironmentalDamageTable::kit_id(uint8_t type) const {
    if (type >= kits.size() || kits[type] == 0) return std::nullopt;
    return kits[type];
}

engine::Result<EnvironmentalDamageTable> load_environmental_damage(const chain::Chain& chain) {
    auto set = read_full_path(chain, "EnvironmentalDamage.dbc",
                              rows::schema_of("EnvironmentalDamage", {{"ID"}, {"DamageType"}, {"VisualKit"}}),
                              "EnvironmentalDamage");
    if (!set) return std::unexpected(std::move(set.error()));
    EnvironmentalDamageTable out;
    for (const dbc::Record r : set->records()) {
        // The damage type serves as the array index, so types above 5 are dropped before the
        // write. Row ids are not used, and a later row of the same type wins, even with a kit of
        // 0.
        if (r.size() < 3 || !is_int(r, 1) || !is_int(r, 2) || r[1].raw > 5) continue;
        out.kits[r[1].raw] = r[2].raw;
    }
    return out;
}

}  // namespace environmental_damage

}  // namespace quarnel_formats
