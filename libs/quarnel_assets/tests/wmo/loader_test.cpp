// The WMO building loader: group file names, missing and broken groups, collision triangles and
// the merged meshes, textures, the generated installation's building through the asset server,
// and the corrupt-file sweep that the sanitizer build runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <limits>
#include <map>

#include <unistd.h>

#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/mpq_writer.hpp"

namespace {

using namespace quarnel_assets::wmo;
using quarnel_fixtures::ByteVec;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;

struct Files {
    std::map<std::string, ByteVec> files;
    std::vector<std::string> textures;
    GroupReader reader() {
        return [this](std::string_view url) -> std::optional<std::vector<uint8_t>> {
            auto it = files.find(std::string(url));
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }
    TextureLoader texture() {
        return [this](std::string_view url) {
            textures.emplace_back(url);
            return engine::Handle<engine::Image>();
        };
    }
    engine::Result<WmoModel> load(const ByteVec& root, std::string_view path = "World/WMO/Test/Hut.WMO") {
        return load_wmo_model(root, path, reader(), texture());
    }
};

// A group whose MOPY flags make every face collide with units (0x04) or the camera (0x02).
ByteVec group_file(const std::vector<std::array<float, 3>>& v, const std::vector<uint16_t>& idx, uint8_t face_flags,
                   uint16_t portal_start = 0) {
    quarnel_fixtures::ByteWriter mopy;
    for (size_t t = 0; t < idx.size() / 3 + 1; ++t) mopy.u8(face_flags).u8(0);
    quarnel_fixtures::MogpSpec mogp;
    mogp.portal_start = portal_start;
    mogp.group_id = 77;
    mogp.subchunks = concat({chunk("MOPY", mopy.data()), chunk("MOVT", quarnel_fixtures::vec3s(v)),
                             chunk("MOVI", quarnel_fixtures::u16s(idx)),
                             chunk("MOBA", quarnel_fixtures::moba_entry(0, uint16_t(idx.size() - idx.size() % 3), 0))});
    return quarnel_fixtures::wmo_group_file(mogp);
}

std::vector<std::array<float, 3>> grid_vertices(size_t n) {
    std::vector<std::array<float, 3>> v;
    for (size_t i = 0; i < n; ++i) v.push_back({float(i % 8), float(i / 8), 0});
    return v;
}

ByteVec root_with_texture(uint32_t groups, std::string_view texture) {
    const std::vector<std::string> names{std::string(texture)};
    return quarnel_fixtures::wmo_root_file(
        groups, concat({chunk("MOTX", quarnel_fixtures::name_blob(names)), chunk("MOMT", quarnel_fixtures::momt_entry({}))}));
}

TEST(WmoLoader, StemsAndGroupPaths) {
    EXPECT_EQ(stem_of("World/WMO/Dungeon/X.WMO"), "world/wmo/dungeon/x");
    EXPECT_EQ(stem_of("mpq://World/WMO/Dungeon/X.WMO"), "world/wmo/dungeon/x");
    EXPECT_EQ(stem_of("World/WMO/Odd.wmox"), "world/wmo/odd.wmox");
    EXPECT_EQ(group_path("world/wmo/dungeon/x", 0), "mpq://world/wmo/dungeon/x_000.wmo");
    EXPECT_EQ(group_path("a", 7), "mpq://a_007.wmo");
    EXPECT_EQ(group_path("a", 1000), "mpq://a_1000.wmo");
}

TEST(WmoLoader, MissingAndBrokenGroupsKeepTheirDefaults) {
    Files f;
    const auto tri = grid_vertices(3);
    f.files["mpq://world/wmo/test/hut_000.wmo"] = group_file(tri, {0, 1, 2}, 0x04, 3);
    f.files["mpq://world/wmo/test/hut_002.wmo"] = group_file(tri, {0, 1, 2}, 0x04);
    f.files["mpq://world/wmo/test/hut_003.wmo"] = {'n', 'o', 'p', 'e'};
    auto m = f.load(root_with_texture(4, "World\\Generic\\Stone.BLP"));
    ASSERT_TRUE(m) << m.error().to_string();
    ASSERT_EQ(m->groups.size(), 4u);
    EXPECT_EQ(m->groups[0].portal_start, 3u);
    EXPECT_EQ(m->groups[0].group_id, 77u);
    for (uint32_t g : {1u, 3u}) {
        EXPECT_EQ(m->groups[g].liquid_type, 15u);
        EXPECT_EQ(m->groups[g].flags, 0u);
        EXPECT_EQ(m->groups[g].bounds_min, (std::array<float, 3>{-1, -1, -1}));  // the root's info
        EXPECT_TRUE(m->collision_tris[g].empty());
        EXPECT_FALSE(m->footprints[g]);
    }
    EXPECT_EQ(m->submesh_groups, (std::vector<uint16_t>{0, 2}));
    EXPECT_EQ(f.textures, (std::vector<std::string>{"mpq://world/generic/stone.blp", "mpq://world/generic/stone.blp"}));
    EXPECT_EQ(m->submeshes.size(), 2u);
}

TEST(WmoLoader, CollisionTrianglesAndMergedMeshes) {
    Files f;
    // Group 0: four triangles over 10 vertices, one naming vertex 70 of 64, two spare indices.
    f.files["mpq://world/wmo/test/hut_000.wmo"] =
        group_file(grid_vertices(64), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 0, 1, 70, 3, 4}, 0x04);
    // Group 1: two triangles over 5 vertices.
    f.files["mpq://world/wmo/test/hut_001.wmo"] = group_file(grid_vertices(5), {0, 1, 2, 2, 3, 4}, 0x04);
    // Group 2: camera-only faces with an index out of range.
    f.files["mpq://world/wmo/test/hut_002.wmo"] = group_file(grid_vertices(4), {0, 1, 2, 0, 1, 9}, 0x02);
    auto m = f.load(quarnel_fixtures::wmo_root_file(3));
    ASSERT_TRUE(m) << m.error().to_string();
    EXPECT_EQ(m->collision_tris[0].size(), 4u);
    EXPECT_EQ(m->collision_tris[1].size(), 2u);
    ASSERT_TRUE(m->collision);
    EXPECT_EQ(m->collision->vertices.size(), 15u);
    // The second group's indices come after the first group's 10 vertices.
    ASSERT_EQ(m->collision->indices.size(), 18u);
    EXPECT_EQ(*std::min_element(m->collision->indices.begin() + 12, m->collision->indices.end()), 10u);
    for (uint32_t i : m->collision->indices) EXPECT_LT(i, m->collision->vertices.size());
    ASSERT_TRUE(m->camera_collision);
    for (uint32_t i : m->camera_collision->indices) EXPECT_LT(i, m->camera_collision->vertices.size());
    EXPECT_EQ(m->camera_only_tris[2].size(), 1u);
    ASSERT_TRUE(m->bounds);
    EXPECT_EQ(m->bounds->max, (std::array<float, 3>{7, 1, 0}));

