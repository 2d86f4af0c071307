// The lighting tables: band sampling over the day, the catalog's load, set sampling, blending of
// local spheres over the global light, the single-light pick and the dumps.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_formats/light.hpp"
#include "quarnel_formats/light/blend.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats::light;
using tables::ColorBand;
using tables::FloatBand;

// Pairs key times with values by position. A day is 2880 time units.
FloatBand fband(std::vector<uint32_t> t, std::vector<float> v) { return {std::move(t), std::move(v)}; }

TEST(LightBands, SamplesAcrossTheDayAndWraps) {
    // After the last key the band heads back to the first key of the next day, here from 1440 to
    // 2880. Time 2160 is halfway, so 0.5; 3600 is one and a half spans on, so 1 - 1.5 = -0.5.
    const FloatBand day = fband({0, 1440}, {0.0f, 1.0f});
    struct Case {
        uint32_t time;
        float value;
    };
    for (const Case c : {Case{720, 0.5f}, {1440, 1.0f}, {2160, 0.5f}, {0, 0.0f},
                         // a day or more is not wrapped: it counts on from the last key (1440),
                         // past the first key's value
                         {2880, 0.0f}, {2880 + 720, -0.5f}, {5760, -2.0f}}) {
        EXPECT_FLOAT_EQ(*tables::sample_float(day, c.time), c.value) << c.time;
    }
    const FloatBand gap = fband({600, 1800}, {10.0f, 20.0f});
    // Time 100 lies before the first key, so it belongs to the overnight segment from 1800 to 600
    // the next day. That spans 600 + 2880 - 1800 = 1680, of which 100 + 2880 - 1800 = 1180 have
    // passed, going from 20 towards 10.
    EXPECT_FLOAT_EQ(*tables::sample_float(gap, 100), 20.0f + (1180.0f / 1680.0f) * (10.0f - 20.0f));
    EXPECT_FLOAT_EQ(*tables::sample_float(gap, 600), 10.0f);
    const FloatBand same = fband({100, 100, 900}, {1.0f, 5.0f, 9.0f});
    // Two keys share time 100 and the first one's value is returned; a segment of length 0 must
    // not be divided by.
    EXPECT_FLOAT_EQ(*tables::sample_float(same, 100), 1.0f);
    // A single key holds all day.
    EXPECT_FLOAT_EQ(*tables::sample_float(fband({5}, {3.0f}), 2000), 3.0f);
    // No keys gives none, which callers must tell apart from a value of 0.
    EXPECT_FALSE(tables::sample_float(fband({}, {}), 0));
    // Key times past the day are used as stored: (3000, 4000) puts every time of the day before the
    // first key, so the overnight segment's unsigned difference runs far past its values.
    const FloatBand late = fband({3000, 4000}, {0.0f, 1000.0f});
    EXPECT_FLOAT_EQ(*tables::sample_float(late, 3500), 500.0f);
    EXPECT_FLOAT_EQ(*tables::sample_float(late, 5880), 0.0f);  // 5880 − 4000 = the span 1880
    // The sum is -500, which wraps to 4294966796. Divided by the span 1880 and multiplied by the
    // fall of 1000, that gives about -2.28e9, hence the loose upper bound.
    EXPECT_LT(*tables::sample_float(late, 620), -1e9f);        // 620 + 2880 − 4000 wraps in 32 bits

    // The top byte 0xAA is ignored. Red is 0xFF, green 0x80 or 128 / 255 = 0.50196, and blue 0.
    const ColorBand color{{0}, {0xAAFF8000u}};
    auto c = *tables::sample_color(color, 77);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_NEAR(c[1], 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(c[2], 0.0f);
}

TEST(LightBands, KeyCountIsCappedAndIllTypedCellsLeftOut) {
    DbcWriter w(34);
    std::vector<DbcCell> row(34, DbcCell(0));
    row[0] = 1;
    // The stored count of 40 is more than the 16 keys a row has room for. Trusting it would read
    // times out of the value columns and run past the row.
    row[1] = 40;
    for (int i = 0; i < 16; ++i) {
        row[2 + i] = i * 10;
        row[18 + i] = static_cast<float>(i);
    }
    w.row(row);
    // Row 2 keeps the key cells of row 1 but has count 0, so the count alone decides that the band
    // is empty.
    row[0] = 2;
    row[1] = 0;
    w.row(row);
    auto set = quarnel_formats::dbc::parse(w.bytes(), tables::band_schema("LightFloatBand", quarnel_dbc::FieldType::F32),
                                           "LightFloatBand");
    ASSERT_TRUE(set);
    auto bands = tables::float_bands_from(*set);
    EXPECT_EQ(bands.at(1).times.size(), 16u);
    EXPECT_EQ(bands.at(1).values.size(), 16u);
    EXPECT_TRUE(bands.at(2).values.empty());
    // The same record read as a colour band has no integer values.
    EXPECT_TRUE(tables::color_band_keys(set->record(0)).values.empty());
}

// ---- the chain fixture -----------------------------------------------------------------------

std::vector<uint8_t> light_table(const std::vector<std::vector<DbcCell>>& rows) {
    DbcWriter w(12);
    for (const auto& r : rows) w.row(r);
    return w.bytes();
}

// Builds LightIntBand or LightFloatBand rows from an id and its (time, value) keys. Column 1 gets
// the key count, times start at column 2 and values at column 18. A band may have at most 16 keys,
// because a seventeenth time would fall on the first value.
std::vector<uint8_t> band_table(bool floats, const std::vector<std::pair<uint32_t, std::vector<std::pair<uint32_t, DbcCell>>>>& bands) {
    DbcWriter w(34);
    for (const auto& [id, keys] : bands) {
        // Value cells must match the table's type, so the filler is a float or an integer to suit.
        std::vector<DbcCell> row(34, floats ? DbcCell(0.0f) : DbcCell(0));
        row[0] = id;
        row[1] = static_cast<uint32_t>(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            row[2 + i] = keys[i].first;
            row[18 + i] = keys[i].second;
        }
        w.row(row);
    }
    return w.bytes();
}

// Holds the bytes of the five tables and hands them out with their chain paths. The order in
// named() matters: one test damages LightIntBand by its index 1. The skybox comes last and can be
// left out to test a missing table.
struct LightFiles {
    std::vector<uint8_t> light, ints, floats, params, skybox;
    std::vector<quarnel_fixtures::NamedBytes> named(bool with_skybox = true) const {
        std::vector<quarnel_fixtures::NamedBytes> out = {{"DBFilesClient\\Light.dbc", light},
                                                 {"DBFilesClient\\LightIntBand.dbc", ints},
                                                 {"DBFilesClient\\LightFloatBand.dbc", floats},
                                                 {"DBFilesClient\\LightParams.dbc", params}};
        if (with_skybox) out.emplace_back("DBFilesClient\\LightSkybox.dbc", skybox);
        return out;
    }
};

LightFiles sample_files() {
    LightFiles f;
    // Each row is id, map, three position values, inner and outer radius, then five set ids.
    // Lengths are stored at 36 to the yard, so light 2 has radii 3600 / 36 = 100 and 7200 / 36 =
    // 200.
    f.light = light_table({
        {1, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0, 0, 2},
        {2, 0, 3600.0f, 1800.0f, 7200.0f, 3600.0f, 7200.0f, 2, 0, 0, 0, 0},
        {3, 0, 0.0f, 5.0f, 0.0f, 36.0f, 72.0f, 0, 0, 0, 0, 0},
    });
    // set 1: ambient (colour band 1 = id 2) red; fog_end (float band 0 = id 1) 36000 units
    f.ints = band_table(false, {{2, {{0, 0x00FF0000u}}}, {8, {{0, 0x000000FFu}}}});
    f.floats = band_table(true, {{1, {{0, 36000.0f}}}, {2, {{0, 0.25f}}}});
    DbcWriter params(9);
    // Set 1 has a highlight of 5 and skybox 0; set 2 has the reverse, highlight 0 and skybox 9.
    params.row({1, 5, 0, 0, 0.75f, 0.1f, 0.2f, 0.3f, 0.4f});
    params.row({2, 0, 9, 0, 0.9f, 0.1f, 0.2f, 1, 0.4f});  // one alpha ill-typed: no alpha row
    params.row({3, 0, 0, 0, 0.9f});
    f.params = params.bytes();
    DbcWriter sky(2);
    sky.row({9, "Environments\\Stars\\Ghost.MDX"});
    sky.row({10, ""});
    f.skybox = sky.bytes();
    return f;
}

TEST(LightCatalogLoad, ReadsEveryTable) {
    quarnel_fixtures::MemoryChain data(sample_files().named());
    auto cat = LightCatalog::load(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    ASSERT_EQ(cat->lights.size(), 3u);
    const Light& global = cat->lights[0];
    // A position of all zeros marks the global light; it is not converted to a place on the map.
    EXPECT_TRUE(global.global);
    EXPECT_EQ(global.position, (Vec3{0, 0, 0}));
    const Light& local = cat->lights[1];
    EXPECT_FALSE(local.global);
    // The stored axes are reordered and two of them run backwards from 17066.666. The third stored
    // value, 7200, gives 17066.666 - 200 for x, the first, 3600, gives 17066.666 - 100 for y, and
    // the second, 1800, is the height 50.
    EXPECT_NEAR(local.position[0], 16866.666f, 1e-3);
    EXPECT_NEAR(local.position[1], 16966.666f, 1e-3);
    EXPECT_FLOAT_EQ(local.position[2], 50.0f);
    EXPECT_FLOAT_EQ(local.inner_radius, 100.0f);
    EXPECT_FLOAT_EQ(local.outer_radius, 200.0f);
    // an ill-typed position drops the row (only hand-built records can hold one)
    std::vector<quarnel_dbc::Value> values(12);
    EXPECT_FALSE(light_from({values}));
    // Columns 2 to 6 are the position and the radii. Giving just these a float kind is enough for
    // the row to be accepted.
    for (size_t c = 2; c <= 6; ++c) values[c].kind = quarnel_dbc::FieldType::F32;
    EXPECT_TRUE(light_from({values}));
    // Six cells stop short of the outer radius in column 6, so the record is refused.
    EXPECT_FALSE(light_from({std::span(values).first(6)}));
    // only y non-zero: local, at the grid corner
    EXPECT_FALSE(cat->lights[2].global);
    EXPECT_FLOAT_EQ(cat->lights[2].position[0], 17066.666f);
    EXPECT_FLOAT_EQ(cat->lights[2].position[1], 17066.666f);

    // Any non-zero highlight cell would be too large as a factor: the stored 5 comes out as 1.
    EXPECT_EQ(cat->highlight_by_params.at(1), 1.0f);
    EXPECT_EQ(cat->highlight_by_params.at(2), 0.0f);
    // Skybox 0 means none and gets no entry, rather than an entry that points nowhere.
    EXPECT_FALSE(cat->skybox_by_params.contains(1));
    EXPECT_EQ(cat->skybox_by_params.at(2), 9u);
    EXPECT_EQ(cat->skybox_paths.at(9), "environments\\stars\\ghost.m2");
    EXPECT_FALSE(cat->skybox_paths.contains(10));

    const Atmosphere a = cat->sample_param(1, 100);
    // The end distance is scaled, 36000 / 36 = 1000, while the fog fraction below is taken as
    // stored.
    EXPECT_FLOAT_EQ(a.fog_end, 1000.0f);
    EXPECT_FLOAT_EQ(a.fog_frac, 0.25f);
    EXPECT_EQ(a.ambient, (atmosphere::Rgb{1, 0, 0}));
    EXPECT_EQ(a.fog_color, (atmosphere::Rgb{0, 0, 1}));
    EXPECT_FLOAT_EQ(a.glow, 0.75f);
    EXPECT_FLOAT_EQ(a.highlight_sky, 1.0f);
    EXPECT_FLOAT_EQ(a.ocean_deep_alpha, 0.4f);
    EXPECT_TRUE(cat->sample_params_id(1, 0));
    // Set 2 has a LightParams row but no bands, and without bands it does not count as present.
    EXPECT_FALSE(cat->sample_params_id(2, 0));
    EXPECT_FALSE(cat->sample_params_id(0, 0));

    // a set without bands, alphas or glow: black, not the neutral atmosphere
    const Atmosphere bare = cat->sample_param(40, 0);
    EXPECT_EQ(bare.ambient, (atmosphere::Rgb{0, 0, 0}));
    EXPECT_EQ(bare.fog_end, 0.0f);
    // Without a usable alpha row the four water alphas take fixed defaults, as does the glow.
    EXPECT_EQ(bare.river_shallow_alpha, 0.5f);
    EXPECT_EQ(bare.river_deep_alpha, 1.0f);
    EXPECT_EQ(bare.ocean_shallow_alpha, 0.75f);
    EXPECT_EQ(bare.glow, 0.5f);
    EXPECT_EQ(bare.highlight_sky, 0.0f);

    // the global light's death set 2 names skybox 9; the sphere of light 2 has no death set
    EXPECT_EQ(cat->ghost_skybox(0, {0, 0, 0}), std::optional<std::string_view>("environments\\stars\\ghost.m2"));
    // The position is the centre of light 2, so that light is picked. Its empty death slot is
    // final and the global light's skybox is not used instead.
    EXPECT_EQ(cat->ghost_skybox(0, local.position), std::nullopt);
}

TEST(LightCatalogLoad, EveryTableIsRequired) {
    const LightFiles files = sample_files();
    quarnel_fixtures::MemoryChain without(files.named(false));
    auto cat = LightCatalog::load(without.chain());
    ASSERT_FALSE(cat);
    EXPECT_EQ(cat.error().message(), "reading DBFilesClient\\LightSkybox.dbc");

    auto broken = files.named();
    // Index 1 is LightIntBand in the order of named(). Ten bytes end inside the header, so parsing
    // fails before any row is read.
    broken[1].second.resize(10);
    quarnel_fixtures::MemoryChain damaged(broken);
    auto bad = LightCatalog::load(damaged.chain());
    ASSERT_FALSE(bad);
    // A result of 0 from rfind with position 0 means the message starts with this text; what
    // follows is left open.
    EXPECT_EQ(bad.error().message().rfind("parsing DBFilesClient\\LightIntBand.dbc header", 0), 0u)
        << bad.error().to_string();
}

// ---- blending on a hand-built catalog --------------------------------------------------------

// Set p has a constant ambient of p/10 in red, and its colour band 7 (presence).
void add_set(LightCatalog& cat, uint32_t p) {
    cat.color_bands[18 * (p - 1) + 2] = ColorBand{{0}, {static_cast<uint32_t>(p * 10) << 16}};
    cat.color_bands[18 * (p - 1) + 8] = ColorBand{{0}, {0}};
}
// Undoes the scaling of add_set, so a plain set p reads as p and an even mix of sets 1 and 2 reads
// as 1.5.
float red(const Atmosphere& a) { return a.ambient[0] * 255.0f / 10.0f; }

// Builds a sphere light; the radii and position are in the catalog's units, with no conversion
// from file values.
Light local(uint32_t id, uint32_t map, Vec3 at, float inner, float outer, std::array<uint32_t, kSlots> params) {
    return Light{id, map, at, inner, outer, params, false};
}
// Position and radii stay 0, as the flag alone makes the light global here.
Light global_light(uint32_t id, uint32_t map, std::array<uint32_t, kSlots> params) {
    return Light{id, map, {}, 0, 0, params, true};
}

TEST(LightBlend, SpheresBlendOverTheGlobalLight) {
    LightCatalog cat;
    for (uint32_t p = 1; p <= 9; ++p) add_set(cat, p);
    cat.lights = {global_light(1, 0, {1, 0, 0, 0, 0}), local(2, 0, {100, 0, 0}, 10, 30, {2, 0, 0, 0, 0})};
    auto at = [&](float x) { return red(cat.sample_blended(0, {x, 0, 0}, 0, false, Submersion::Dry, false)); };
    EXPECT_NEAR(at(105), 2.0f, 1e-4);   // inside the inner sphere
    EXPECT_NEAR(at(130), 1.0f, 1e-4);   // on the outer sphere: the base
    // The distance is 20, between the radii 10 and 30, so the weight is (30 - 20) / (30 - 10) =
    // 0.5 and sets 1 and 2 mix to 1.5.
    EXPECT_NEAR(at(120), 1.5f, 1e-4);   // halfway
    EXPECT_NEAR(at(500), 1.0f, 1e-4);

    // nested: the nearer centre is blended last
    cat.lights.push_back(local(3, 0, {104, 0, 0}, 10, 30, {3, 0, 0, 0, 0}));
    EXPECT_NEAR(at(105), 3.0f, 1e-4);
    // equal distances: the later row last
    cat.lights.push_back(local(4, 0, {106, 0, 0}, 10, 30, {4, 0, 0, 0, 0}));
    EXPECT_NEAR(at(105), 4.0f, 1e-4);
}

TEST(LightBlend, SlotsBasesAndFixedSets) {
    LightCatalog cat;
    for (uint32_t p = 1; p <= 9; ++p) add_set(cat, p);
    // The slots in order are clear, clear underwater, storm, storm underwater and death. The
    // global light leaves both storm slots at 0, and light 2 has no set at all.
    cat.lights = {global_light(1, 0, {1, 2, 0, 0, 5}), local(2, 0, {0, 0, 0}, 50, 20, {0, 0, 0, 0, 0}),
                  local(3, 0, {0, 0, 0}, 50, 20, {8, 0, 0, 0, 0}), local(4, 2, {0, 0, 0}, 0, 10, {9, 0, 0, 0, 0})};
    auto blended = [&](uint32_t map, float x, bool storm, Submersion s, bool dead) {
        return red(cat.sample_blended(map, {x, 0, 0}, 0, storm, s, dead));
    };
    // inner not below outer: full strength strictly inside, nothing on the sphere; light 2 has no set
    EXPECT_NEAR(blended(0, 19, false, Submersion::Dry, false), 8.0f, 1e-4);
    EXPECT_NEAR(blended(0, 20, false, Submersion::Dry, false), 1.0f, 1e-4);
    EXPECT_NEAR(blended(0, 100, false, Submersion::Water, false), 2.0f, 1e-4);
    EXPECT_NEAR(blended(0, 100, true, Submersion::Dry, false), 1.0f, 1e-4);  // storm set 0: the clear set
    // Death comes before water: slot 4 gives set 5, not the underwater set 2.
    EXPECT_NEAR(blended(0, 100, false, Submersion::Water, true), 5.0f, 1e-4);
    // Magma uses the fixed set 7 whatever the light's slots say, and even death does not override
    // it.
    EXPECT_NEAR(blended(0, 100, false, Submersion::Magma, true), 7.0f, 1e-4);
    EXPECT_NEAR(blended(0, 100, false, Submersion::Slime, false), 6.0f, 1e-4);
    // a map with lights but no global one starts from neutral; a map without lights uses id 1
    EXPECT_FLOAT_EQ(cat.sample_blended(2, {50, 0, 0}, 0, false, Submersion::Dry, false).ambient[0],
                    Atmosphere::neutral().ambient[0]);
    // Map 7 has no lights, so light 1 supplies its clear set although it belongs to map 0.
    EXPECT_NEAR(blended(7, 0, false, Submersion::Dry, false), 1.0f, 1e-4);

    cat.color_bands.erase(18 * 6 + 8);  // set 7 no longer present
    // With its fixed set gone, magma falls back to the global light's clear set instead of turning
    // black.
    EXPECT_NEAR(blended(0, 100, false, Submersion::Magma, false), 1.0f, 1e-4);
}

TEST(LightBlend, HelpersOrderAndWeigh) {
    std::vector<Light> lights = {global_light(1, 0, {}), local(2, 0, {10, 0, 0}, 0, 40, {}),
                                 local(3, 0, {30, 0, 0}, 0, 40, {}), local(4, 0, {40, 0, 0}, 0, 40, {}),
                                 local(5, 1, {0, 0, 0}, 0, 40, {})};
    // The global light and light 5, which is on another map, are left out.
    auto near = blend::local_lights(lights, 0, {0, 0, 0});
    ASSERT_EQ(near.size(), 3u);  // on its outer sphere light 4 is selected
    // Blending needs the farthest light first, so the order is 4, 3, 2 at distances 40, 30 and 10.
    blend::sort_blend_order(near);
    EXPECT_EQ(near[0].light->id, 4u);
    EXPECT_EQ(near[2].light->id, 2u);
    EXPECT_EQ(blend::weight(*near[0].light, near[0].distance), 0.0f);
    // Comparisons with NaN are false, so a position that is not a number must select no sphere at
    // all.
    EXPECT_TRUE(blend::local_lights(lights, 0, {NAN, 0, 0}).empty());
    // Unlike the selection for blending, the listing keeps lights out of reach. At x = 100 all
    // three are outside their spheres, and sort_listing puts the nearest, light 4 at distance 60,
    // first with weight 0.
    auto listed = blend::listed_lights(lights, 0, {100, 0, 0});
    blend::sort_listing(listed);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].light->id, 4u);
    EXPECT_EQ(listed[0].weight, 0.0f);

    Atmosphere a, b;
    a.glow = 1;
    b.glow = 3;
    b.sky[4][2] = 2;
    // Both ends must be exact, without rounding error, as the whole structures are compared for
    // equality.
    EXPECT_EQ(Atmosphere::lerp(a, b, 0), a);
    EXPECT_EQ(Atmosphere::lerp(a, b, 1), b);
    EXPECT_FLOAT_EQ(Atmosphere::lerp(a, b, 0.5f).glow, 2.0f);
    // The factor is not clamped: 2 runs on past b, from 0 over 2 to 4.
    EXPECT_FLOAT_EQ(Atmosphere::lerp(a, b, 2).sky[4][2], 4.0f);
}

