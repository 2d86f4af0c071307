// Ground and liquid questions over the fixture installation's four tiles: heights, areas, shade and
// ground effects through the streamer's tile map, the caller's tile cache, the pond as a liquid
// record, the room rules of liquid acceptance, the nearest liquid per class, the current area and
// the zone rectangle projection.
#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>

#include "engine/ecs/world.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/wmo/grids.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/terrain/queries.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

using namespace quarnel_world::terrain;
using namespace quarnel_world::wmo_portal::interior;
namespace inst = quarnel_fixtures::installation;
constexpr float kOrigin = 17066.666f, kChunk = 33.333332f;

const std::vector<inst::Archive>& archives() {
    static const auto a = inst::archives();
    return a;
}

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
    ADD_FAILURE() << "no tile " << x << "," << y;
    return {};
}

glm::vec3 engine_point(float gx, float gy, float gz = 0) { return {-gy, gz, -gx}; }

struct TerrainGround : ::testing::Test {
    engine::World w;
    const quarnel_assets::adt::AdtTile* first = nullptr;
    void SetUp() override {
        init_world_point_resources(w);
        auto& s = *w.res_mut<TerrainStreamer>();
        auto& store = *w.res_mut<AdtAssets>();
        for (uint32_t x = inst::kFirstTile; x < inst::kFirstTile + inst::kTilesPerSide; ++x)
            for (uint32_t y = inst::kFirstTile; y < inst::kFirstTile + inst::kTilesPerSide; ++y)
                s.tiles[{int32_t(x), int32_t(y)}].adt = store.add(fixture_tile(x, y));
        first = store.get(s.tiles.at({32, 32}).adt);
        // A tile the streamer requested whose ADT is still loading.
        s.tiles[{31, 32}].adt = store.reserve_handle();
    }
    const TerrainStreamer& streamer() { return *w.res<TerrainStreamer>(); }
    const AdtAssets& adts() { return *w.res<AdtAssets>(); }
};

TEST_F(TerrainGround, HeightAreaShadeAndEffectUnderAPoint) {
    const auto& chunk = first->chunks[16 * 3 + 5];
    const auto& v = chunk.positions[76];
    const glm::vec3 p = engine_point(v[0], v[1]);
    const auto h = terrain_height_under(streamer(), adts(), p);
    ASSERT_TRUE(h);
    EXPECT_NEAR(*h, v[2], 1e-3f);
    EXPECT_EQ(area_id_under(streamer(), adts(), p), 1u);  // the fixture's rows 0..7 are area 1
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
    const Case cases[] = {{"not in the map", 10, 10, false}, {"still loading", 31, 32, std::nullopt}};
    for (const auto& c : cases) {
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
    const float gx = kOrigin - 32.5f * 533.3333f, gy = kOrigin - 31.5f * 533.3333f;
    EXPECT_FALSE(terrain_height_under_cached(streamer(), adts(), engine_point(gx, gy), cache));
    EXPECT_EQ(cache.tile, (TileKey{32, 32}));
}

TEST_F(TerrainGround, BuildingQueriesHeightFollowsTheStreamer) {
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
    const auto expected = *doodad_ground_shade(streamer(), adts(), p) ? GroundLight::Shadowed : GroundLight::Lit;
    EXPECT_EQ(light(p), expected);
    const float gx = kOrigin - 32.5f * 533.3333f, gy = kOrigin - 31.5f * 533.3333f;
    EXPECT_EQ(light(engine_point(gx, gy)), GroundLight::Unknown) << "its ADT still loading";
    w.remove_resource<TerrainStreamer>();
    EXPECT_EQ(light(p), GroundLight::Unknown);
}

TEST_F(TerrainGround, CurrentAreaFollowsTheSettledPlayer) {
    w.init_resource<ViewFocus>();
    const auto& v = first->chunks[16 * 12 + 5].positions[76];
    auto& focus = *w.res_mut<ViewFocus>();
    focus.player = glm::vec3(v[0], v[1], v[2]);
    update_current_area(w);
    EXPECT_FALSE(w.res<CurrentArea>()->id);  // not settled: unchanged
    w.res_mut<ViewFocus>()->settled = true;
    update_current_area(w);
    EXPECT_EQ(w.res<CurrentArea>()->id, 2u);
    w.res_mut<ViewFocus>()->player.reset();
    update_current_area(w);
    EXPECT_FALSE(w.res<CurrentArea>()->id);
}

TEST_F(TerrainGround, CurrentAreaPrefersTheInteriorsOwnArea) {
    WmoAreas areas;
    quarnel_formats::wmo_area::WmoArea hall;
    hall.area_table_id = 9;
    areas.catalog.add(42, 0, 100, hall);
    quarnel_formats::wmo_area::WmoArea cellar;  // names no area: the terrain's stands
    areas.catalog.add(42, 0, 101, cellar);
    w.insert_resource(std::move(areas));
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
    const auto rows = WorldPoint(w).area_interior_rows();
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->group_row);
    EXPECT_FALSE(rows->default_row);
}