    // No collision faces anywhere: no meshes, no bounds, no grids.
    Files none;
    none.files["mpq://world/wmo/test/hut_000.wmo"] = group_file(grid_vertices(3), {0, 1, 2}, 0x00);
    auto bare = none.load(quarnel_fixtures::wmo_root_file(1));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->collision);
    EXPECT_FALSE(bare->bounds);
    EXPECT_FALSE(bare->collision_grids[0]);
}

// The header's group count stands, past the groups the root describes with group infos too (those
// keep the unbounded box), up to the 65536 groups a 16-bit group number names.
TEST(WmoLoader, GroupCountIsTheHeadersUpToSixteenBitGroupNumbers) {
    Files f;
    f.files["mpq://world/wmo/test/hut_002.wmo"] = group_file(grid_vertices(3), {0, 1, 2}, 0x04);
    auto three = quarnel_fixtures::wmo_root_file(1);
    three[24] = 3;  // MOHD names three groups, MOGI describes one
    auto m = f.load(three);
    ASSERT_TRUE(m) << m.error().to_string();
    ASSERT_EQ(m->groups.size(), 3u);
    EXPECT_EQ(m->group_infos.size(), 1u);
    EXPECT_EQ(m->groups[0].bounds_min, (std::array<float, 3>{-1, -1, -1}));
    const float inf = std::numeric_limits<float>::infinity();
    for (uint32_t g : {1u, 2u}) {
        EXPECT_EQ(m->groups[g].bounds_min, (std::array<float, 3>{inf, inf, inf})) << g;
        EXPECT_EQ(m->groups[g].bounds_max, (std::array<float, 3>{-inf, -inf, -inf})) << g;
    }
    EXPECT_EQ(m->groups[2].group_id, 77u);
    EXPECT_EQ(m->submesh_groups, (std::vector<uint16_t>{2}));
    EXPECT_EQ(m->collision_tris[2].size(), 1u);

    auto huge = quarnel_fixtures::wmo_root_file(1);
    for (int i = 0; i < 4; ++i) huge[24 + i] = 0xFF;  // MOHD claims 2^32 - 1 groups
    m = f.load(huge);
    ASSERT_TRUE(m) << m.error().to_string();
    EXPECT_EQ(m->groups.size(), 65536u);
    EXPECT_EQ(m->collision_tris.size(), 65536u);
    auto not_root = f.load(group_file(grid_vertices(3), {0, 1, 2}, 0));
    ASSERT_FALSE(not_root);
    EXPECT_EQ(not_root.error().to_string(), "not a WMO root file");
    auto broken = f.load(chunk("MOHD", ByteVec(2, 0)));
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().to_string().starts_with("parsing WMO root: ")) << broken.error().to_string();
}

