// Ground and liquid questions over the fixture installation's four tiles: heights, areas, shade and
// ground effects through the streamer's tile map, the caller's tile cache, the pond as a liquid
// record, the room rules of liquid acceptance, the nearest liquid per class, the current area and
// the zone rectangle projection.
#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/terrain/queries.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

using namespace quarnel_world::terrain;
using namespace quarnel_world::wmo_portal::interior;
namespace inst = quarnel_fixtures::installation;
// Sixteen chunks of 33.333332 yards make one tile of 533.3333, the step used in the tile centres
// below.
constexpr float kOrigin = 17066.666f, kChunk = 33.333332f;

const std::vector<inst::Archive>& archives() {
    // The archives are built on the first call and kept until the program ends, so the tests share
    // one copy and the returned reference stays valid.
    static const auto a = inst::archives();
    return a;
}

// The tile is found by its path among all archive files, and the parsed chunks and doodads are
// moved out of the mesh. The tile's other members keep their defaults.
quarnel_assets::adt::AdtTile fixture_tile(uint32_t x, uint32_t y) {
    for (const auto& a : archives())
        for (const auto& f : a.files)
            if (f.name == inst::adt_path(x, y)) {
                auto mesh = quarnel_formats::terrain::adt_to_tile_mesh(f.data);
                quarnel_assets::adt::AdtTile t;
                t.chunks = std::move(mesh->chunks);
                t.doodads = std::move(mesh->doodads);
                return t;
            }
    // A missing tile marks the test as failed but does not stop it; the caller goes on with an
    // empty tile.
    ADD_FAILURE() << "no tile " << x << "," << y;
    return {};
}

// Game coordinates become engine ones: game z is the engine's height, and the two ground axes swap
// and change sign. Game (10, 20, 5) becomes (-20, 5, -10).
glm::vec3 engine_point(float gx, float gy, float gz = 0) { return {-gy, gz, -gx}; }

// The world holds the fixture's loaded tiles plus one entry without data. The streamer maps a tile
// key to a handle and the store maps the handle to the tile, so a query needs both resources.
struct TerrainGround : ::testing::Test {
    engine::World w;
    const quarnel_assets::adt::AdtTile* first = nullptr;
    void SetUp() override {
        // The resources have to exist before the two references below are taken.
        init_world_point_resources(w);
        auto& s = *w.res_mut<TerrainStreamer>();
        auto& store = *w.res_mut<AdtAssets>();
        for (uint32_t x = inst::kFirstTile; x < inst::kFirstTile + inst::kTilesPerSide; ++x)
            for (uint32_t y = inst::kFirstTile; y < inst::kFirstTile + inst::kTilesPerSide; ++y)
                s.tiles[{int32_t(x), int32_t(y)}].adt = store.add(fixture_tile(x, y));
        // This pointer leads into the store and not to a copy, so the cache test can compare
        // addresses. It is valid only while the AdtAssets resource holds the tile.
        first = store.get(s.tiles.at({32, 32}).adt);
        // A tile the streamer requested whose ADT is still loading.
        s.tiles[{31, 32}].adt = store.reserve_handle();
    }
    // The resource is looked up again on each call, and the call must not be made after a test has
    // removed it.
    const TerrainStreamer& streamer() { return *w.res<TerrainStreamer>(); }
    const AdtAssets& adts() { return *w.res<AdtAssets>(); }
};

