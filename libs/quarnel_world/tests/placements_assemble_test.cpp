// Model entity assembly: which parts become entities, which go to the merge, and what a part
// entity carries (its label, tag, fade record and probe marker).
#include <gtest/gtest.h>

#include <limits>

#include "engine/ecs/world.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/placements/assemble.hpp"

namespace {

namespace qp = quarnel_world::placements;
namespace mm = quarnel_world::model_mat;

// Runs model entity assembly against a bare world and checks where each part ends up: its own
// entity, the static merge, or nowhere. A test adds parts, then forms matched to them by index,
// fills a request and calls run, which returns the spawn result once the queued commands have
// reached the world. The merge, caches and queue are members, so their contents can be inspected
// after the call and would build up over repeated runs.
struct Assembly {
    engine::World w;
    engine::CommandQueue q;
    // Takes the world and queue above, so it has to stay declared after them: members are
    // initialised in declaration order.
    engine::Commands cmds{w, q};
    mm::ModelMaterials cache;
    mm::MaterialStore store;
    engine::Assets<engine::Mesh> meshes;
    qp::StaticMerge merge;
    std::vector<quarnel_assets::model::ModelSubmesh> parts;
    std::vector<qp::StaticForm> forms;

    // The geometry number marks parts that share one section. Two parts with the same number are
    // kept out of the merge, while nullopt leaves a part free to merge.
    void add_part(uint8_t blend, std::optional<uint16_t> geometry = std::nullopt) {
        auto s = std::make_shared<quarnel_m2::models::types::RenderSubmesh>();
        s->positions.resize(3);
        s->section_index = geometry;
        quarnel_assets::model::ModelSubmesh p;
        p.submesh = s;
        p.flags.blend_mode = blend;
        parts.push_back(p);
    }
    qp::ModelSpawn run(qp::AssemblyRequest r, bool with_merge) {
        // A null merge pointer means there is no merge to fold parts into.
        qp::AssemblyInputs in{cmds, cache, store, {}, nullptr, with_merge ? &merge : nullptr};
        r.parts = parts;
        r.static_forms = &forms;
        r.object = std::make_shared<const quarnel_world::wmo_portal::pick::WorldObject>();
        auto s = qp::spawn_model_entities(in, r);
        // Spawns are only queued until this point. Without it the returned entity ids would have
        // no components for the tests to read.
        q.apply(w);
        return s;
    }
};

TEST(PlacementAssembly, PartsWithoutFormsAreSkippedAndBigStillPartsMerge) {
    Assembly a;
    a.add_part(0);
    a.add_part(2);  // blended: never merged
    a.add_part(0);  // no form built for it
    a.forms.push_back({a.meshes.add(engine::Mesh{}), std::nullopt});
    // Only two forms exist for three parts, so the part at index 2 is the one without a form.
    a.forms.push_back({a.meshes.add(engine::Mesh{}), engine::Aabb{{0, 1, 0}, {1, 1, 1}}});
    qp::AssemblyRequest r;
    r.fade = qp::FadeRecord{std::nullopt, glm::vec4(0, 0, 0, 20)};  // big
    r.merge_site = qp::MergeSite::tile_site({3, 4});
    const auto s = a.run(r, true);
    // The result keeps one slot for each part, so indices still match the request. A merged part
    // and a skipped part both leave an empty slot; only the batch count below tells them apart.
    ASSERT_EQ(s.part_entities.size(), 3u);
    EXPECT_FALSE(s.part_entities[0]);  // merged
    ASSERT_TRUE(s.part_entities[1]);
    EXPECT_FALSE(s.part_entities[2]);
    EXPECT_EQ(s.entities, (std::vector<engine::Entity>{*s.part_entities[1]}));
    EXPECT_EQ(a.merge.batches, 1u);
    const auto e = *s.part_entities[1];
    EXPECT_STREQ(a.w.get<qp::EntityPathWhy>(e)->why, "gx-off");
    EXPECT_EQ(a.w.get<engine::MeshTag>(e)->v, 63u);
    EXPECT_TRUE(a.w.get<engine::NoAutoAabb>(e));
    ASSERT_TRUE(a.w.get<mm::DoodadFade>(e));
    // The radius is the w of the sphere given in the fade record.
    EXPECT_EQ(a.w.get<mm::DoodadFade>(e)->radius, 20.0f);
    // Blended parts rest and fade with the same material.
    EXPECT_EQ(a.w.get<mm::DoodadFade>(e)->opaque.id(), a.w.get<mm::DoodadFade>(e)->blend.id());
}

TEST(PlacementAssembly, AProbeSlotPinsPartsAndSharedGeometryStaysAnEntity) {
    Assembly a;
    a.add_part(0, 7);
    a.add_part(0, 7);
    a.add_part(1);
    for (int i = 0; i < 3; ++i) a.forms.push_back({a.meshes.add(engine::Mesh{}), std::nullopt});
    qp::AssemblyRequest r;
    r.probe_slot = 5;
    // A radius of 2 would be too small to merge on its own, where the 20 of the earlier case is
    // enough.
    r.fade = qp::FadeRecord{std::nullopt, glm::vec4(0, 0, 0, 2)};  // small, but pinned by the slot
    r.merge_site.kind = qp::MergeSite::Kind::Prop;
    r.merge_site.uid = 9;
    r.merge_site.slot = 5;
    r.merge_site.groups = std::make_shared<const std::vector<uint16_t>>();
    const auto s = a.run(r, true);
    ASSERT_TRUE(s.part_entities[0] && s.part_entities[1]);  // shared geometry: never merged
    EXPECT_FALSE(s.part_entities[2]);                       // pinned: merged though small
    // Only the part with blend mode 1 arrives here, so there is one group with one sphere.
    ASSERT_EQ(a.merge.groups.size(), 1u);
    const auto& acc = a.merge.groups.begin()->second;
    EXPECT_EQ(acc.slots, (std::vector<uint32_t>{5}));
    // The pinned part gets an infinite radius in place of the record's 2, and the parts that stay
    // entities get no fade record either.
    EXPECT_EQ(acc.spheres[0].w, std::numeric_limits<float>::infinity());
    const auto e = *s.part_entities[0];
    // The shift binds before the or: 5 << 6 is 320, and with the low six bits set the tag is 383.
    EXPECT_EQ(a.w.get<engine::MeshTag>(e)->v, 63u | 5u << 6);  // bit 30 stays the interior-fog bit
    EXPECT_TRUE(a.w.get<quarnel_world::mesh_tag::InteriorProbePayload>(e));
    EXPECT_FALSE(a.w.get<mm::DoodadFade>(e));
}

}  // namespace