// A group drawn by `batches` batches over all of its faces, every face colliding; `salt` (an
// unknown chunk) makes groups of the same shape distinct files.
ByteVec many_batch_group(size_t vertices, uint16_t batches, uint32_t salt = 0) {
    std::vector<uint16_t> idx;
    for (uint16_t t = 0; size_t(t) + 2 < vertices; ++t) idx.insert(idx.end(), {t, uint16_t(t + 1), uint16_t(t + 2)});
    quarnel_fixtures::ByteWriter mopy;
    for (size_t t = 0; t < idx.size() / 3; ++t) mopy.u8(0x04).u8(0);
    ByteVec moba;
    for (uint16_t b = 0; b < batches; ++b) quarnel_fixtures::append(moba, quarnel_fixtures::moba_entry(0, uint16_t(idx.size()), 0));
    quarnel_fixtures::ByteWriter salted;
    salted.u32(salt);
    quarnel_fixtures::MogpSpec mogp;
    mogp.subchunks = concat({chunk("MOPY", mopy.data()), chunk("MOVT", quarnel_fixtures::vec3s(grid_vertices(vertices))),
                             chunk("MOVI", quarnel_fixtures::u16s(idx)), chunk("MOBA", moba), chunk("ZZZZ", salted.data())});
    return quarnel_fixtures::wmo_group_file(mogp);
}