TEST_F(TerrainGround, HeightAreaShadeAndEffectUnderAPoint) {
    // Chunks are stored row by row, 16 to a row: this is row 3, column 5, index 53.
    const auto& chunk = first->chunks[16 * 3 + 5];
    const auto& v = chunk.positions[76];
    // The query point lies exactly on a vertex, so the height found must be that vertex's own z,
    // without working out a blend by hand.
    const glm::vec3 p = engine_point(v[0], v[1]);
    const auto h = terrain_height_under(streamer(), adts(), p);
    ASSERT_TRUE(h);
    EXPECT_NEAR(*h, v[2], 1e-3f);
    EXPECT_EQ(area_id_under(streamer(), adts(), p), 1u);  // the fixture's rows 0..7 are area 1
    // Row 12 lies in the tile's other half, past rows 0..7, and so gives the second area.
    const auto& south = first->chunks[16 * 12 + 5].positions[76];
    EXPECT_EQ(area_id_under(streamer(), adts(), engine_point(south[0], south[1])), 2u);
    EXPECT_EQ(ground_effect_under(streamer(), adts(), p), 1u);  // layer 0 carries effect 1
    EXPECT_TRUE(doodad_ground_shade(streamer(), adts(), p).has_value());
}

TEST_F(TerrainGround, TilesNotHeldOrStillLoading) {
    struct Case {
        const char* label;
        uint32_t tile_x, tile_y;
        std::optional<bool> shade;
    };
    // Shade alone tells the two cases apart: a tile that is not in the map answers false, meaning
    // no shadow, while a tile still loading has no answer yet.
    const Case cases[] = {{"not in the map", 10, 10, false}, {"still loading", 31, 32, std::nullopt}};
    for (const auto& c : cases) {
        // The tile's y index gives game x and its x index gives game y; the added half puts the
        // point in the middle of the tile.
        const float gx = kOrigin - (float(c.tile_y) + 0.5f) * 533.3333f, gy = kOrigin - (float(c.tile_x) + 0.5f) * 533.3333f;
        const auto p = engine_point(gx, gy);
        EXPECT_FALSE(terrain_height_under(streamer(), adts(), p)) << c.label;
        EXPECT_FALSE(area_id_under(streamer(), adts(), p)) << c.label;
        EXPECT_FALSE(ground_effect_under(streamer(), adts(), p)) << c.label;
        EXPECT_EQ(doodad_ground_shade(streamer(), adts(), p), c.shade) << c.label;
    }
}

TEST_F(TerrainGround, CacheKeepsTheLastAnswerableTile) {
    TileLookupCache cache;
    const auto& v = first->chunks[0].positions[20];
    ASSERT_TRUE(terrain_height_under_cached(streamer(), adts(), engine_point(v[0], v[1]), cache));
    EXPECT_EQ(cache.tile, (TileKey{32, 32}));
    EXPECT_EQ(cache.adt, first);
    // 31.5 tiles along game y is the middle of tile (31, 32), the one still loading.
    const float gx = kOrigin - 32.5f * 533.3333f, gy = kOrigin - 31.5f * 533.3333f;
    EXPECT_FALSE(terrain_height_under_cached(streamer(), adts(), engine_point(gx, gy), cache));
    // A failed lookup leaves the earlier entry alone, so the cache does not come to hold a tile
    // without data.
    EXPECT_EQ(cache.tile, (TileKey{32, 32}));
}

TEST_F(TerrainGround, BuildingQueriesHeightFollowsTheStreamer) {
    // The callable is made once and asked again after the world has changed, so it has to look the
    // tile up at each call.
    const auto height = streamer_height(w);
    const auto& v = first->chunks[16 * 3 + 5].positions[76];
    const auto h = height(engine_point(v[0], v[1]));
    ASSERT_TRUE(h);
    EXPECT_NEAR(*h, v[2], 1e-3f);
    // A tile dropped after the callable was made is not answered from a stale copy.
    w.res_mut<TerrainStreamer>()->tiles.erase({32, 32});
    EXPECT_FALSE(height(engine_point(v[0], v[1])));
    w.remove_resource<AdtAssets>();
    EXPECT_FALSE(height(engine_point(v[0], v[1])));
}