// The liquid module's record of a surface as its spawning makes it, indexed as the frame's index
// upkeep does.
engine::Entity spawn_surface(engine::World& w, const quarnel_formats::liquid::LiquidMesh& mesh,
                             std::optional<quarnel_world::liquid::WmoPool> pool = std::nullopt) {
    auto info = quarnel_world::liquid::wet_footprint(mesh, engine::Transform{}, pool);
    const auto e = w.spawn(info, quarnel_world::liquid::LiquidSoundSource{mesh.raw_type});
    if (info.rect_valid()) w.res_mut<quarnel_world::liquid::WaterIndex>()->insert(e, info.min_x, info.max_x, info.min_y, info.max_y);
    return e;
}

struct Pond : TerrainGround {
    float cx = 0, cy = 0;  // the pond's middle
    quarnel_formats::liquid::LiquidMesh water;
    void SetUp() override {
        TerrainGround::SetUp();
        const auto& chunk = first->chunks[16 * 7 + 9];
        ASSERT_FALSE(chunk.liquids.empty());
        water = chunk.liquids[0];
        for (const auto& m : chunk.liquids) spawn_surface(w, m);
        cx = chunk.positions[0][0] - 0.5f * kChunk;
        cy = chunk.positions[0][1] - 0.5f * kChunk;
    }
};

TEST_F(Pond, LiquidAtTheWaterAndNotAtTheDryCorner) {
    WorldPoint wp(w);
    const float level = water.positions[0][2];
    const auto [kind, z] = wp.liquid_at(RoomSubject::player(), {cx, cy, 20});
    EXPECT_EQ(kind, uint8_t(LiquidKind::Still));
    EXPECT_NEAR(z, level, 1e-3f);
    EXPECT_NEAR(*wp.water_surface_at(RoomSubject::player(), {cx, cy, 20}), level, 1e-3f);
    const auto& corner = first->chunks[16 * 7 + 9].positions[0];
    EXPECT_EQ(wp.liquid_at(RoomSubject::player(), {corner[0] - 1, corner[1] - 1, 20}).first, kNoLiquid);
    const auto lines = wp.describe_liquid_at(RoomSubject::player(), {cx, cy, 20});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(fmt::format("AdtChunk ◀ YOURS Still WET-CELL surface z {:.2f} ({:+.2f} over feet)", level, level - 20), 0), 0u)
        << lines[0];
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
    w.insert_resource(PlayerWmoRoom{quarnel_world::wmo_portal::WmoRoom{building, 1}});
    const auto [kind, z] = wp.liquid_at(RoomSubject::player(), {cx, cy, 500});
    EXPECT_EQ(kind, uint8_t(LiquidKind::Magma));
    EXPECT_EQ(z, std::numeric_limits<float>::max());
    EXPECT_EQ(wp.water_surface_at(RoomSubject::player(), {cx, cy, 500}), std::numeric_limits<float>::max());
    // A unit without a room record is unsettled: terrain water counts for it.
    const auto unit = w.spawn_empty();
    EXPECT_FALSE(wp.room_settled(RoomSubject::of(unit)));
    EXPECT_EQ(wp.liquid_at(RoomSubject::of(unit), {cx, cy, 20}).first, uint8_t(LiquidKind::Still));
}

TEST_F(Pond, NearestLiquidSkipsRecordsWithoutWetCells) {
    // A record whose every cell is dry keeps its starting bounds (minimum above maximum); clamping
    // into them would be undefined, so it is passed over.
    quarnel_formats::liquid::LiquidMesh dry = first->chunks[16 * 7 + 9].liquids[0];
    std::fill(dry.cells.begin(), dry.cells.end(), uint8_t(0));
    dry.raw_type = 1;
    const auto dry_entity = spawn_surface(w, dry);
    ASSERT_FALSE(w.get<quarnel_world::liquid::WaterChunkInfo>(dry_entity)->rect_valid());
    WorldPoint wp(w);
    const float level = water.positions[0][2];
    const auto near = wp.nearest_liquid_per_class({cx, cy, level}, 5.0f);
    ASSERT_TRUE(near[0]);
    EXPECT_NEAR(near[0]->distance_sq, 0.0f, 1e-3f);
    EXPECT_FALSE(near[1]);
    EXPECT_FALSE(wp.nearest_liquid_per_class({cx, cy, level + 30}, 5.0f)[0]);  // 30 yd above: out of reach
}

