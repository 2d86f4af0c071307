/*
 * Turns three creature tables into maps keyed by row id, then answers questions about a display id
 * by joining those maps on demand. Loading runs schema, then raw records, then one row converter
 * per table, and rows that a converter rejects are dropped. A lookup starts at the display row,
 * follows its model id to the model row and, for humanoids, its extended id to an appearance.
 * Links between tables are not checked at load time, so a dangling id shows up as an empty answer
 * from the lookup. Lookups change nothing and depend on the maps having been filled first.
 */
#include "quarnel_formats/creatures.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::creatures {

namespace {

using dbc::FieldType;
using rows::f32_or;
using rows::i32_or;
using rows::is_int;
using rows::u32_or;

constexpr std::string_view kModelDataPath = "DBFilesClient\\CreatureModelData.dbc";
constexpr std::string_view kDisplayInfoPath = "DBFilesClient\\CreatureDisplayInfo.dbc";
constexpr std::string_view kExtraPath = "DBFilesClient\\CreatureDisplayInfoExtra.dbc";

// Reads one table, using the schema's own name as the table name and the archive path in the
// context text.
engine::Result<dbc::RecordSet> read(const chain::Chain& chain, std::string_view path, dbc::Schema schema) {
    // The name is copied out before the call because the schema is moved in the argument list, and
    // arguments have no fixed evaluation order between them.
    std::string name = schema.name();
    return rows::read_table(chain, path, std::move(schema), name, fmt::format("reading {}", path));
}

}  // namespace

// Field order is the contract with model_row_from, which reads by position: ModelScale is column 4
// and CollisionHeight column 15. Columns nobody reads, such as 9, 13 and 14, must still be
// declared, or every later index would shift.
dbc::Schema creature_model_data_schema() {
    return rows::schema_of("CreatureModelData", {{"ID"},
                                                 {"Flags"},
                                                 {"ModelName", FieldType::String},
                                                 {"SizeClass"},
                                                 {"ModelScale", FieldType::F32},
                                                 {"BloodID"},
                                                 {"FootprintTextureID"},
                                                 {"FootprintTextureLength", FieldType::F32},
                                                 {"FootprintTextureWidth", FieldType::F32},
                                                 {"FootprintParticleScale", FieldType::F32},
                                                 {"FoleyMaterialID"},
                                                 {"FootstepShakeSize"},
                                                 {"DeathThudShakeSize"},
                                                 {"SoundID"},
                                                 {"CollisionWidth", FieldType::F32},
                                                 {"CollisionHeight", FieldType::F32}});
}

// Positions here match the indices in display_row_from. The three texture columns must stay
// adjacent at 6, 7 and 8, since they are read in a loop.
dbc::Schema creature_display_info_schema() {
    return rows::schema_of("CreatureDisplayInfo", {{"ID"},
                                                   {"ModelID"},
                                                   {"SoundID"},
                                                   {"ExtendedDisplayInfoID"},
                                                   {"CreatureModelScale", FieldType::F32},
                                                   {"CreatureModelAlpha"},
                                                   {"TextureVariation0", FieldType::String},
                                                   {"TextureVariation1", FieldType::String},
                                                   {"TextureVariation2", FieldType::String},
                                                   {"SizeClass"},
                                                   {"BloodLevel"},
                                                   {"NPCSoundID"}});
}

// Eight single columns (0 to 7) come first, then ten equipment columns (8 to 17), which puts
// BakeName at 18. appearance_from relies on exactly these positions.
dbc::Schema creature_display_info_extra_schema() {
    auto s = rows::schema_of("CreatureDisplayInfoExtra", {{"ID"},
                                                          {"Race"},
                                                          {"Sex"},
                                                          {"SkinColor"},
                                                          {"FaceType"},
                                                          {"HairStyle"},
                                                          {"HairColor"},
                                                          {"FacialHair"}});
    rows::add_run(s, "Equipment", 10, FieldType::U32);
    s.add_field("BakeName", FieldType::String);
    return s;
}

// A row needs an integer id and a non-empty model name; other columns fall back to a default. The
// -1 defaults matter to the lookups: a negative size class or footprint texture reads as not set,
// while 0 is a real value.
std::optional<std::pair<uint32_t, ModelRow>> model_row_from(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!is_int(r, 0)) return std::nullopt;
    auto name = dbc::str_at(set, r, 2);
    if (!name) return std::nullopt;
    ModelRow m;
    m.model_name = std::move(*name);
    m.flags = u32_or(r, 1);
    m.size_class = i32_or(r, 3, -1);
    m.model_scale = f32_or(r, 4, 1.0f);
    m.blood_id = u32_or(r, 5);
    m.footprint_texture_id = i32_or(r, 6, -1);
    m.footprint_length = f32_or(r, 7);
    m.footprint_width = f32_or(r, 8);
    m.foley_material_id = u32_or(r, 10);
    m.footstep_shake_size = u32_or(r, 11);
    m.death_thud_shake_size = u32_or(r, 12);
    m.collision_height = f32_or(r, 15);
    return std::pair{r[0].raw, std::move(m)};
}

