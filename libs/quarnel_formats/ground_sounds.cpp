/*
 * Loads DBC tables into maps that answer what to play, print or shake for a given id. A footstep
 * goes from ground texture to terrain type to sound class, and the class together with the foley
 * material picks a pair of kits; death thuds use a size class in place of the material. Camera
 * shakes and their groups are kept by id. Each loader gives up at the first table that cannot be
 * read, passing on its error, while rows without integer keys are skipped and a later row replaces
 * an earlier one with the same key.
 */
#include "quarnel_formats/ground_sounds.hpp"

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats {

using dbc::FieldType;
using rows::is_int;
using rows::u32_or;

namespace {

// The footstep and death-thud tables use the bare file name in their read context.
engine::Result<dbc::RecordSet> read_short(const chain::Chain& chain, std::string_view table, dbc::Schema schema) {
    return rows::read_table(chain, fmt::format("DBFilesClient\\{}.dbc", table), std::move(schema), table,
                            fmt::format("reading {}.dbc", table));
}

// Serves both ordered and hashed maps. The value is returned as a copy, and a missing key gives
// nullopt without being inserted, as operator[] would do.
template <class Map>
auto find(const Map& map, const typename Map::key_type& key) -> std::optional<typename Map::mapped_type> {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

}  // namespace

namespace footsteps {

dbc::Schema n_u32_schema(std::string_view table, size_t n, std::optional<size_t> string_column) {
    dbc::Schema s{std::string(table)};
    for (size_t c = 0; c < n; ++c) {
        // An empty optional equals no column number, so without string_column every field is U32.
        // With n = 6 and string_column = 1 only f1 is a string.
        s.add_field(fmt::format("f{}", c), string_column == c ? FieldType::String : FieldType::U32);
    }
    return s;
}

std::optional<uint32_t> FootstepCatalog::terrain_of(uint32_t t) const { return find(ground_terrain, t); }
std::optional<uint32_t> FootstepCatalog::sound_class_of(uint32_t t) const { return find(terrain_sound_class, t); }
// Bit 0 of the flags decides: flags 7 leave prints, flags 6 do not. A terrain with no stored flags
// leaves none.
bool FootstepCatalog::terrain_leaves_footprints(uint32_t t) const {
    auto f = find(terrain_flags, t);
    return f && (*f & 0x1u) != 0;
}
bool FootstepCatalog::leaves_footprints(std::optional<uint32_t> texture) const {
    if (!texture) return false;
    auto terrain = terrain_of(*texture);
    return terrain && terrain_leaves_footprints(*terrain);
}
// The terrain type is not part of the key; it is first exchanged for its sound class. Foley 5 on a
// terrain of class 2 looks up {5, 2}, and a gap at either step gives nullopt.
std::optional<KitPair> FootstepCatalog::resolve_terrain(uint32_t foley, uint32_t terrain) const {
    auto sound_class = sound_class_of(terrain);
    if (!sound_class) return std::nullopt;
    return find(lookups, std::pair{foley, *sound_class});
}
// Adds the step from ground texture to terrain. No texture, or one without a terrain, gives
// nullopt, so a caller that already knows the terrain should use resolve_terrain().
std::optional<KitPair> FootstepCatalog::resolve(uint32_t foley, std::optional<uint32_t> texture) const {
    if (!texture) return std::nullopt;
    auto terrain = terrain_of(*texture);
    if (!terrain) return std::nullopt;
    return resolve_terrain(foley, *terrain);
}

engine::Result<FootstepCatalog> load_footstep_catalog(const chain::Chain& chain) {
    FootstepCatalog cat;
    auto ground = read_short(chain, "GroundEffectTexture", n_u32_schema("GroundEffectTexture", 7));
    if (!ground) return std::unexpected(std::move(ground.error()));
    for (const dbc::Record r : ground->records()) {
        // Column 6 holds the terrain type id that terrain_of() returns and the TerrainType maps
        // below are keyed by. The raw cells are read only after is_int() has accepted them.
        if (r.size() >= 7 && is_int(r, 0) && is_int(r, 6)) cat.ground_terrain.insert_or_assign(r[0].raw, r[6].raw);
    }
    auto terrain = read_short(chain, "TerrainType", n_u32_schema("TerrainType", 6, 1));
    if (!terrain) return std::unexpected(std::move(terrain.error()));
    for (const dbc::Record r : terrain->records()) {
        // Tested apart from the flags, so a row with five columns still supplies its sound class;
        // that terrain then simply leaves no footprints.
        if (r.size() >= 5 && is_int(r, 0) && is_int(r, 4)) cat.terrain_sound_class.insert_or_assign(r[0].raw, r[4].raw);
        if (r.size() >= 6 && is_int(r, 0) && is_int(r, 5)) cat.terrain_flags.insert_or_assign(r[0].raw, r[5].raw);
    }
    auto lookup = read_short(chain, "FootstepTerrainLookup", n_u32_schema("FootstepTerrainLookup", 5));
    if (!lookup) return std::unexpected(std::move(lookup.error()));
    for (const dbc::Record r : lookup->records()) {
        // Columns 1 and 2 form the key and column 0 is not used. Only the key is required: the
        // kits are read through u32_or, so a row that ends before them is still kept.
        if (r.size() < 3 || !is_int(r, 1) || !is_int(r, 2)) continue;
        cat.lookups.insert_or_assign(std::pair{r[1].raw, r[2].raw}, KitPair{u32_or(r, 3), u32_or(r, 4)});
    }
    return cat;
}

engine::Result<std::unordered_map<uint32_t, std::string>> load_footprint_textures(const chain::Chain& chain) {
    auto set = read_short(chain, "FootprintTextures", n_u32_schema("FootprintTextures", 2, 1));
    if (!set) return std::unexpected(std::move(set.error()));
    std::unordered_map<uint32_t, std::string> out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        // A row whose string cannot be read gets no entry, so a lookup of its id finds nothing.
        if (auto t = dbc::str_at(*set, r, 1)) out.insert_or_assign(r[0].raw, std::move(*t));
    }
    return out;
}

}  // namespace footsteps

namespace death_thud {

dbc::Schema n_u32_schema(std::string_view table, size_t n) { return footsteps::n_u32_schema(table, n); }

// The keys are {size class, sound class}; a size that occurs with several sound classes is
// returned once, in ascending order.
std::set<uint32_t> DeathThudCatalog::size_classes() const {
    std::set<uint32_t> out;
    for (const auto& [key, kits] : lookups) out.insert(key.first);
    return out;
}

// Kit 0 means no sound and becomes nullopt. For the pair {812, 0} a fall on land gives 812 and one
// in water gives nothing; the land kit does not stand in for the missing one.
std::optional<uint32_t> DeathThudCatalog::kit(uint32_t size_class, uint32_t sound_class, bool in_water) const {
    auto pair = resolve(size_class, sound_class);
    if (!pair) return std::nullopt;
    const uint32_t k = in_water ? pair->second : pair->first;
    if (k == 0) return std::nullopt;
    return k;
}

// Returns the pair as stored, zeros included; kit() is the one that filters them.
std::optional<KitPair> DeathThudCatalog::resolve(uint32_t size_class, uint32_t sound_class) const {
    return find(lookups, std::pair{size_class, sound_class});
}

engine::Result<DeathThudCatalog> load_death_thud_catalog(const chain::Chain& chain) {
    DeathThudCatalog cat;
    auto sounds = read_short(chain, "TerrainTypeSounds", n_u32_schema("TerrainTypeSounds", 1));
    if (!sounds) return std::unexpected(std::move(sounds.error()));
    for (const dbc::Record r : sounds->records()) {
        // These ids are only collected. The lookup rows below are not checked against them, so a
        // sound class may be in lookups without being in terrain_sounds.
        if (is_int(r, 0)) cat.terrain_sounds.insert(r[0].raw);
    }
    auto lookups = read_short(chain, "DeathThudLookups", n_u32_schema("DeathThudLookups", 5));
    if (!lookups) return std::unexpected(std::move(lookups.error()));
    for (const dbc::Record r : lookups->records()) {
        if (r.size() < 3 || !is_int(r, 1) || !is_int(r, 2)) continue;
        cat.lookups.insert_or_assign(std::pair{r[1].raw, r[2].raw}, KitPair{u32_or(r, 3), u32_or(r, 4)});
    }
    return cat;
}

}  // namespace death_thud

namespace camera_shakes {

// Points into the map, so the result lasts no longer than this catalog and its entry; nullptr for
// an unknown id.
const CameraShake* CameraShakeCatalog::get(uint32_t id) const {
    auto it = shakes.find(id);
    return it == shakes.end() ? nullptr : &it->second;
}
const SpellShakeGroup* CameraShakeCatalog::group(uint32_t id) const {
    auto it = groups_.find(id);
    return it == groups_.end() ? nullptr : &it->second;
}
// Copies the whole catalog and changes the copy, replacing a shake with the same id. This one
// stays as it was, and so do pointers taken from it.
CameraShakeCatalog CameraShakeCatalog::with_row(const CameraShake& shake) const {
    CameraShakeCatalog out = *this;
    out.shakes.insert_or_assign(shake.id, shake);
    return out;
}
CameraShakeCatalog CameraShakeCatalog::with_group(const SpellShakeGroup& g) const {
    CameraShakeCatalog out = *this;
    out.groups_.insert_or_assign(g.id, g);
    return out;
}

engine::Result<CameraShakeCatalog> load_camera_shakes(const chain::Chain& chain) {
    CameraShakeCatalog cat;
    auto schema = rows::schema_of("CameraShakes", {{"ID"},
                                                   {"ShakeType"},
                                                   {"Direction"},
                                                   {"Amplitude", FieldType::F32},
                                                   {"Frequency", FieldType::F32},
                                                   {"Duration", FieldType::F32},
                                                   {"Phase", FieldType::F32},
                                                   {"Coefficient", FieldType::F32}});
    auto shakes = rows::read_table(chain, "DBFilesClient\\CameraShakes.dbc", std::move(schema), "CameraShakes",
                                   "reading DBFilesClient\\CameraShakes.dbc");
    if (!shakes) return std::unexpected(std::move(shakes.error()));
    for (const dbc::Record r : shakes->records()) {
        if (!is_int(r, 0)) continue;
        // Filled by position, so the columns must keep the order of CameraShake's members.
        // Swapping two floats there would still compile.
        CameraShake s{r[0].raw,           u32_or(r, 1),        u32_or(r, 2),        rows::f32_or(r, 3),
                      rows::f32_or(r, 4), rows::f32_or(r, 5), rows::f32_or(r, 6), rows::f32_or(r, 7)};
        cat.shakes.insert_or_assign(s.id, s);
    }
    auto groups = rows::read_table(
        chain, "DBFilesClient\\SpellEffectCameraShakes.dbc",
        rows::schema_of("SpellEffectCameraShakes", {{"ID"}, {"CameraShake1"}, {"CameraShake2"}, {"CameraShake3"}}),
        "SpellEffectCameraShakes", "reading DBFilesClient\\SpellEffectCameraShakes.dbc");
    if (!groups) return std::unexpected(std::move(groups.error()));
    for (const dbc::Record r : groups->records()) {
        if (!is_int(r, 0)) continue;
        // The three shake ids are stored without checking that such shakes exist, so get() may
        // return nullptr for one of them.
        cat.groups_.insert_or_assign(r[0].raw, SpellShakeGroup{r[0].raw, {u32_or(r, 1), u32_or(r, 2), u32_or(r, 3)}});
    }
    return cat;
}

}  // namespace camera_shakes

}  // namespace quarnel_formats