TEST_F(Pond, TerrainTypeComesFromTheGroundEffectUnlessAUnitIsIndoors) {
    WorldPoint wp(w);
    const auto terrain_of = [](uint32_t effect) -> std::optional<uint32_t> {
        if (effect == 1) return 5u;
        return std::nullopt;
    };
    const auto& v = first->chunks[16 * 3 + 5].positions[76];
    const auto p = engine_point(v[0], v[1], v[2]);
    // The player takes the terrain's ground effect even indoors.
    w.insert_resource(PlayerWmoRoom{quarnel_world::wmo_portal::WmoRoom{w.spawn_empty(), 0}});
    EXPECT_EQ(wp.terrain_type(terrain_of, RoomSubject::player(), p), 5u);
    const auto outdoors = w.spawn(UnitWmoRoom{});
    EXPECT_EQ(wp.terrain_type(terrain_of, RoomSubject::of(outdoors), p), 5u);
    const auto indoors = w.spawn(UnitWmoRoom{quarnel_world::wmo_portal::WmoRoom{w.spawn_empty(), 0}});
    EXPECT_FALSE(wp.terrain_type(terrain_of, RoomSubject::of(indoors), p));
    EXPECT_EQ(wp.room_group(RoomSubject::of(indoors)), 0u);
    EXPECT_FALSE(wp.room_group(RoomSubject::player()));
}

// A building of one interior room: a floor at file z = 0 over x, y in [0, 10], its first triangle
// (y <= x) of material 1, its second of a material past the ground-type list.
quarnel_world::wmo_portal::WmoModel floor_room() {
    quarnel_world::wmo_portal::WmoModel m;
    m.groups.emplace_back();
    using quarnel_assets::wmo::Triangle;
    m.collision_tris = {{Triangle{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}}, Triangle{{{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}}}};
    m.collision_bounds = quarnel_assets::wmo::collision_tri_bounds(m.collision_tris).first;
    m.collision_grids.resize(1);
    m.bounds = quarnel_assets::wmo::Box{{0, 0, -5}, {10, 10, 20}};
    quarnel_assets::wmo::FootprintTris ft;
    ft.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    ft.indices = {0, 1, 2, 0, 2, 3};
    ft.colors.assign(4, {10, 20, 30});
    ft.face_flags = {0, 0};
    ft.face_materials = {1, 7};
    m.footprints.push_back(ft);
    m.material_ground_types = {11, 22};
    m.wmo_id = 7;
    return m;
}

struct Building : TerrainGround {
    engine::Entity building;
    static constexpr float kAt = 266;  // engine x and z of the room's origin: over the held tile (32, 32)
    // Places the room with its floor at engine height `lift`.
    void place(float lift) {
        auto& models = w.init_resource<engine::Assets<quarnel_world::wmo_portal::WmoModel>>();
        const auto model = models.add(floor_room());
        building = w.spawn(quarnel_world::wmo_portal::WmoPortalInstance::spawned({glm::mat3(1.0f), {kAt, lift, kAt}}, model, 1));
    }
    // The engine point over file (x, y) of the room, `above` yards over its floor.
    glm::vec3 over_floor(float x, float y, float lift, float above) { return {kAt - y, lift + above, kAt - x}; }
};

TEST_F(Building, IndoorsWhereTheFloorLiesBetweenTheTerrainAndThePoint) {
    const auto ground = terrain_height_under(streamer(), adts(), over_floor(6, 5, 0, 0));
    ASSERT_TRUE(ground);
    struct Case {
        float lift, x, y;
        bool indoors;
    };
    const Case cases[] = {
        {*ground + 500, 6, 5, true},    // over the floor, the terrain far below
        {*ground + 500, 20, 5, false},  // beside the building
        {*ground - 2, 6, 5, false},     // the floor buried: the point, 3 yd over it, stands on the ground
    };
    for (const auto& c : cases) {
        if (w.alive(building)) w.despawn(building);
        place(c.lift);
        EXPECT_EQ(WorldPoint(w).indoors_at(over_floor(c.x, c.y, c.lift, 3)), c.indoors) << c.lift - *ground << " " << c.x;
    }
    w.despawn(building);
    EXPECT_FALSE(WorldPoint(w).indoors_at(over_floor(6, 5, *ground + 500, 3))) << "no building placed";
}