TEST_F(TerrainGround, GroundShadeAsksTheStreamersTiles) {
    using quarnel_world::lighting::entity_shade::GroundLight;
    const auto light = streamer_ground_light(w);
    const auto& v = first->chunks[16 * 3 + 5].positions[76];
    const auto p = engine_point(v[0], v[1]);
    // The expected value comes from the direct query, so the test checks the translation of true
    // to Shadowed and false to Lit without fixing which one the fixture has here.
    const auto expected = *doodad_ground_shade(streamer(), adts(), p) ? GroundLight::Shadowed : GroundLight::Lit;
    EXPECT_EQ(light(p), expected);
    const float gx = kOrigin - 32.5f * 533.3333f, gy = kOrigin - 31.5f * 533.3333f;
    EXPECT_EQ(light(engine_point(gx, gy)), GroundLight::Unknown) << "its ADT still loading";
    // A missing streamer is answered with Unknown, the same as a tile that has not loaded.
    w.remove_resource<TerrainStreamer>();
    EXPECT_EQ(light(p), GroundLight::Unknown);
}

TEST_F(TerrainGround, CurrentAreaFollowsTheSettledPlayer) {
    w.init_resource<ViewFocus>();
    const auto& v = first->chunks[16 * 12 + 5].positions[76];
    auto& focus = *w.res_mut<ViewFocus>();
    // The focus holds game coordinates, so the vertex goes in as it is, without engine_point.
    focus.player = glm::vec3(v[0], v[1], v[2]);
    update_current_area(w);
    EXPECT_FALSE(w.res<CurrentArea>()->id);  // not settled: unchanged
    w.res_mut<ViewFocus>()->settled = true;
    update_current_area(w);
    EXPECT_EQ(w.res<CurrentArea>()->id, 2u);
    // Settled but without a player, the area is cleared and not kept from the last position.
    w.res_mut<ViewFocus>()->player.reset();
    update_current_area(w);
    EXPECT_FALSE(w.res<CurrentArea>()->id);
}

TEST_F(TerrainGround, CurrentAreaPrefersTheInteriorsOwnArea) {
    WmoAreas areas;
    quarnel_formats::wmo_area::WmoArea hall;
    hall.area_table_id = 9;
    // The three numbers are the same keys that CurrentAreaInterior carries below, so 100 finds the
    // hall and 101 the cellar.
    areas.catalog.add(42, 0, 100, hall);
    quarnel_formats::wmo_area::WmoArea cellar;  // names no area: the terrain's stands
    areas.catalog.add(42, 0, 101, cellar);
    w.insert_resource(std::move(areas));
    // This vertex lies in row 3, whose terrain area is 1; that makes the interior's 9
    // distinguishable from the fallback.
    const auto& v = first->chunks[16 * 3 + 5].positions[76];
    ViewFocus focus;
    focus.player = glm::vec3(v[0], v[1], v[2]);
    focus.settled = true;
    w.insert_resource(focus);
    w.insert_resource(CurrentAreaInterior{WmoInteriorKeys{42, 0, 100}});
    update_current_area(w);
    EXPECT_EQ(w.res<CurrentArea>()->id, 9u);
    w.insert_resource(CurrentAreaInterior{WmoInteriorKeys{42, 0, 101}});
    update_current_area(w);
    EXPECT_EQ(w.res<CurrentArea>()->id, 1u);
    // The cellar's own row is found even though it names no area. The terrain's area was therefore
    // used because of the row's content and not because the lookup failed.
    const auto rows = WorldPoint(w).area_interior_rows();
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->group_row);
    EXPECT_FALSE(rows->default_row);
}

struct Pond : TerrainGround {
    float cx = 0, cy = 0;  // the pond's middle
    void SetUp() override {
        // The base fixture has to run first, since it sets the tile pointer and the map entry used
        // here.
        TerrainGround::SetUp();
        auto& s = *w.res_mut<TerrainStreamer>();
        const auto& chunk = first->chunks[16 * 7 + 9];
        ASSERT_FALSE(chunk.liquids.empty());
        // The liquids are spawned into the world and their result is kept on the tile's entry, as
        // part of what the streamer holds for that tile.
        s.tiles.at({32, 32}).liquids = spawn_terrain_liquids(w, chunk.liquids);
        // Vertex 0 is the chunk's corner with the highest game x and y, so the middle is half a
        // chunk lower on both axes.
        cx = chunk.positions[0][0] - 0.5f * kChunk;
        cy = chunk.positions[0][1] - 0.5f * kChunk;
    }
};

