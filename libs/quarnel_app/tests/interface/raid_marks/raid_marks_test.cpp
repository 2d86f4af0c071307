// The raid target icons over units: one icon entity per set icon on a known unit without a health
// plate, kept while the icon stays on its unit, each with its own cell of the atlas, over the
// head anchor and lifted over the name label, facing the camera.
#include <gtest/gtest.h>

#include <cstring>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/raid_marks/raid_marks.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_party/raid_targets.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_world/view.hpp"

namespace interface_raid_marks_raid_marks_test_file {

namespace {

namespace rm = quarnel_app::raid_marks;
namespace qnet = quarnel_app::net;
using quarnel_app::ui_party::GroupState;

constexpr uint64_t kOgre = 0xF130000100000001ull, kImp = 0xF130000200000002ull;

// A small world whose two systems are stepped by hand. It holds neither VPlates nor Nameplates, so
// tests that do not insert them also cover the systems running without those resources.
struct MarkWorld {
    engine::World w;
    engine::SystemId drive, place;
    glm::quat camera = glm::angleAxis(0.7f, glm::vec3(0, 1, 0));
    MarkWorld() {
        w.insert_resource(GroupState{});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(rm::RaidMarks{});
        w.insert_resource(engine::Assets<engine::Mesh>{});
        engine::Transform eye;
        eye.rotation = camera;
        w.spawn(eye, quarnel_world::view::WorldCamera{});
        drive = w.register_system("drive", &rm::drive_raid_marks);
        place = w.register_system("place", &rm::place_raid_marks);
    }
    engine::Entity unit(uint64_t guid, glm::vec3 at, float fallback) {
        engine::Transform t;
        t.translation = at;
        const auto e = w.spawn(t, quarnel_app::entities::equipment::OverheadFallback{fallback});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    void mark(size_t icon, uint64_t guid) { w.res_mut<GroupState>()->raid_targets[icon] = guid; }
    // Both systems run in this order in one step, so a mark set before the call has its icon
    // created and placed after it. A failed ASSERT_TRUE leaves this function but not the test that
    // called it.
    void frame() {
        ASSERT_TRUE(w.run_system(drive));
        ASSERT_TRUE(w.run_system(place));
    }
    std::optional<engine::Entity> icon(size_t i) {
        const auto& m = w.res<rm::RaidMarks>()->marks[i];
        return m ? std::optional(m->billboard) : std::nullopt;
    }
    // Counts entities in the world, not entries in marks, so an icon left behind after its mark
    // went would show up.
    size_t icons() { return w.query<engine::Entity, engine::With<rm::RaidMarkBillboard>>().count(); }
};

TEST(RaidMarks, IconsFollowTheirUnitsAndMoveWithTheMark) {
    MarkWorld t;
    t.unit(kOgre, {1, 0, 0}, 2.0f);
    t.unit(kImp, {5, 0, 0}, 0.8f);
    t.mark(3, kOgre);
    t.frame();
    const auto first = t.icon(3);
    ASSERT_TRUE(first);
    t.frame();
    EXPECT_EQ(t.icon(3), first) << "the same unit keeps its icon entity";
    t.mark(3, kImp);
    t.frame();
    ASSERT_TRUE(t.icon(3));
    EXPECT_NE(t.icon(3), first);
    // Moving the mark replaces the entity instead of re-aiming it; the old one has to be
    // despawned, or two icons would remain for one mark.
    EXPECT_FALSE(t.w.alive(*first));
    EXPECT_EQ(t.icons(), 1u);

    t.mark(5, kOgre);
    t.frame();
    EXPECT_EQ(t.icons(), 2u);
    const auto& meshes = t.w.res<rm::RaidMarks>()->meshes;
    ASSERT_TRUE(meshes[3] && meshes[5]);
    // Meshes are stored per icon index and each shows its own atlas cell, so two icons must not
    // share a handle.
    EXPECT_NE(t.w.get<engine::Mesh3d>(*t.icon(5))->h, t.w.get<engine::Mesh3d>(*t.icon(3))->h);

    // Two ways to lose an icon: guid 0 unsets the mark, while the other mark stays set but has no
    // entity to follow.
    t.mark(5, 0);
    t.mark(3, 0xF1300000DEADBEEFull);  // a unit the index does not know
    t.frame();
    EXPECT_EQ(t.icons(), 0u);
}

TEST(RaidMarks, AHealthPlateHidesTheIconUntilItGoes) {
    MarkWorld t;
    const auto ogre = t.unit(kOgre, {1, 0, 0}, 2.0f);
    t.mark(0, kOgre);
    t.w.insert_resource(quarnel_app::vplates::VPlates{{ogre}});
    t.frame();
    EXPECT_EQ(t.icons(), 0u);
    // The raid target was never unset, so the icon returns on the next frame with no new mark.
    t.w.res_mut<quarnel_app::vplates::VPlates>()->plates.clear();
    t.frame();
    EXPECT_EQ(t.icons(), 1u);
}

TEST(RaidMarks, IconSitsOnTheHeadAnchorLiftedOverTheLabelAndFacesTheCamera) {
    struct Case {
        float height;
        // No value means the unit has no label and gets no lift, while a label with zero lines
        // still lifts: 0.2 at height 3.5.
        std::optional<size_t> lines;
        float lift;
    };
    // Anchors from the fallback height: 1.25 × the fallback above the unit.
    const Case cases[] = {{3.0f, 2, 0.6f}, {8.0f, 1, 1.2f}, {3.0f, std::nullopt, 0.0f}, {3.5f, 0, 0.2f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(rm::label_lift(c.height, c.lines), c.lift) << c.height;
        MarkWorld t;
        // Undoes the 1.25 factor so that the anchor lands on c.height: 3.0 / 1.25 = 2.4. With the
        // unit at y = 2 and a lift of 0.6, the icon is expected at 5.6.
        const auto ogre = t.unit(kOgre, {1, 2, 3}, c.height / 1.25f);
        if (c.lines) {
            quarnel_app::nameplates::Nameplates labels;
            labels.plates[ogre] = {engine::Entity{}, std::vector<std::string>(*c.lines), {}};
            t.w.insert_resource(std::move(labels));
        }
        t.mark(2, kOgre);
        t.frame();
        ASSERT_TRUE(t.icon(2));
        const auto& placed = *t.w.get<engine::Transform>(*t.icon(2));
        EXPECT_NEAR(placed.translation.y, 2.0f + c.height + c.lift, 1e-4f) << c.height;
        EXPECT_EQ(glm::vec2(placed.translation.x, placed.translation.z), glm::vec2(1, 3));
        EXPECT_EQ(placed.rotation, t.camera);
        EXPECT_EQ(placed.scale, glm::vec3(1.0f));
        // No transform propagation runs in frame, so the systems themselves have to write the
        // global transform for the icon to be right in the same frame.
        EXPECT_EQ(t.w.get<engine::GlobalTransform>(*t.icon(2))->translation(), placed.translation);
    }
}

TEST(RaidMarks, IconQuadTakesItsAtlasCellAndTheMaterialShowsBothFacesUnlit) {
    const engine::Mesh m = rm::icon_mesh(5);
    const auto* uv = m.bytes_of(engine::mesh_attr::UV0);
    ASSERT_TRUE(uv);
    std::vector<glm::vec2> uvs(uv->size() / sizeof(glm::vec2));
    std::memcpy(uvs.data(), uv->data(), uv->size());
    // Four columns of width 0.25: icon 5 falls in column 5 % 4 = 1 and row 5 / 4 = 1, so both
    // coordinates run from 0.25 to 0.5.
    EXPECT_EQ(uvs, (std::vector<glm::vec2>{{0.25f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.5f}}));
    EXPECT_EQ(m.indices(), (std::vector<uint32_t>{0, 1, 3, 3, 1, 2}));
    const auto box = m.compute_aabb();
    ASSERT_TRUE(box);
    // The origin is the middle of the bottom edge, so the quad stands on its anchor instead of
    // being centred on it.
    EXPECT_EQ(box->min(), glm::vec3(-0.5f, 0.0f, 0.0f));
    EXPECT_EQ(box->max(), glm::vec3(0.5f, 1.0f, 0.0f));

    const engine::StandardMaterial mat = rm::icon_material({});
    EXPECT_EQ(mat.base_color, glm::vec4(1.0f));
    EXPECT_EQ(mat.alpha, engine::AlphaMode::Blend);
    EXPECT_TRUE(mat.unlit && mat.double_sided && !mat.cull_back);
}

TEST(RaidMarks, TheServersListReplacesTheIconsAndOneUpdateSetsOne) {
    namespace group = quarnel_protocol::messages::group;
    GroupState g;
    // A leftover mark that the list does not mention; it has to be zero afterwards.
    g.raid_targets[7] = 99;
    // Index 9 lies past the eight icons, so that pair is dropped while the other two are applied.
    quarnel_app::ui_party::apply_raid_targets(g, group::RaidTargetList{{{1, kOgre}, {4, kImp}, {9, 5}}});
    EXPECT_EQ(g.raid_targets, (std::array<uint64_t, 8>{0, kOgre, 0, 0, kImp, 0, 0, 0}));
    quarnel_app::ui_party::apply_raid_target(g, group::RaidTargetSet{1, 0});
    // Icon 200 is out of range as well and changes nothing; the update before it cleared icon 1
    // and left icon 4 alone.
    quarnel_app::ui_party::apply_raid_target(g, group::RaidTargetSet{200, 7});
    EXPECT_EQ(g.raid_targets, (std::array<uint64_t, 8>{0, 0, 0, 0, kImp, 0, 0, 0}));
}

}  // namespace
}  // namespace interface_raid_marks_raid_marks_test_file