TEST_F(Building, AUnitInARoomTakesItsFloorMaterialsGroundType) {
    place(500);
    WorldPoint wp(w);
    const auto terrain_of = [](uint32_t) -> std::optional<uint32_t> { return 5u; };
    const auto unit = w.spawn(UnitWmoRoom{quarnel_world::wmo_portal::WmoRoom{building, 0}});
    struct Case {
        float x, y;
        std::optional<uint32_t> type;
    };
    const Case cases[] = {
        {6, 5, 22u},          // the first triangle: material 1
        {2, 8, std::nullopt},  // the second: its material has no ground type
        {20, 5, std::nullopt},  // off the floor
    };
    for (const auto& c : cases)
        EXPECT_EQ(wp.terrain_type(terrain_of, RoomSubject::of(unit), over_floor(c.x, c.y, 500, 0)), c.type) << c.x << "," << c.y;
    // Standing exactly on the floor still finds it (the point is raised a little first).
    EXPECT_EQ(wp.terrain_type(terrain_of, RoomSubject::of(unit), over_floor(6, 5, 500, -0.05f)), 22u);
    // The room's group must be the floor's own; the player takes the terrain whatever its room.
    const auto other_group = w.spawn(UnitWmoRoom{quarnel_world::wmo_portal::WmoRoom{building, 1}});
    EXPECT_FALSE(wp.terrain_type(terrain_of, RoomSubject::of(other_group), over_floor(6, 5, 500, 0)));
    w.insert_resource(PlayerWmoRoom{quarnel_world::wmo_portal::WmoRoom{building, 0}});
    const auto& v = first->chunks[16 * 3 + 5].positions[76];
    EXPECT_EQ(wp.terrain_type(terrain_of, RoomSubject::player(), engine_point(v[0], v[1], v[2])), 5u);
}

// A world built without the terrain, liquid and portal plug-ins gets every resource WorldPoint
// reads; one already there keeps its value.
TEST(WorldPointResources, InsertedOnlyWhenMissing) {
    namespace wp = quarnel_world::wmo_portal;
    namespace lq = quarnel_world::liquid;
    engine::World w;
    w.insert_resource(CurrentArea{12});
    init_world_point_resources(w);
    const bool present[] = {
        w.has_resource<lq::WaterIndex>(),           w.has_resource<lq::Underwater>(),
        w.has_resource<lq::SubmergedEye>(),         w.has_resource<PlayerWmoRoom>(),
        w.has_resource<wp::CameraInteriorClaim>(),  w.has_resource<engine::Assets<wp::WmoModel>>(),
        w.has_resource<AdtAssets>(),                w.has_resource<TerrainStreamer>(),
        w.has_resource<CurrentWmoInterior>(),       w.has_resource<CurrentAreaInterior>(),
    };
    for (size_t i = 0; i < std::size(present); ++i) EXPECT_TRUE(present[i]) << i;
    EXPECT_EQ(w.res<CurrentArea>()->id, 12u);
}

TEST(ZoneUv, EdgesOutsideAndDegenerateRectangles) {
    using Rect = std::array<float, 4>;  // left, right, top, bottom
    const Rect page{100, -100, 200, 0};
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Rect rect;
        float x, y;
        std::pair<float, float> uv;
    };
    const Case cases[] = {
        {"the middle", page, 100, 0, {0.5f, 0.5f}},
        {"the bottom-right corner", page, 0, -100, {1, 1}},
        {"the bottom edge", page, 0, 50, {0.25f, 1}},
        {"the right edge", page, 50, -100, {1, 0.75f}},
        {"the top-left corner", page, 200, 100, {0, 0}},
        {"above the page", page, 250, 0, {0, 0}},
        {"west of the page", page, 100, 150, {0, 0}},
        {"no number", page, nan, 0, {0, 0}},
        {"no width", {5, 5, 200, 0}, 100, 5, {0, 0}},
        {"no width, a point beside it", {5, 5, 200, 0}, 100, 7, {0, 0}},
        {"no height", {100, -100, 40, 40}, 40, 0, {0, 0}},
        {"a point", {5, 5, 40, 40}, 40, 5, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(zone_uv(c.rect, c.x, c.y), c.uv) << c.what;
}

}  // namespace
