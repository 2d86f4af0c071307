/*
 * Loads five client tables into a LightCatalog and turns one parameter set at one time of day into
 * an Atmosphere. load reads the tables in turn and gives up with the error of the first one that
 * fails, while a row with an unusable field is skipped or just leaves that value out. Bands carry
 * no link to their set: their ids are computed from the set number, so sample_param finds them by
 * arithmetic. Values that were left out of the maps get their fallbacks only when sampled.
 */
#include "quarnel_formats/light.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"
#include "quarnel_m2/models/model_path.hpp"

namespace quarnel_formats::light {

namespace {

using dbc::FieldType;
using rows::is_float;
using rows::is_int;

// Light.dbc keeps positions and radii in 1/36 yard, with its axes in the order (y, z, x) of the
// world grid measured back from the grid's corner.
constexpr float kUnitsPerYard = 36.0f;
constexpr float kGridCorner = 17066.666f;

dbc::Schema light_schema() {
    auto s = rows::schema_of("Light", {{"ID"}, {"continent"}, {"x", FieldType::F32}, {"y", FieldType::F32},
                                       {"z", FieldType::F32}, {"falloffStart", FieldType::F32},
                                       {"falloffEnd", FieldType::F32}});
    // The set ids follow the seven columns above, so light_from reads them from column 7 on; a
    // column added before them shifts that offset.
    rows::add_run(s, "param", kSlots, FieldType::U32);
    return s;
}

dbc::Schema params_schema() {
    return rows::schema_of("LightParams", {{"ID"},
                                           {"highlightSky"},
                                           {"lightSkyboxID"},
                                           {"cloudTypeID"},
                                           {"glow", FieldType::F32},
                                           {"waterShallowAlpha", FieldType::F32},
                                           {"waterDeepAlpha", FieldType::F32},
                                           {"oceanShallowAlpha", FieldType::F32},
                                           {"oceanDeepAlpha", FieldType::F32}});
}

engine::Result<dbc::RecordSet> read(const chain::Chain& chain, std::string_view path, dbc::Schema schema) {
    // The name is copied before the call because schema is moved from in the same argument list,
    // whose evaluation order is unspecified.
    std::string name = schema.name();
    return rows::read_table(chain, path, std::move(schema), name, fmt::format("reading {}", path));
}

// Band ids of set p: colour band k is 18(p-1)+k+1, float band k is 6(p-1)+k+1 (unsigned 32-bit).
uint32_t color_band_id(uint32_t p, uint32_t k) { return 18u * (p - 1u) + k + 1u; }
// Set 2 owns colour bands 19 to 36 and float bands 7 to 12. Set 0 would wrap around to ids near
// the top of the 32-bit range, so p must be at least 1.
uint32_t float_band_id(uint32_t p, uint32_t k) { return 6u * (p - 1u) + k + 1u; }

}  // namespace

std::optional<uint32_t> Light::set_for_slot(size_t slot) const {
    // The range test comes first so that a slot past the array is never used as an index; it falls
    // back to the first set like an unset slot.
    if (slot < kSlots && params[slot] != 0) return params[slot];
    if (params[0] != 0) return params[0];
    return std::nullopt;
}

std::optional<std::pair<float, float>> ocean_depth_factors(Submersion s, float depth) {
    if (s != Submersion::Ocean) return std::nullopt;
    // A depth of -15 gives k = 0.5 and so the factors (0.75, 0.875). Depths above the surface
    // count as 0, and so does NaN, because std::min keeps its first argument when the comparison
    // fails.
    const float k = std::max(-30.0f, std::min(0.0f, depth)) * 0.033333335f + 1.0f;
    return std::pair{(1.0f + k) * 0.5f, k * 0.25f + 0.75f};
}

std::optional<Light> light_from(const dbc::Record& r) {
    if (r.size() < 7 || !is_int(r, 0) || !is_int(r, 1)) return std::nullopt;
    for (size_t c = 2; c <= 6; ++c) {
        if (!is_float(r, c)) return std::nullopt;
    }
    Light l;
    l.id = r[0].raw;
    l.continent = r[1].raw;
    const float x = r[2].as_f32(), y = r[3].as_f32(), z = r[4].as_f32();
    // An all-zero position marks a light for the whole map. It has to be tested on the raw values,
    // since after conversion the same row would lie at the grid's corner.
    l.global = x == 0.0f && y == 0.0f && z == 0.0f;
    // Raw (36, 72, 360) becomes X = corner - 10, Y = corner - 1 and height 2: X comes from the
    // third column, Y from the first and the height from the second.
    if (!l.global) l.position = {kGridCorner - z / kUnitsPerYard, kGridCorner - x / kUnitsPerYard, y / kUnitsPerYard};
    l.inner_radius = r[5].as_f32() / kUnitsPerYard;
    l.outer_radius = r[6].as_f32() / kUnitsPerYard;
    for (size_t i = 0; i < kSlots; ++i) l.params[i] = rows::u32_or(r, 7 + i);
    return l;
}

// Each column is checked by itself, so a row with one unusable field still supplies the others. A
// later row with the same ID replaces the values it can supply and leaves the rest standing.
void LightCatalog::add_params_row(const dbc::Record& r) {
    if (!is_int(r, 0)) return;
    const uint32_t id = r[0].raw;
    if (is_float(r, 4)) glow_by_params.insert_or_assign(id, r[4].as_f32());
    if (is_int(r, 1)) highlight_by_params.insert_or_assign(id, r[1].raw != 0 ? 1.0f : 0.0f);
    // The four alphas are stored together or not at all, in the order river shallow, river deep,
    // ocean shallow, ocean deep that sample_param indexes.
    if (is_float(r, 5) && is_float(r, 6) && is_float(r, 7) && is_float(r, 8)) {
        alphas_by_params.insert_or_assign(id, std::array{r[5].as_f32(), r[6].as_f32(), r[7].as_f32(), r[8].as_f32()});
    }
    // A skybox ID of 0 means none and gets no entry, which lets ghost_skybox treat a failed lookup
    // as no skybox.
    if (is_int(r, 2) && r[2].raw != 0) skybox_by_params.insert_or_assign(id, r[2].raw);
}

void LightCatalog::add_skybox_row(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!is_int(r, 0)) return;
    auto name = dbc::str_at(set, r, 1);
    if (!name) return;
    skybox_paths.insert_or_assign(r[0].raw, quarnel_m2::models::model_path(*name));
}