TEST_F(Pond, LiquidAtTheWaterAndNotAtTheDryCorner) {
    WorldPoint wp(w);
    // The liquid queries take game coordinates. The feet are at 20 and the surface at 28, hence
    // the +8.00 in the description below.
    const auto [kind, z] = wp.liquid_at(RoomSubject::player(), {cx, cy, 20});
    EXPECT_EQ(kind, uint8_t(LiquidKind::Still));
    EXPECT_NEAR(z, 28.0f, 1e-3f);
    EXPECT_NEAR(*wp.water_surface_at(RoomSubject::player(), {cx, cy, 20}), 28.0f, 1e-3f);
    // One yard inside the chunk's corner is still within the liquid's chunk but over a dry cell,
    // so the answer depends on cells and not on the record's bounds alone.
    const auto& corner = first->chunks[16 * 7 + 9].positions[0];
    EXPECT_EQ(wp.liquid_at(RoomSubject::player(), {corner[0] - 1, corner[1] - 1, 20}).first, kNoLiquid);
    const auto lines = wp.describe_liquid_at(RoomSubject::player(), {cx, cy, 20});
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 tests for a prefix, so whatever follows on the line may change freely.
    EXPECT_EQ(lines[0].rfind("AdtChunk ◀ YOURS Still WET-CELL surface z 28.00 (+8.00 over feet)", 0), 0u) << lines[0];
}

TEST_F(Pond, RoomsDecideWhichLiquidsCount) {
    WorldPoint wp(w);
    // Indoors in a room without group liquid: terrain water does not count.
    w.insert_resource(PlayerWmoRoom{quarnel_world::wmo_portal::WmoRoom{w.spawn_empty(), 0}});
    EXPECT_EQ(wp.liquid_at(RoomSubject::player(), {cx, cy, 20}).first, kNoLiquid);
    // A room that is liquid as a whole is submerged whatever the height.
    quarnel_world::wmo_portal::WmoPortalInstance inst;
    inst.group_liquid = {255, uint8_t(LiquidKind::Magma)};
    const auto building = w.spawn(inst);
    // The room's second value is its group, which picks entry 1 of group_liquid, the magma.
    w.insert_resource(PlayerWmoRoom{quarnel_world::wmo_portal::WmoRoom{building, 1}});
    const auto [kind, z] = wp.liquid_at(RoomSubject::player(), {cx, cy, 500});
    EXPECT_EQ(kind, uint8_t(LiquidKind::Magma));
    // The surface is the largest float, so a point at height 500 or any other finite height counts
    // as below it.
    EXPECT_EQ(z, std::numeric_limits<float>::max());
    EXPECT_EQ(wp.water_surface_at(RoomSubject::player(), {cx, cy, 500}), std::numeric_limits<float>::max());
    // A unit without a room record is unsettled: terrain water counts for it.
    const auto unit = w.spawn_empty();
    // The unit is judged by its own missing record; the player's magma room, still set, has no
    // effect on it.
    EXPECT_FALSE(wp.room_settled(RoomSubject::of(unit)));
    EXPECT_EQ(wp.liquid_at(RoomSubject::of(unit), {cx, cy, 20}).first, uint8_t(LiquidKind::Still));
}