TEST(LightPick, SmallestSphereThenGlobal) {
    LightCatalog cat;
    for (uint32_t p = 1; p <= 5; ++p) add_set(cat, p);
    cat.lights = {global_light(1, 0, {1, 0, 0, 0, 0}), local(2, 0, {0, 0, 0}, 0, 100, {2, 0, 0, 0, 0}),
                  local(3, 0, {40, 0, 0}, 0, 60, {3, 0, 4, 0, 0}), local(4, 0, {40, 0, 0}, 0, 60, {5, 0, 0, 0, 0})};
    // The origin lies inside all three spheres. Lights 3 and 4 share the smallest radius, 60, and
    // the earlier row wins, whereas in blending the later row prevails.
    EXPECT_NEAR(red(cat.sample(0, {0, 0, 0}, 0, false)), 3.0f, 1e-4);  // smaller radius, farther centre
    // In a storm the same light 3 is picked, and its storm slot gives set 4.
    EXPECT_NEAR(red(cat.sample(0, {0, 0, 0}, 0, true)), 4.0f, 1e-4);
    // No sphere reaches x = 500, so the global light is used.
    EXPECT_NEAR(red(cat.sample(0, {500, 0, 0}, 0, false)), 1.0f, 1e-4);
    EXPECT_EQ(cat.pick_light(3, {0, 0, 0})->id, 1u);  // map without lights: id 1

    cat.skybox_by_params = {{3, 7}};
    cat.skybox_paths = {{7, "sky.m2"}};
    EXPECT_EQ(cat.ghost_skybox(0, {0, 0, 0}), std::nullopt);  // slot 4 is 0, no fallback to slot 0
}