engine::Result<LightCatalog> LightCatalog::load(const chain::Chain& chain) {
    LightCatalog cat;
    auto lights = read(chain, "DBFilesClient\\Light.dbc", light_schema());
    if (!lights) return std::unexpected(std::move(lights.error()));
    cat.lights.reserve(lights->size());
    for (const dbc::Record r : lights->records()) {
        // Rejected rows are dropped and the others keep table order, which decides ties in
        // pick_light and which global light is found first.
        if (auto l = light_from(r)) cat.lights.push_back(*l);
    }

    auto colors = tables::load_bands(chain, "DBFilesClient\\LightIntBand.dbc",
                                     tables::band_schema("LightIntBand", FieldType::U32));
    if (!colors) return std::unexpected(std::move(colors.error()));
    cat.color_bands = std::move(*colors);
    auto floats = tables::load_float_bands(chain, "DBFilesClient\\LightFloatBand.dbc",
                                           tables::band_schema("LightFloatBand", FieldType::F32));
    if (!floats) return std::unexpected(std::move(floats.error()));
    cat.float_bands = std::move(*floats);

    auto params = read(chain, "DBFilesClient\\LightParams.dbc", params_schema());
    if (!params) return std::unexpected(std::move(params.error()));
    for (const dbc::Record r : params->records()) cat.add_params_row(r);

    auto skyboxes = read(chain, "DBFilesClient\\LightSkybox.dbc",
                         rows::schema_of("LightSkybox", {{"ID"}, {"Name", FieldType::String}}));
    if (!skyboxes) return std::unexpected(std::move(skyboxes.error()));
    for (const dbc::Record r : skyboxes->records()) cat.add_skybox_row(*skyboxes, r);
    return cat;
}

// A colour band that is missing or yields no sample gives black, and a float band gives 0. The
// result therefore can't tell missing from dark; sample_params_id tests for the set beforehand.
Atmosphere LightCatalog::sample_param(uint32_t p, uint32_t time) const {
    auto color = [&](uint32_t k) -> atmosphere::Rgb {
        auto it = color_bands.find(color_band_id(p, k));
        if (it == color_bands.end()) return {};
        return tables::sample_color(it->second, time).value_or(atmosphere::Rgb{});
    };
    auto number = [&](uint32_t k) -> float {
        auto it = float_bands.find(float_band_id(p, k));
        if (it == float_bands.end()) return 0.0f;
        return tables::sample_float(it->second, time).value_or(0.0f);
    };
    Atmosphere a;
    // Fog distance is stored in the same 1/36 yard unit as the radii, so a raw 36000 becomes 1000
    // yards. The fraction in band 1 has no unit to convert.
    a.fog_end = number(0) / kUnitsPerYard;
    a.fog_frac = number(1);
    a.fog_color = color(7);
    a.diffuse = color(0);
    a.band9_color = color(9);
    a.ambient = color(1);
    for (uint32_t i = 0; i < 5; ++i) a.sky[i] = color(2 + i);
    a.river_shallow = color(16);
    a.river_deep = color(17);
    a.ocean_shallow = color(14);
    a.ocean_deep = color(15);
    if (auto it = alphas_by_params.find(p); it != alphas_by_params.end()) {
        a.river_shallow_alpha = it->second[0];
        a.river_deep_alpha = it->second[1];
        a.ocean_shallow_alpha = it->second[2];
        a.ocean_deep_alpha = it->second[3];
    } else {
        a.river_shallow_alpha = 0.5f;
        a.river_deep_alpha = 1.0f;
        a.ocean_shallow_alpha = 0.75f;
        a.ocean_deep_alpha = 1.0f;
    }
    auto glow = glow_by_params.find(p);
    a.glow = glow == glow_by_params.end() ? 0.5f : glow->second;
    a.float_band3 = number(3);
    a.band10_color = color(10);
    a.band11_color = color(11);
    a.band12_color = color(12);
    auto hl = highlight_by_params.find(p);
    a.highlight_sky = hl == highlight_by_params.end() ? 0.0f : hl->second;
    return a;
}

std::optional<Atmosphere> LightCatalog::sample_params_id(uint32_t p, uint32_t time) const {
    // Zero is ruled out first because its band id would wrap. For set 3 the band looked up is 18 *
    // 2 + 7 + 1 = 44, the one that sample_param uses for the fog colour.
    if (p == 0 || !color_bands.contains(color_band_id(p, 7))) return std::nullopt;
    return sample_param(p, time);
}

}  // namespace quarnel_formats::light