TEST_F(Pond, NearestLiquidSkipsRecordsWithoutWetCells) {
    // A record whose every cell is dry keeps its starting bounds (minimum above maximum); clamping
    // into them would be undefined, so it is passed over.
    quarnel_formats::liquid::LiquidMesh dry = first->chunks[16 * 7 + 9].liquids[0];
    std::fill(dry.cells.begin(), dry.cells.end(), uint8_t(0));
    const auto dry_entity = w.spawn(LiquidRecord::terrain(dry), LiquidSound{1});
    ASSERT_FALSE(w.get<LiquidRecord>(dry_entity)->has_wet_cells());
    WorldPoint wp(w);
    // The query point lies on the pond's surface, so the squared distance is zero. The dry record
    // covers the same chunk and would compete with the pond if it were not skipped.
    const auto near = wp.nearest_liquid_per_class({cx, cy, 28}, 5.0f);
    ASSERT_TRUE(near[0]);
    EXPECT_NEAR(near[0]->distance_sq, 0.0f, 1e-3f);
    EXPECT_FALSE(near[1]);
    EXPECT_FALSE(wp.nearest_liquid_per_class({cx, cy, 60}, 5.0f)[0]);  // 32 yd above: out of reach
}

TEST_F(Pond, TerrainTypeComesFromTheGroundEffectUnlessAUnitIsIndoors) {
    WorldPoint wp(w);
    // Only effect 1, the one on the fixture's ground layer, maps to a terrain type, so a 5 proves
    // that the ground effect was read at this point.
    const auto terrain_of = [](uint32_t effect) -> std::optional<uint32_t> {
        if (effect == 1) return 5u;
        return std::nullopt;
    };
    const auto& v = first->chunks[16 * 3 + 5].positions[76];
    // terrain_type takes an engine point, unlike the liquid queries above, which take game
    // coordinates.
    const auto p = engine_point(v[0], v[1], v[2]);
    // The player takes the terrain's ground effect even indoors.
    w.insert_resource(PlayerWmoRoom{quarnel_world::wmo_portal::WmoRoom{w.spawn_empty(), 0}});
    EXPECT_EQ(wp.terrain_type(terrain_of, RoomSubject::player(), p), 5u);
    // A room record without a room means outdoors, so the terrain's effect counts for this unit.
    const auto outdoors = w.spawn(UnitWmoRoom{});
    EXPECT_EQ(wp.terrain_type(terrain_of, RoomSubject::of(outdoors), p), 5u);
    const auto indoors = w.spawn(UnitWmoRoom{quarnel_world::wmo_portal::WmoRoom{w.spawn_empty(), 0}});
    EXPECT_FALSE(wp.terrain_type(terrain_of, RoomSubject::of(indoors), p));
    // Group 0 is a real group and differs from no answer. The player gets no group here although
    // PlayerWmoRoom is set.
    EXPECT_EQ(wp.room_group(RoomSubject::of(indoors)), 0u);
    EXPECT_FALSE(wp.room_group(RoomSubject::player()));
}

TEST(ZoneUv, EdgesAndOutside) {
    // Game y runs between left and right and gives u, while game x runs between top and bottom and
    // gives v. For (100, 0), u = (100 - 0) / 200 and v = (200 - 100) / 200, both 0.5.
    const std::array<float, 4> rect{100, -100, 200, 0};  // left, right, top, bottom
    struct Case {
        float x, y;
        std::pair<float, float> uv;
    };
    // Points on an edge count as inside. A point outside on either axis gives (0, 0) for both
    // values, which cannot be told from the left and top corner.
    const Case cases[] = {
        {100, 0, {0.5f, 0.5f}},
        {0, -100, {1, 1}},  // on the right and bottom edges
        {200, 100, {0, 0}},  // the left and top edges
        {250, 0, {0, 0}},    // outside
        {100, 150, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(zone_uv(rect, c.x, c.y), c.uv) << c.x << "," << c.y;
    // A rectangle without width gives u = 0 in place of a division of zero by zero.
    EXPECT_EQ(zone_uv({5, 5, 200, 0}, 100, 5).first, 0.0f);  // left equal to right
}

}  // namespace