std::optional<std::pair<uint32_t, DisplayRow>> display_row_from(const dbc::RecordSet& set, const dbc::Record& r) {
    // Both ids are required because they are read straight from the record below, without a
    // fallback. The size test comes first so that column 1 exists before it is used.
    if (r.size() < 2 || !is_int(r, 0) || !is_int(r, 1)) return std::nullopt;
    DisplayRow d;
    d.model_id = r[1].raw;
    d.extended_display_info_id = u32_or(r, 3);
    d.creature_model_scale = f32_or(r, 4, 1.0f);
    d.creature_model_alpha = u32_or(r, 5, 255);
    // Each texture slot is independent: an empty text leaves that slot as none and the others keep
    // their positions.
    for (size_t i = 0; i < 3; ++i) d.textures[i] = dbc::str_at(set, r, 6 + i);
    d.size_class = i32_or(r, 9, -1);
    d.blood_level = u32_or(r, 10);
    return std::pair{r[0].raw, std::move(d)};
}

std::optional<std::pair<uint32_t, NpcAppearance>> appearance_from(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!is_int(r, 0)) return std::nullopt;
    NpcAppearance a;
    // Keeps only the low byte of a column, so a stored 0x0102 becomes 2 rather than failing the
    // row.
    auto byte = [&](size_t c) { return static_cast<uint8_t>(u32_or(r, c) & 0xFF); };
    a.race = byte(1);
    a.sex = byte(2);
    a.skin_color = byte(3);
    a.face_type = byte(4);
    a.hair_style = byte(5);
    a.hair_color = byte(6);
    a.facial_hair = byte(7);
    for (size_t i = 0; i < 10; ++i) a.equipment[i] = u32_or(r, 8 + i);
    // The bake name is optional, so a row without one still gives an appearance.
    a.bake_name = dbc::str_at(set, r, 18);
    return std::pair{r[0].raw, std::move(a)};
}

// Errors are returned to the caller here; load_creature_catalog is the one that chooses to ignore
// them. When an id occurs twice, the later row replaces the earlier one.
engine::Result<std::unordered_map<uint32_t, NpcAppearance>> load_creature_display_info_extra(const chain::Chain& chain) {
    auto set = read(chain, kExtraPath, creature_display_info_extra_schema());
    if (!set) return std::unexpected(std::move(set.error()));
    std::unordered_map<uint32_t, NpcAppearance> out;
    for (const dbc::Record r : set->records()) {
        if (auto a = appearance_from(*set, r)) out.insert_or_assign(a->first, std::move(a->second));
    }
    return out;
}

// Either required table failing ends the load with its error, and no partly filled catalog is
// returned. Duplicate ids keep the last row that passes its converter.
engine::Result<CreatureCatalog> load_creature_catalog(const chain::Chain& chain) {
    CreatureCatalog cat;
    auto models = read(chain, kModelDataPath, creature_model_data_schema());
    if (!models) return std::unexpected(std::move(models.error()));
    for (const dbc::Record r : models->records()) {
        if (auto m = model_row_from(*models, r)) cat.models.insert_or_assign(m->first, std::move(m->second));
    }
    auto displays = read(chain, kDisplayInfoPath, creature_display_info_schema());
    if (!displays) return std::unexpected(std::move(displays.error()));
    for (const dbc::Record r : displays->records()) {
        if (auto d = display_row_from(*displays, r)) cat.displays.insert_or_assign(d->first, std::move(d->second));
    }
    // Optional: missing or broken alike, creatures simply have no humanoid appearance and the load
    // goes on without a word.
    if (auto extra = load_creature_display_info_extra(chain)) cat.appearances = std::move(*extra);
    return cat;
}

// ---- lookups ---------------------------------------------------------------------------------

const DisplayRow* CreatureCatalog::display(uint32_t id) const {
    auto it = displays.find(id);
    return it == displays.end() ? nullptr : &it->second;
}

// Joins display to model. Null means either an unknown display or a display whose model id has no
// row; callers that must tell these apart have to call display() themselves.
const ModelRow* CreatureCatalog::model_of(uint32_t display_id) const {
    const DisplayRow* d = display(display_id);
    if (!d) return nullptr;
    auto it = models.find(d->model_id);
    return it == models.end() ? nullptr : &it->second;
}

// Builds a self-contained copy that does not point into the catalog. Both rows must exist, but an
// extended id without an appearance row still gives a model, just with no appearance.
std::optional<CreatureModel> CreatureCatalog::model(uint32_t display_id) const {
    const DisplayRow* d = display(display_id);
    const ModelRow* m = model_of(display_id);
    if (!d || !m) return std::nullopt;
    CreatureModel out;
    out.model_path = m->model_name;
    out.skin_textures = d->textures;
    if (d->extended_display_info_id != 0) {
        if (auto it = appearances.find(d->extended_display_info_id); it != appearances.end()) out.appearance = it->second;
    }
    // The two scales multiply: a model at 1.5 with a display at 2.0 gives 3.0. model_scale() uses
    // the same product, so the two must change together.
    out.scale = m->model_scale * d->creature_model_scale;
    out.blood_level = d->blood_level;
    out.blood_id = m->blood_id;
    out.collision_height = m->collision_height;
    return out;
}

