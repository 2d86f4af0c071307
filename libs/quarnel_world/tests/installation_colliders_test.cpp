// The fixture installation's terrain tiles and building get colliders built on the pool; rays and
// sweeps against them answer one-sidedly.
#include <gtest/gtest.h>

#include <thread>

#include "engine/ecs/world.hpp"
#include "quarnel_formats/models/collision.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/colliders.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace coll = quarnel_world::collision;
namespace col = quarnel_world::terrain_stream::collider;
namespace inst = quarnel_fixtures::installation;

namespace {
// Returns the first file with exactly that name, or null when no archive holds it. The pointer
// refers into the caller's vector, so the archives must outlive its use.
const quarnel_fixtures::MpqFile* find(const std::vector<inst::Archive>& as, std::string_view name) {
    for (const auto& a : as)
        for (const auto& f : a.files)
            if (f.name == name) return &f;
    return nullptr;
}
}  // namespace

TEST(InstallationColliders, TerrainAndBuildingAnswerRaysAndSweeps) {
    const auto archives = inst::archives();
    engine::World w;
    w.init_resource<coll::CollisionWorld>();
    w.init_resource<coll::ColliderEpoch>();
    engine::TaskPool pool;

    // Kept after the colliders are queued, because the terrain rays below are aimed at a vertex of
    // the first tile.
    std::vector<quarnel_formats::terrain::TileMesh> tiles;
    for (uint32_t c = 0; c < inst::kTilesPerSide; ++c)
        for (uint32_t r = 0; r < inst::kTilesPerSide; ++r) {
            const auto* f = find(archives, inst::adt_path(inst::kFirstTile + c, inst::kFirstTile + r));
            ASSERT_NE(f, nullptr);
            auto tile = quarnel_formats::terrain::adt_to_tile_mesh(f->data);
            ASSERT_TRUE(tile);
            auto data = col::terrain_collider_data(tile->chunks);
            ASSERT_TRUE(data);
            col::PendingCollider pc;
            // The data is moved into the task, as nothing reads it afterwards. The layers of pc
            // stay at their default, unlike the building's.
            pc.task = col::build_collider_task(pool, std::move(*data));
            w.spawn(std::move(pc), coll::GroundDecalSurface{}, coll::PickOccluder{});
            tiles.push_back(std::move(*tile));
        }
    quarnel_formats::models::collision::CollisionMesh hut;
    // Drops the four-character extension, so group 0 is looked up as the stem followed by
    // _000.wmo.
    const std::string stem(inst::kWmoPath.substr(0, inst::kWmoPath.size() - 4));
    for (uint32_t g = 0; g < inst::kWmoGroups; ++g) {
        const auto* f = find(archives, fmt::format("{}_{:03}.wmo", stem, g));
        ASSERT_NE(f, nullptr);
        // The groups share one pair of vectors, so the whole building becomes a single mesh and a
        // single collider.
        quarnel_formats::models::collision::accumulate_wmo_group_collision(f->data, hut.vertices, hut.indices);
    }
    auto hut_data = col::placement_collider_data(&hut, {});
    ASSERT_TRUE(hut_data);
    col::PendingCollider hpc;
    // Passed without a move, because its vertices and triangles are read again below to aim the
    // rays.
    hpc.task = col::build_collider_task(pool, *hut_data);
    hpc.layers = coll::walk_layers();
    const auto hut_entity = w.spawn(std::move(hpc));

    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The builds end on the pool in their own time, so finished ones are collected by polling.
    // Five is four tiles plus the building; the deadline turns a stuck build into the failed
    // assertion below instead of a hang.
    while (w.res<coll::CollisionWorld>()->size() < 5 && std::chrono::steady_clock::now() < give_up) {
        col::finish_colliders(w);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(w.res<coll::CollisionWorld>()->size(), 5u);
    const auto& cw = *w.res<coll::CollisionWorld>();

    // Straight down onto a terrain vertex from 50 yd above: the ground answers at its height; from
    // below, the same ray goes through.
    const auto& chunk = tiles[0].chunks[40];
    const auto& p = chunk.positions[76];
    const glm::vec3 ground = col::to_engine(p[0], p[1], p[2]);
    const coll::QueryFilter terrain{uint32_t(coll::CollisionLayer::Default), nullptr};
    auto down = coll::one_sided::cast_ray(cw, ground + glm::vec3(0, 50, 0), {0, -1, 0}, 100.0f, terrain);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->distance, 50.0f, 1e-2f);
    // With a reach of 100 from 50 below, the surface lies halfway along the ray, so a miss means
    // its underside was ignored and not that the ray fell short.
    EXPECT_FALSE(coll::one_sided::cast_ray(cw, ground - glm::vec3(0, 50, 0), {0, 1, 0}, 100.0f, terrain));
    const auto capsule = coll::Shape::capsule(0.3f, 0.6f);
    auto fall = coll::one_sided::cast_move(cw, capsule, ground + glm::vec3(0, 10, 0), {0, -20, 0}, 0.02f, terrain);
    ASSERT_TRUE(fall);
    EXPECT_GT(fall->normal.y, 0.5f);
    // The capsule extends 0.3 + 0.6 = 0.9 below its centre, so on flat ground it would stop after
    // 9.1 of the 20 yards. The wide tolerance leaves room for a slope touching its round end
    // earlier.
    EXPECT_NEAR(fall->distance, 10.0f - 0.9f, 0.3f);

    // The building's first face, from its front and from behind.
    const coll::WorldCollision wc(cw, nullptr);
    const auto& t = hut_data->triangles[0];
    const std::array<glm::vec3, 3> tri{hut_data->vertices[t[0]], hut_data->vertices[t[1]], hut_data->vertices[t[2]]};
    // The winding of the triangle decides its front: n points to the side from which the ray must
    // hit.
    const glm::vec3 n = glm::normalize(glm::cross(tri[1] - tri[0], tri[2] - tri[0]));
    const glm::vec3 centre = (tri[0] + tri[1] + tri[2]) / 3.0f;
    const coll::QueryFilter walk{uint32_t(coll::CollisionLayer::Walk), nullptr};
    // Starts 0.05 in front of the face and ends 0.05 behind it, short enough to keep other parts
    // of the building out of the way.
    auto front = coll::one_sided::cast_ray(cw, centre + n * 0.05f, -n, 0.1f, walk);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->entity, hut_entity);
    EXPECT_NEAR(front->distance, 0.05f, 1e-3f);
    EXPECT_FALSE(coll::one_sided::cast_ray(cw, centre - n * 0.05f, n, 0.1f, walk));
    EXPECT_FALSE(wc.faces_near_body(centre, glm::vec3(0.5f), 8).empty());
}
