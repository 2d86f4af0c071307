// Damaged WMO roots and groups through every reader built on the chunk reader.
#include <gtest/gtest.h>

#include "quarnel_formats/models/collision.hpp"
#include "quarnel_formats/models/wmo/group.hpp"
#include "quarnel_formats/models/wmo/root.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::ByteWriter;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;
using namespace quarnel_formats::models;

// Fills the chunks the root parser reads, so that damage can land in names, materials, doodads,
// portals or the skybox. The MODD record is 40 bytes, 4 + 12 + 24, because a shorter one would not
// count as a doodad.
ByteVec sample_root() {
    ByteWriter mopt, mopr, modd;
    mopt.u16(0).u16(4).f32(0).f32(0).f32(1).f32(0);
    mopr.u16(0).u16(1).u16(1).u16(0);
    modd.u32(0).f32(1).f32(2).f32(3).zeros(24);
    quarnel_fixtures::MomtSpec m;
    m.flags = 0x15;
    m.texture1 = 0;
    return quarnel_fixtures::wmo_root_file(
        2,
        concat({chunk("MOTX", quarnel_fixtures::name_blob({"a.blp"})), chunk("MOMT", quarnel_fixtures::momt_entry(m)),
                chunk("MODN", quarnel_fixtures::name_blob({"tree.mdx"})), chunk("MODD", modd.data()),
                chunk("MOPV", quarnel_fixtures::vec3s({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}})),
                chunk("MOPT", mopt.data()), chunk("MOPR", mopr.data()), chunk("MOSB", quarnel_fixtures::name_blob({"sky.mdx"}))}),
        {0x2000, 0x8});
}

// The undamaged lists agree with each other: four vertices with four normals, texture coordinates
// (32 / 8) and colours (16 / 4), and six indices for the two MOPY triangles and the two batches. A
// mismatch met in the test therefore comes from the mutation.
ByteVec sample_group() {
    quarnel_fixtures::MogpSpec spec;
    spec.flags = 0x2000;
    spec.portal_count = 1;
    spec.trans_batches = 1;
    // The liquid has 3 by 3 vertices around 2 by 2 tiles, hence nine vertices from the loop and
    // four tile bytes. The largest first value is 8 * 20 = 160, which still fits a byte.
    quarnel_fixtures::MliqSpec liquid{3, 3, 2, 2, {0, 0, 0}, 0, {}, {0, 0x0F, 0x84, 1}};
    for (int i = 0; i < 9; ++i) liquid.vertices.push_back({uint8_t(i * 20), float(i)});
    spec.subchunks = concat({chunk("MOPY", ByteVec{0x04, 0, 0x02, 0}), chunk("MOVI", quarnel_fixtures::u16s({0, 1, 2, 2, 1, 3})),
                             chunk("MOVT", quarnel_fixtures::vec3s({{5, 5, 0}, {12, 5, 0}, {5, 12, 1}, {1, 1, 1}})),
                             chunk("MONR", quarnel_fixtures::vec3s({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}})),
                             chunk("MOTV", ByteVec(32, 0)), chunk("MOCV", ByteVec(16, 0)),
                             chunk("MOBA", concat({quarnel_fixtures::moba_entry(0, 3, 0), quarnel_fixtures::moba_entry(3, 3, 0)})),
                             chunk("MOLR", quarnel_fixtures::u16s({1})), chunk("MLIQ", quarnel_fixtures::mliq_payload(liquid))});
    return quarnel_fixtures::wmo_group_file(spec);
}

// One side is damaged at a time: each mutated root meets the good group, then each mutated group
// meets the good root. A failure thus points at the reader of the damaged side.
TEST(WmoModelsMutation, DamagedRootsAndGroupsNeverCrash) {
    const auto good_root = *wmo::root::parse_wmo_root(sample_root());
    size_t roots = 0, groups = 0;
    for (const auto& m : quarnel_fixtures::mutations(sample_root(), 0x7007)) {
        // The budget comes from the mutant's own size and lives until the iteration ends, so it
        // covers the calls made below and not just the parse.
        quarnel_fixtures::AllocationBudget budget(m.size());
        auto root = wmo::root::parse_wmo_root(m);
        (void)wmo::root::wmo_root_id(m);
        // A damaged root may be refused. One that parses is used further, since bad values it kept
        // would only show when a group looks up its materials and portals.
        if (!root) continue;
        ++roots;
        (void)root->material_diff_colors();
        (void)wmo::group::wmo_group_submeshes(sample_group(), *root);
    }
    for (const auto& m : quarnel_fixtures::mutations(sample_group(), 0x6006)) {
        quarnel_fixtures::AllocationBudget budget(m.size());
        auto subs = wmo::group::wmo_group_submeshes(m, good_root);
        // Damage to these groups may leave fewer submeshes or none, but must not turn into an
        // error. Failing here ends the test at the first such mutant.
        ASSERT_TRUE(subs);
        // Submesh indices count within the submesh's own positions, so one at or past their number
        // would make a renderer read outside the list.
        for (const auto& s : *subs)
            for (uint32_t i : s.indices) ASSERT_LT(i, s.positions.size());
        if (!subs->empty()) ++groups;
        (void)wmo::group::wmo_group_header(m);
        (void)wmo::group::wmo_group_light_refs(m);
        if (auto l = wmo::group::wmo_group_liquid_mesh(m)) {
            for (uint32_t i : l->indices) ASSERT_LT(i, l->positions.size());
        }
        if (auto f = wmo::group::wmo_group_footprint_tris(m)) {
            // Indices stay as stored (users check them); the lists stay in step.
            ASSERT_EQ(f->indices.size(), 3 * f->face_flags.size());
            ASSERT_EQ(f->face_materials.size(), f->face_flags.size());
            ASSERT_EQ(f->colors.size(), f->vertices.size());
        }
        // Both collision calls write to the same two lists, so the checks after them cover the
        // combined result: whole triangles, with each index inside the shared vertices.
        std::vector<std::array<float, 3>> v;
        std::vector<uint32_t> idx;
        collision::accumulate_wmo_group_collision(m, v, idx);
        collision::accumulate_wmo_group_camera_only_collision(m, v, idx);
        ASSERT_EQ(idx.size() % 3, 0u);
        for (uint32_t i : idx) ASSERT_LT(i, v.size());
    }
    // Guards against an empty pass: if every mutant were rejected or gave no submeshes, the checks
    // inside the loops would hold without testing anything.
    EXPECT_GT(roots, 0u);
    EXPECT_GT(groups, 0u);
}

}  // namespace