std::optional<uint32_t> CreatureCatalog::size_class(uint32_t display_id) const {
    const DisplayRow* d = display(display_id);
    if (!d) return std::nullopt;
    // Exactly -1 on the display defers to the model; any other negative value gives none without
    // asking the model. With a model class of 2, a display class of -1 answers 2, 0 answers 0 and
    // -2 answers none.
    if (d->size_class != -1) {
        if (d->size_class < 0) return std::nullopt;
        return static_cast<uint32_t>(d->size_class);
    }
    const ModelRow* m = model_of(display_id);
    if (!m || m->size_class < 0) return std::nullopt;
    return static_cast<uint32_t>(m->size_class);
}

std::optional<float> CreatureCatalog::model_scale(uint32_t display_id) const {
    const ModelRow* m = model_of(display_id);
    if (!m) return std::nullopt;
    // The display pointer needs no check here, because model_of only returns a row after finding
    // the display.
    return m->model_scale * display(display_id)->creature_model_scale;
}

std::optional<float> CreatureCatalog::display_scale(uint32_t display_id) const {
    const DisplayRow* d = display(display_id);
    if (!d) return std::nullopt;
    return d->creature_model_scale;
}

std::optional<float> CreatureCatalog::collision_height(uint32_t display_id) const {
    const ModelRow* m = model_of(display_id);
    if (!m) return std::nullopt;
    // This is the raw model value; neither scale is applied, and the same holds for the field in
    // model().
    return m->collision_height;
}

std::optional<uint32_t> CreatureCatalog::foley_material(uint32_t display_id) const {
    const ModelRow* m = model_of(display_id);
    if (!m) return std::nullopt;
    return m->foley_material_id;
}

std::optional<uint32_t> CreatureCatalog::footstep_shake(uint32_t display_id) const {
    const ModelRow* m = model_of(display_id);
    // A size of 0 is reported as none, unlike foley_material, which passes 0 through.
    if (!m || m->footstep_shake_size == 0) return std::nullopt;
    return m->footstep_shake_size;
}

std::optional<uint32_t> CreatureCatalog::death_thud_shake(uint32_t display_id) const {
    const ModelRow* m = model_of(display_id);
    if (!m || m->death_thud_shake_size == 0) return std::nullopt;
    return m->death_thud_shake_size;
}

bool CreatureCatalog::breathes(uint32_t display_id) const {
    const ModelRow* m = model_of(display_id);
    // An unknown display or model counts as breathing; only a set 0x2 flag turns it off.
    return !m || (m->flags & 0x2u) == 0;
}

std::optional<Footprint> CreatureCatalog::footprint(uint32_t display_id) const {
    const ModelRow* m = model_of(display_id);
    if (!m || m->footprint_texture_id < 0) return std::nullopt;
    const float length = m->footprint_length / 36.0f;
    const float width = m->footprint_width / 36.0f;
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    // Stored sizes are divided by 36 first, so a length of 18 comes out as 0.5.
    if (!(length > 0.0f) || !(width > 0.0f)) return std::nullopt;
    return Footprint{m->footprint_texture_id, length, width};
}

std::optional<std::pair<uint8_t, uint8_t>> CreatureCatalog::display_race_sex(uint32_t display_id) const {
    const DisplayRow* d = display(display_id);
    if (!d || d->extended_display_info_id == 0) return std::nullopt;
    // Id 0 has already been treated as no appearance, so a row stored under 0 is never reached
    // from here.
    auto it = appearances.find(d->extended_display_info_id);
    if (it == appearances.end()) return std::nullopt;
    return std::pair{it->second.race, it->second.sex};
}

std::optional<float> CreatureCatalog::display_base_alpha(uint32_t display_id) const {
    const DisplayRow* d = display(display_id);
    if (!d) return std::nullopt;
    // Clamped before dividing so the result stays within 0 to 1: 51 gives 0.2, and 300 gives 1.0.
    return static_cast<float>(std::min<uint32_t>(d->creature_model_alpha, 255)) / 255.0f;
}

// The views point into the strings held by the catalog, so they must not outlive it or a change to
// its models. Rows that share a path each contribute an entry.
std::vector<std::string_view> CreatureCatalog::model_paths() const {
    std::vector<std::string_view> out;
    out.reserve(models.size());
    for (const auto& [id, m] : models) out.push_back(m.model_name);
    return out;
}

std::vector<std::pair<uint32_t, const DisplayRow*>> CreatureCatalog::display_models() const {
    std::vector<std::pair<uint32_t, const DisplayRow*>> out;
    out.reserve(displays.size());
    // Binding by reference is essential: the stored address is that of the map's own row, and
    // stays good until that row is erased or the map is destroyed.
    for (const auto& [id, d] : displays) out.emplace_back(id, &d);
    return out;
}

}  // namespace quarnel_formats::creatures