// Every group of a building naming the same stored file: the load's one budget grows with the
// distinct bytes read, so the group readers go over those bytes a bounded number of times, and
// the groups past that stay empty like missing ones (or, once batches over the same faces have
// spent the budget, the load fails); a building of distinct groups loads them all.
TEST(WmoLoader, GroupsNamingOneFileShareTheBuildingsBudget) {
    constexpr uint32_t kGroups = 3000;
    const ByteVec root = root_with_texture(kGroups, "Tex\\Wall.blp");
    for (const uint16_t batches : {1, 40}) {
        SCOPED_TRACE(batches);
        const ByteVec group = many_batch_group(300, batches);
        Files f;
        for (uint32_t i = 0; i < kGroups; ++i) f.files[group_path("world/wmo/test/hut", i)] = group;
        // Each group read hands over its own copy of the file, as an archive read would.
        quarnel_fixtures::AllocationBudget budget(root.size() + group.size(), kGroups * (group.size() + 64));
        auto m = f.load(root, "World/WMO/Test/Hut.WMO");
        if (batches > 1) {
            ASSERT_FALSE(m);
            EXPECT_NE(m.error().to_string().find("exceeds its work budget"), std::string::npos) << m.error().to_string();
            continue;
        }
        ASSERT_TRUE(m) << m.error().to_string();
        EXPECT_EQ(m->groups.size(), kGroups);
        ASSERT_FALSE(m->submesh_groups.empty());
        EXPECT_LT(m->submesh_groups.back(), kGroups / 10);
    }

    constexpr uint32_t kDistinct = 200;
    Files distinct;
    for (uint32_t i = 0; i < kDistinct; ++i) distinct.files[group_path("world/wmo/test/hut", i)] = many_batch_group(300, 1, i);
    auto all = distinct.load(root_with_texture(kDistinct, "Tex\\Wall.blp"), "World/WMO/Test/Hut.WMO");
    ASSERT_TRUE(all) << all.error().to_string();
    EXPECT_EQ(all->submesh_groups.size(), kDistinct);
    EXPECT_EQ(all->submesh_groups.back(), kDistinct - 1);
}

// The same through an archive whose every group name has its hash entry on the first group's
// block: each group read inflates that block again and hands over the same bytes.
TEST(WmoLoader, GroupNamesOnOneArchiveBlockThroughTheAssetServer) {
    constexpr uint32_t kGroups = 3000;
    std::vector<quarnel_fixtures::MpqFile> files{{.name = "World\\WMO\\Test\\Hut.wmo", .data = root_with_texture(kGroups, "Tex\\Wall.blp")},
                                                 {.name = "World\\WMO\\Test\\Hut_000.wmo", .data = many_batch_group(300, 1)}};
    for (uint32_t i = 1; i < kGroups; ++i)
        files.push_back({.name = fmt::format("World\\WMO\\Test\\Hut_{:03}.wmo", i), .data = {}, .block_index = 1});
    quarnel_fixtures::MemoryChain data;
    data.archive_files("wmo.MPQ", files);
    engine::World world;
    auto& server = world.insert_resource(engine::AssetServer());
    engine::init_asset<WmoModel>(world);
    engine::init_asset<engine::Image>(world);
    auto chain = data.shared();
    server.register_source("mpq", [chain] { return std::make_unique<quarnel_assets::MpqAssetReader>(chain); });
    server.register_loader(WmoModelLoader{});
    const auto h = server.load<WmoModel>(quarnel_assets::wmo_url("World\\WMO\\Test\\Hut.wmo"));
    server.wait_idle();
    server.apply(world);
    ASSERT_EQ(server.load_state(h), engine::LoadState::Loaded) << server.load_error(h.id().untyped()).value_or("");
    const WmoModel* m = world.res<engine::Assets<WmoModel>>()->get(h);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->groups.size(), kGroups);
    ASSERT_FALSE(m->submesh_groups.empty());
    EXPECT_LT(m->submesh_groups.back(), kGroups / 10);
}

// Memory running out inside the load is an error of the load, not an exception out of it.
TEST(WmoLoader, RunningOutOfMemoryIsALoadError) {
    Files f;
    f.files[group_path("world/wmo/test/hut", 0)] = many_batch_group(300, 40);
    const ByteVec root = root_with_texture(1, "Tex\\Wall.blp");
    quarnel_fixtures::AllocationCount count;
    count.stop_at = 64 * 1024;
    quarnel_fixtures::begin_allocation_count(count);
    auto m = f.load(root, "World/WMO/Test/Hut.WMO");
    quarnel_fixtures::end_allocation_count(count);
    EXPECT_TRUE(count.stopped);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().to_string(), "loading WMO World/WMO/Test/Hut.WMO: out of memory");
}

