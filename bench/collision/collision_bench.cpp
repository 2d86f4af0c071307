// World collision against the fixture installation's four terrain tiles and its building: collider
// build time per ADT tile, and one-sided rays, capsule sweeps and slides per second beside Bullet's
// own two-sided ray test over the same colliders (the baseline).
#include <benchmark/benchmark.h>

#include <random>

#include "quarnel_formats/models/collision.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/colliders.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

namespace coll = quarnel_world::collision;
namespace col = quarnel_world::terrain_stream::collider;
namespace inst = quarnel_fixtures::installation;

// Terrain tiles and one building from the fixture are turned into a single collision world, which
// is built on first use and then shared read-only by the benchmarks. The tile meshes are kept
// beside it so that the build benchmark can make a collider again from the first one. The query
// benchmarks walk the same list of start points in the same order, so their rates refer to the
// same places.
struct Scene {
    std::vector<quarnel_formats::terrain::TileMesh> tiles;
    coll::CollisionWorld world;
    std::vector<glm::vec3> points;  // above the ground and inside the building's reach
};

const Scene& scene() {
    static const Scene s = [] {
        Scene sc;
        const auto archives = inst::archives();
        // Returns the first file of that name in archive order, or null. The pointer reaches into
        // the local archive list, and the callers dereference it at once, so the fixture has to
        // hold each path asked for.
        auto find = [&](std::string_view name) -> const std::vector<uint8_t>* {
            for (const auto& a : archives)
                for (const auto& f : a.files)
                    if (f.name == name) return &f.data;
            return nullptr;
        };
        uint32_t id = 1;
        for (uint32_t c = 0; c < inst::kTilesPerSide; ++c)
            for (uint32_t r = 0; r < inst::kTilesPerSide; ++r) {
                auto tile = quarnel_formats::terrain::adt_to_tile_mesh(
                    *find(inst::adt_path(inst::kFirstTile + c, inst::kFirstTile + r)));
                // The collider is made from the tile's chunks before the next line moves the tile
                // away. Ids start at 1 and go up by one for each mesh, the building taking the
                // last.
                sc.world.add_mesh({id++, 0}, *coll::build_mesh_collider(*col::terrain_collider_data(tile->chunks)));
                sc.tiles.push_back(std::move(*tile));
            }
        quarnel_formats::models::collision::CollisionMesh hut;
        // Cuts the four-character extension off, so that group 0 is looked up as the stem followed
        // by "_000.wmo".
        const std::string stem(inst::kWmoPath.substr(0, inst::kWmoPath.size() - 4));
        // The groups gather in one mesh, so the building enters the world as one collider under
        // one id.
        for (uint32_t g = 0; g < inst::kWmoGroups; ++g)
            quarnel_formats::models::collision::accumulate_wmo_group_collision(
                *find(fmt::format("{}_{:03}.wmo", stem, g)), hut.vertices, hut.indices);
        sc.world.add_mesh({id++, 0}, *coll::build_mesh_collider(*col::placement_collider_data(&hut, {})),
                          coll::walk_layers());
        // The fixed seed gives the same points on every run, which keeps runs comparable.
        std::mt19937 rng(7);
        for (int i = 0; i < 1024; ++i) {
            const auto& t = sc.tiles[rng() % sc.tiles.size()];
            const auto& ch = t.chunks[rng() % t.chunks.size()];
            const auto& p = ch.positions[rng() % ch.positions.size()];
            // Two units up and 0.3 to the side of a terrain vertex: a ray ten units down starts
            // above that vertex, ends eight below it and does not pass through the vertex itself.
            sc.points.push_back(col::to_engine(p[0], p[1], p[2]) + glm::vec3(0.3f, 2.0f, 0.3f));
        }
        return sc;
    }();
    return s;
}

void BM_ColliderBuildPerTile(benchmark::State& state) {
    const auto& s = scene();
    for (auto _ : state) {
        // The time covers converting the chunks, building the collider and destroying it at the
        // end of the iteration.
        auto c = coll::build_mesh_collider(*col::terrain_collider_data(s.tiles[0].chunks));
        benchmark::DoNotOptimize(c);
    }
    state.counters["tiles_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ColliderBuildPerTile)->Unit(benchmark::kMillisecond);

void BM_BulletRayBaseline(benchmark::State& state) {
    const auto& s = scene();
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index over the 1,024 points (1,024 becomes 0), so it has to change
        // along with their number.
        const auto& p = s.points[i++ & 1023];
        benchmark::DoNotOptimize(s.world.ray_cast(p, p - glm::vec3(0, 10, 0)));
    }
    state.counters["rays_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BulletRayBaseline);

void BM_OneSidedRay(benchmark::State& state) {
    const auto& s = scene();
    const coll::WorldCollision wc(s.world, nullptr);
    std::size_t i = 0;
    // Direction and length describe the same segment that the baseline passes as two end points.
    for (auto _ : state) benchmark::DoNotOptimize(wc.ray_body(s.points[i++ & 1023], {0, -1, 0}, 10.0f));
    state.counters["rays_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneSidedRay);

void BM_CapsuleSweep(benchmark::State& state) {
    const auto& s = scene();
    const coll::WorldCollision wc(s.world, nullptr);
    const auto capsule = coll::Shape::capsule(0.3f, 0.6f);
    std::size_t i = 0;
    for (auto _ : state) {
        // Raised one more unit, the sweep starts three above the vertex and, moving four down,
        // ends one below it.
        const glm::vec3 p = s.points[i++ & 1023] + glm::vec3(0, 1.0f, 0);
        benchmark::DoNotOptimize(wc.cast_mover(capsule, p, {0.5f, -4.0f, 0.2f}, 0.02f));
    }
    state.counters["sweeps_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CapsuleSweep);

void BM_SlideMover(benchmark::State& state) {
    const auto& s = scene();
    const coll::WorldCollision wc(s.world, nullptr);
    const auto capsule = coll::Shape::capsule(0.3f, 0.6f);
    const coll::one_sided::SlideConfig cfg;
    std::size_t i = 0;
    for (auto _ : state) {
        // Declared inside the loop so that each slide starts from the same velocity, whatever the
        // call does with it. Over a sixtieth of a second it covers about 0.117 sideways and 0.167
        // down.
        glm::vec3 v(7.0f, -10.0f, 0.0f);
        const glm::vec3 p = s.points[i++ & 1023];
        benchmark::DoNotOptimize(wc.slide_mover(capsule, p, v, 1.0f / 60.0f, cfg, coll::one_sided::airborne_plane));
    }
    state.counters["slides_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SlideMover);

}  // namespace

BENCHMARK_MAIN();