TEST(LightSubmersion, OceanDepthFactors) {
    // The result is dereferenced at once, which is valid only because Ocean returns a pair.
    auto f = [](float d) { return *ocean_depth_factors(Submersion::Ocean, d); };
    EXPECT_FLOAT_EQ(f(0).first, 1.0f);
    EXPECT_FLOAT_EQ(f(0).second, 1.0f);
    EXPECT_NEAR(f(-15).first, 0.75f, 1e-5);
    EXPECT_NEAR(f(-15).second, 0.875f, 1e-5);
    // Three times the depth of 15 only doubles the loss, from 0.25 to 0.5, so the factors do not
    // keep falling at the same rate.
    EXPECT_NEAR(f(-45).first, 0.5f, 1e-6);
    EXPECT_NEAR(f(-45).second, 0.75f, 1e-6);
    // Above the surface the factor stays at 1 rather than rising past it.
    EXPECT_FLOAT_EQ(f(3).first, 1.0f);
    // Other water has no such factors and gives none, even below the surface.
    EXPECT_FALSE(ocean_depth_factors(Submersion::Water, -5));
}

TEST(LightDebug, Dumps) {
    LightCatalog cat;
    add_set(cat, 1);
    cat.lights = {global_light(1, 0, {1, 0, 0, 0, 0}), local(2, 0, {10, 0, 0}, 0, 40, {1, 0, 0, 0, 0})};
    // Band ids are worked out from the set id minus one, so set 0 gets a note instead of a dump.
    EXPECT_EQ(cat.debug_param_text(0, 0), "(LightParams ids are 1-based)\n");
    const std::string param = cat.debug_param_text(1, 0);
    // Colours are printed as bytes from 0 to 255, so set 1 shows its red as 10.
    EXPECT_NE(param.find("  int[ 1] = [ 10,   0,   0]\n"), std::string::npos) << param;
    EXPECT_NE(param.find("  int[ 0] = (unset)\n"), std::string::npos);
    EXPECT_NE(param.find("  float[5] = (unset)\n"), std::string::npos);
    const std::string blend = cat.debug_blend_text(0, {0, 0, 0}, 0);
    // The light is 10 away with a falloff from 0 to 40, so the weight is (40 - 10) / 40 = 0.750.
    EXPECT_NE(blend.find("  d=     10 |      0->    40 | a=0.750 | amb [ 10   0   0] sun [  0   0   0]\n"),
              std::string::npos)
        << blend;
    EXPECT_NE(blend.find("  GLOBAL (0,0,0) base      |"), std::string::npos);
    const std::string slots = cat.debug_slots_text(0, {0, 0, 0}, 0);
    EXPECT_NE(slots.find("  picked sphere : local, falloff 0->40 yd, params [1, 0, 0, 0, 0]\n"), std::string::npos)
        << slots;
    // Slot 1 of the picked light is 0, which prints as unset rather than as a colour of zeros.
    EXPECT_NE(slots.find("  clear-underwater   unset  unset"), std::string::npos) << slots;
    EXPECT_EQ(cat.debug_bands_text(5, {0, 0, 0}, 0), param);  // no light on map 5: the light with id 1
    cat.lights.erase(cat.lights.begin());
    // With the global light gone, light 2 is the only one left. It is 90 away and reaches 40, and
    // map 0 still has a light, so nothing is picked.
    EXPECT_EQ(cat.debug_bands_text(0, {100, 0, 0}, 0), "(no light covers this position)\n");
}

}  // namespace