TEST(WmoLoader, CorruptFilesNeverCrash) {
    namespace inst = quarnel_fixtures::installation;
    const auto archives = inst::archives();
    std::map<std::string, ByteVec> wmo;
    for (const auto& a : archives)
        if (a.name == "wmo.MPQ")
            for (const auto& file : a.files) wmo[file.name] = file.data;
    const ByteVec root = wmo.at(std::string(inst::kWmoPath));
    const std::string stem(inst::kWmoPath.substr(0, inst::kWmoPath.size() - 4));
    const ByteVec group0 = wmo.at(stem + "_000.wmo"), group1 = wmo.at(stem + "_001.wmo");
    auto run = [&](const ByteVec& r, const ByteVec& g0, const ByteVec& g1) {
        Files f;
        f.files["mpq://world/wmo/testland/buildings/hut_000.wmo"] = g0;
        f.files["mpq://world/wmo/testland/buildings/hut_001.wmo"] = g1;
        auto m = f.load(r, "mpq://world/wmo/testland/buildings/hut.wmo");
        if (!m) return false;
        EXPECT_EQ(m->submeshes.size(), m->submesh_groups.size());
        for (const auto& l : m->liquids) {
            if (l) {
                EXPECT_TRUE(liquid_is_consistent(*l));
            }
        }
        if (m->collision) {
            for (uint32_t i : m->collision->indices) EXPECT_LT(i, m->collision->vertices.size());
        }
        return true;
    };
    ASSERT_TRUE(run(root, group0, group1));
    size_t loaded = 0;
    for (const auto& m : quarnel_fixtures::mutations(root, 0x3a0, 60)) loaded += run(m, group0, group1);
    for (const auto& m : quarnel_fixtures::mutations(group1, 0x3a1, 100)) loaded += run(root, group0, m);
    EXPECT_GT(loaded, 0u);
}

TEST(WmoLoader, TheInstallationsBuildingThroughTheAssetServer) {
    namespace inst = quarnel_fixtures::installation;
    const auto folder = std::filesystem::temp_directory_path() / ("quarnel-wmo-" + std::to_string(::getpid()));
    ASSERT_TRUE(inst::write_installation(folder));
    auto reader = quarnel_assets::MpqAssetReader::open(folder);
    ASSERT_TRUE(reader);
    auto chain = reader->chain();
    engine::World world;
    auto& server = world.insert_resource(engine::AssetServer());
    engine::init_asset<WmoModel>(world);
    engine::init_asset<engine::Image>(world);
    server.register_source("mpq", [chain] { return std::make_unique<quarnel_assets::MpqAssetReader>(chain); });
    server.register_loader(WmoModelLoader{});
    const auto h = server.load<WmoModel>(quarnel_assets::wmo_url(inst::kWmoPath));
    server.wait_idle();
    server.apply(world);
    ASSERT_EQ(server.load_state(h), engine::LoadState::Loaded) << server.load_error(h.id().untyped()).value_or("");
    const WmoModel* m = world.res<engine::Assets<WmoModel>>()->get(h);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->groups.size(), 2u);
    EXPECT_EQ(m->submeshes.size(), 4u);
    EXPECT_EQ(m->portals.size(), 1u);
    EXPECT_EQ(m->portal_refs.size(), 2u);
    EXPECT_EQ(m->groups[1].portal_start, 1u);
    EXPECT_EQ(m->doodad_sets.size(), 1u);
    EXPECT_EQ(m->doodad_owner, (std::vector<std::optional<uint16_t>>{0, 0, 1}));
    ASSERT_EQ(m->doodad_bases.size(), 3u);
    EXPECT_TRUE(m->doodad_bases[0].lights);  // both rooms are interior
    EXPECT_FALSE(m->liquids[0]);
    EXPECT_TRUE(m->liquids[1]);
    EXPECT_TRUE(m->collision);
    EXPECT_EQ(m->wmo_id, inst::kWmoId);
    EXPECT_EQ(m->material_ground_types, (std::vector<uint32_t>{1, 2}));
    for (const auto& s : m->submeshes) ASSERT_TRUE(s.texture);
    std::filesystem::remove_all(folder);
}

}  // namespace
