// Model entity assembly: which parts become entities, which go to the merge, and what a part
// entity carries (its label, tag, fade record and probe marker), and what a new animation host
// starts with.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string_view>
#include <variant>

#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/doodad_anim/gate.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace {

namespace qp = quarnel_world::placements;
namespace mm = quarnel_world::model_mat;
namespace gx = quarnel_world::static_gx;
namespace da = quarnel_world::doodad_anim;

struct Assembly {
    engine::World w;
    engine::CommandQueue q;
    engine::Commands cmds{w, q};
    mm::ModelMaterials cache;
    mm::MaterialStore store;
    engine::Assets<engine::Mesh> meshes;
    qp::StaticMerge merge;
    gx::StaticGx pass;
    da::UvAnimMaterials uv;
    da::TintAnimMaterials tint;
    quarnel_world::mat_anim_table::MatAnimTable table;
    std::vector<quarnel_assets::model::ModelSubmesh> parts;
    std::vector<qp::StaticForm> forms;
    qp::SharedObject object = std::make_shared<const quarnel_world::wmo_portal::pick::WorldObject>(
        quarnel_world::wmo_portal::pick::WorldObject{"mpq://crate.m2", "", 77, 0});

    quarnel_assets::model::ModelSubmesh& add_part(uint8_t blend, std::optional<uint16_t> geometry = std::nullopt) {
        auto s = std::make_shared<quarnel_m2::models::types::RenderSubmesh>();
        s->positions.resize(3);
        s->section_index = geometry;
        quarnel_assets::model::ModelSubmesh p;
        p.submesh = s;
        p.flags.blend_mode = blend;
        parts.push_back(p);
        forms.push_back({meshes.add(engine::Mesh{}), engine::Aabb{{0, 1, 0}, {1, 1, 1}}});
        return parts.back();
    }
    qp::ModelSpawn run(qp::AssemblyRequest r, bool with_merge, bool with_pass = false, bool fade_lane = true) {
        qp::AssemblyInputs in{cmds, cache, store, {}, with_pass ? &pass : nullptr, with_merge ? &merge : nullptr,
                              &uv, &table, &tint, fade_lane};
        r.parts = parts;
        r.static_forms = &forms;
        r.object = object;
        auto s = qp::spawn_model_entities(in, r);
        q.apply(w);
        return s;
    }
    const char* why(const qp::ModelSpawn& s, size_t i) {
        if (!s.part_entities[i]) return "";
        const auto* label = w.get<qp::EntityPathWhy>(*s.part_entities[i]);
        return label ? label->why : "?";
    }
};

engine::Entity entity(uint32_t i) { return engine::Entity{i, 0}; }

TEST(PlacementAssembly, PartsWithoutFormsAreSkippedAndBigStillPartsMerge) {
    Assembly a;
    a.add_part(0);
    a.add_part(2);  // blended: never merged
    a.add_part(0);
    a.forms.pop_back();  // no form built for the third part
    a.forms[0].box.reset();
    qp::AssemblyRequest r;
    r.fade = qp::FadeRecord{std::nullopt, glm::vec4(0, 0, 0, 20)};  // big
    r.merge_site = qp::MergeSite::tile_site({3, 4});
    const auto s = a.run(r, true);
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
    EXPECT_EQ(a.w.get<mm::DoodadFade>(e)->radius, 20.0f);
    // Blended parts rest and fade with the same material.
    EXPECT_EQ(a.w.get<mm::DoodadFade>(e)->opaque.id(), a.w.get<mm::DoodadFade>(e)->blend.id());
}

TEST(PlacementAssembly, AProbeSlotPinsPartsAndSharedGeometryStaysAnEntity) {
    Assembly a;
    a.add_part(0, 7);
    a.add_part(0, 7);
    a.add_part(1);
    qp::AssemblyRequest r;
    r.probe_slot = 5;
    r.fade = qp::FadeRecord{std::nullopt, glm::vec4(0, 0, 0, 2)};  // small, but pinned by the slot
    r.merge_site.kind = qp::MergeSite::Kind::Prop;
    r.merge_site.uid = 9;
    r.merge_site.slot = 5;
    r.merge_site.groups = std::make_shared<const std::vector<uint16_t>>();
    const auto s = a.run(r, true);
    ASSERT_TRUE(s.part_entities[0] && s.part_entities[1]);  // shared geometry: never merged
    EXPECT_FALSE(s.part_entities[2]);                       // pinned: merged though small
    ASSERT_EQ(a.merge.groups.size(), 1u);
    const auto& acc = a.merge.groups.begin()->second;
    EXPECT_EQ(acc.slots, (std::vector<uint32_t>{5}));
    EXPECT_EQ(acc.spheres[0].w, std::numeric_limits<float>::infinity());
    const auto e = *s.part_entities[0];
    EXPECT_EQ(a.w.get<engine::MeshTag>(e)->v, 63u | 5u << 6 | 1u << 30);  // bit 30: lit through probe slots
    EXPECT_TRUE(a.w.get<quarnel_world::mesh_tag::InteriorProbePayload>(e));
    EXPECT_FALSE(a.w.get<mm::DoodadFade>(e));
}


// The static-geometry pass gets the whole part: geometry, placement, texture, description, owner
// tile and the fade data of a small doodad; what it refuses stays an entity labelled so.
TEST(PlacementAssembly, DoodadPartsGoToTheStaticPassWithWhatItsCellsNeed) {
    Assembly a;
    engine::Assets<engine::Image> images;
    a.add_part(0).texture = images.add(engine::Image{});
    a.add_part(0).flags.env_mapped = 1;  // the pass declines environment maps
    a.add_part(2);                       // blended: never offered
    qp::AssemblyRequest r;
    r.transform.translation = {10, 0, 150};
    r.shade = mm::ShadeSel::Matte;
    r.fade = qp::FadeRecord{std::nullopt, glm::vec4(10, 0, 150, 2)};  // small
    r.local_centre = {0, 0.5f, 0};
    r.gx_site.kind = qp::GxSite::kDoodad;
    r.gx_site.tile = {32, 33};
    const auto s = a.run(r, false, true);
    EXPECT_FALSE(s.part_entities[0]);
    EXPECT_STREQ(a.why(s, 1), "gx-declined");
    EXPECT_STREQ(a.why(s, 2), "no-merge-transparent");
    EXPECT_EQ(a.pass.declines[0], 1u);
    EXPECT_EQ(a.pass.accepted, 1u);
    ASSERT_EQ(a.pass.cells.size(), 1u);
    const auto& [key, cell] = *a.pass.cells.begin();
    EXPECT_EQ(key, gx::grid_key({10, 0, 150}));
    ASSERT_EQ(cell.items.size(), 1u);
    const gx::GxItem& item = cell.items[0];
    EXPECT_EQ(item.owner, (gx::CellKey{32, 33}));
    EXPECT_EQ(item.geometry, a.parts[0].submesh);
    EXPECT_EQ(item.world_object, a.object);
    EXPECT_EQ(item.transform.translation, glm::vec3(10, 0, 150));
    EXPECT_EQ(item.texture, a.parts[0].texture->id());
    EXPECT_TRUE(item.part_box.has_value());
    EXPECT_TRUE(item.matte);
    EXPECT_FALSE(item.prop || item.wmo);
    ASSERT_EQ(item.fader_uid, std::optional<uint32_t>(77));
    const gx::GxFader& fader = cell.faders.at(77);
    ASSERT_EQ(fader.batches.size(), 1u);
    EXPECT_EQ(fader.batches[0].mesh.id(), a.forms[0].mesh.id());
    EXPECT_NE(fader.batches[0].resting.id(), fader.batches[0].fade_twin.id());
    EXPECT_EQ(fader.radius, 2.0f);
    EXPECT_EQ(fader.local_centre, glm::vec3(0, 0.5f, 0));

    // A big doodad goes without fade data; a small one with the fade lane off stays an entity.
    Assembly big;
    big.add_part(0);
    r.fade->sphere.w = 20;
    big.run(r, false, true);
    ASSERT_EQ(big.pass.cells.size(), 1u);
    EXPECT_TRUE(big.pass.cells.begin()->second.faders.empty());
    EXPECT_FALSE(big.pass.cells.begin()->second.items[0].fader_uid);
    Assembly unfaded;
    unfaded.add_part(0);
    r.fade->sphere.w = 7;  // 7 itself is small
    const auto u = unfaded.run(r, true, true, false);
    EXPECT_STREQ(unfaded.why(u, 0), "fader-lane-off");
    EXPECT_TRUE(unfaded.pass.cells.empty());
}

TEST(PlacementAssembly, BuildingGroupsAndPinnedPropsAreFiledUnderTheirBuilding) {
    Assembly a;
    a.object = std::make_shared<const quarnel_world::wmo_portal::pick::WorldObject>(
        quarnel_world::wmo_portal::pick::WorldObject{"mpq://hut.wmo", "", 42, 1});
    auto& inner = a.add_part(0);
    inner.flags.wmo_batch_class = 1;
    inner.flags.interior = 1;
    std::const_pointer_cast<quarnel_m2::models::types::RenderSubmesh>(inner.submesh)->emissive_color =
        std::array<uint8_t, 3>{1, 2, 3};
    a.add_part(1).flags.window = 1;
    a.add_part(0);  // past the group list
    qp::AssemblyRequest r;
    r.fade = qp::FadeRecord{std::nullopt, glm::vec4(0, 0, 0, std::numeric_limits<float>::infinity())};
    r.gx_site.kind = qp::GxSite::kWmo;
    r.gx_site.instance = entity(5);
    r.gx_site.part_groups = {3, 4};
    const auto s = a.run(r, false, true);
    EXPECT_FALSE(s.part_entities[0] || s.part_entities[1]);
    EXPECT_STREQ(a.why(s, 2), "wmo-no-group");
    ASSERT_TRUE(a.pass.wmo_cells.contains(entity(5)));
    const auto& items = a.pass.wmo_cells.at(entity(5)).items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].wmo->group, 3);
    EXPECT_EQ(items[0].wmo->batch_order, 1);
    EXPECT_EQ(items[0].wmo->batch_class, 1);  // an interior batch of an interior group
    EXPECT_EQ(items[0].wmo->sidn, (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_TRUE(items[0].wmo->interior);
    EXPECT_EQ(items[1].wmo->group, 4);
    EXPECT_EQ(items[1].wmo->batch_order, 2);
    EXPECT_TRUE(items[1].wmo->window);
    EXPECT_TRUE(items[1].cutout);
    EXPECT_EQ(items[0].owner, (gx::CellKey{0, 0}));

    // A prop with a probe slot is pinned: offered though small, filed with its slot and the groups
    // that list it. Without a slot a small prop is an exterior fader; without a building there is
    // no cell to file it under.
    const auto groups = std::make_shared<const std::vector<uint16_t>>(std::vector<uint16_t>{0, 1});
    qp::AssemblyRequest prop;
    prop.fade = qp::FadeRecord{std::nullopt, glm::vec4(0, 0, 0, 2)};
    prop.gx_site.kind = qp::GxSite::kProp;
    prop.gx_site.instance = entity(6);
    prop.gx_site.groups = groups;
    Assembly pinned, loose, homeless;
    for (auto* x : {&pinned, &loose, &homeless}) x->add_part(0);
    prop.probe_slot = 9;
    prop.gx_site.probe = true;
    prop.gx_site.slot = 9;
    EXPECT_FALSE(pinned.run(prop, false, true).part_entities[0]);
    ASSERT_TRUE(pinned.pass.prop_cells.contains(entity(6)));
    const auto& filed = pinned.pass.prop_cells.at(entity(6));
    ASSERT_EQ(filed.items.size(), 1u);
    EXPECT_EQ(filed.items[0].prop->probe_slot, 9);
    EXPECT_TRUE(filed.items[0].prop->interior);
    EXPECT_EQ(*filed.referrer_sets.at(filed.items[0].prop->region), *groups);
    prop.probe_slot.reset();
    prop.gx_site.probe = false;
    const auto l = loose.run(prop, false, true);
    EXPECT_STREQ(loose.why(l, 0), "exterior-fader-prop");
    EXPECT_EQ(loose.pass.declines[3], 1u);
    prop.gx_site.instance.reset();
    prop.probe_slot = 9;
    const auto h = homeless.run(prop, false, true);
    EXPECT_STREQ(homeless.why(h, 0), "gx-declined");
    EXPECT_TRUE(homeless.pass.prop_cells.empty());
}

// A part whose colour runs on its own loop is drawn as an entity with a tint lane on both of its
// materials; a colour track without a loop length arms nothing; per-sequence colours are driven by
// the placement's host.
TEST(PlacementAssembly, TintLanesArmOnBothMaterialsFromTheLoopOrTheHost) {
    Assembly a;
    auto curve = std::make_shared<quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec3>>();
    curve->keys = {{0.0f, {1, 0, 0}}, {1.0f, {0, 1, 0}}};
    curve->loop_len = 1.0f;
    curve->looping = true;
    a.add_part(0).colour_global = curve;
    auto still = std::make_shared<quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec3>>(*curve);
    still->loop_len = 0;
    a.add_part(0).colour_global = still;
    qp::AssemblyRequest r;
    r.fade = qp::FadeRecord{std::nullopt, glm::vec4(0, 0, 0, 2)};
    r.gx_site.kind = qp::GxSite::kDoodad;
    const auto s = a.run(r, false, true);
    ASSERT_TRUE(s.part_entities[0]);
    EXPECT_STREQ(a.why(s, 0), "no-merge-anim");
    const auto* fade = a.w.get<mm::DoodadFade>(*s.part_entities[0]);
    ASSERT_TRUE(fade);
    ASSERT_EQ(a.tint.entries.size(), 2u);
    EXPECT_TRUE(a.tint.entries.contains(mm::lane_id(fade->opaque.id())));
    EXPECT_TRUE(a.tint.entries.contains(mm::lane_id(fade->blend.id())));
    const auto& entry = a.tint.entries.at(mm::lane_id(fade->opaque.id()));
    ASSERT_TRUE(std::holds_alternative<da::TintAnimEntry::Loop>(entry.source));
    EXPECT_EQ(std::get<da::TintAnimEntry::Loop>(entry.source).curve, curve);
    EXPECT_NE(entry.slot, 0);
    const auto* marker = a.w.get<da::AnimMatPart>(*s.part_entities[0]);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->material, mm::lane_id(fade->opaque.id()));
    // The loop-less colour part is animated all the same: the pass does not take it, and it arms
    // no lane.
    ASSERT_TRUE(s.part_entities[1]);
    EXPECT_STREQ(a.why(s, 1), "no-merge-anim");
    EXPECT_FALSE(a.w.get<da::AnimMatPart>(*s.part_entities[1]));

    // Per-sequence colours follow the placement's animation host.
    Assembly hosted;
    quarnel_assets::m2::M2Model rig;
    rig.joints.resize(1);
    rig.animations.emplace();
    rig.animations->global_bones.resize(1);  // a global sequence moves the rig: it gets a host
    hosted.add_part(0).colour_seq = std::make_shared<quarnel_m2::models::key_anim::SeqLoops<quarnel_m2::Vec3>>();
    r.rig = &rig;
    const auto h = hosted.run(r, false, true);
    ASSERT_TRUE(h.host && h.part_entities[0]);
    EXPECT_STREQ(hosted.why(h, 0), "no-merge-anim");
    ASSERT_FALSE(hosted.tint.entries.empty());
    for (const auto& [material, e] : hosted.tint.entries) {
        ASSERT_TRUE(std::holds_alternative<da::TintAnimEntry::Seq>(e.source));
        EXPECT_EQ(std::get<da::TintAnimEntry::Seq>(e.source).host, h.host->entity);
    }
    EXPECT_TRUE(hosted.w.get<da::AnimMatPart>(*h.part_entities[0]));

    // The host's record is the pose's own anchors: a billboarded card's joint is among them.
    Assembly carded;
    carded.add_part(0);
    carded.add_part(0).billboard = quarnel_assets::model::BillboardInfo{};
    const auto c = carded.run(r, false, true);
    ASSERT_TRUE(c.host);
    ASSERT_EQ(c.host->anchors.size(), 1u);
    EXPECT_EQ(c.host->anchors[0].first, 0u);
    EXPECT_EQ(c.host->anchor(0), c.host->anchors[0].second);
}

// UV lanes: per-sequence tracks are played by the placement's host, so without a host they arm
// nothing and the part carries no animated-material marker; a free-running loop arms a loop lane
// on both materials with or without a host.
TEST(PlacementAssembly, UvLanesFollowTheHostOrAFreeRunningLoop) {
    using quarnel_m2::models::key_anim::KeyAnim;
    using quarnel_m2::models::key_anim::SeqLoops;
    auto loop = std::make_shared<KeyAnim<quarnel_m2::Vec2>>();
    loop->keys = {{0.0f, {0, 0}}, {1.0f, {1, 0}}};
    loop->loop_len = 1.0f;
    loop->looping = true;
    auto offsets = std::make_shared<SeqLoops<quarnel_m2::Vec2>>();
    auto turns = std::make_shared<SeqLoops<quarnel_m2::Vec4>>();
    enum class Kind { None, Loop, Host };
    struct Case {
        const char* name;
        bool host, offset_seq, rotation_seq, free_loop;
        Kind kind;
        bool affine;
    };
    const Case cases[] = {
        {"offsets per sequence, no host", false, true, false, false, Kind::None, false},
        {"rotation per sequence, no host", false, false, true, false, Kind::None, false},
        {"offsets per sequence and a loop, no host", false, true, false, true, Kind::Loop, false},
        {"offsets per sequence with a host", true, true, false, false, Kind::Host, false},
        {"rotation per sequence with a host", true, false, true, false, Kind::Loop, true},
        {"a loop with a host", true, false, false, true, Kind::Loop, false},
    };
    quarnel_assets::m2::M2Model rig;
    rig.joints.resize(1);
    rig.animations.emplace();
    rig.animations->global_bones.resize(1);  // a global sequence moves the rig: it gets a host
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Assembly a;
        auto& part = a.add_part(0);
        if (c.offset_seq) part.uv_offset_seq = offsets;
        if (c.rotation_seq) part.uv_rotation_seq = turns;
        if (c.free_loop) part.uv_offset_global = loop;
        qp::AssemblyRequest r;
        r.fade = qp::FadeRecord{std::nullopt, glm::vec4(0, 0, 0, 2)};
        if (c.host) r.rig = &rig;
        const auto s = a.run(r, false);
        ASSERT_EQ(s.host.has_value(), c.host);
        ASSERT_TRUE(s.part_entities[0]);
        const auto* marker = a.w.get<da::AnimMatPart>(*s.part_entities[0]);
        if (c.kind == Kind::None) {
            EXPECT_TRUE(a.uv.entries.empty());
            EXPECT_FALSE(marker);
            continue;
        }
        const auto* fade = a.w.get<mm::DoodadFade>(*s.part_entities[0]);
        ASSERT_TRUE(fade && marker);
        EXPECT_EQ(marker->material, mm::lane_id(fade->opaque.id()));
        ASSERT_EQ(a.uv.entries.size(), 2u);
        for (const auto id : {fade->opaque.id(), fade->blend.id()}) {
            ASSERT_TRUE(a.uv.entries.contains(mm::lane_id(id)));
            const auto& entry = a.uv.entries.at(mm::lane_id(id));
            if (c.kind == Kind::Host) {
                ASSERT_TRUE(std::holds_alternative<da::UvLoop::Host>(entry.lane.v));
                EXPECT_EQ(std::get<da::UvLoop::Host>(entry.lane.v).host, s.host->entity);
            } else {
                ASSERT_TRUE(std::holds_alternative<da::UvLoop::Loop>(entry.lane.v));
                EXPECT_EQ(std::get<da::UvLoop::Loop>(entry.lane.v).translation, c.free_loop ? loop : nullptr);
            }
            EXPECT_EQ(entry.transform.has_value(), c.affine);
        }
    }
}

// A prop whose idle clip makes sounds gets a host even though nothing moves it, so the doodad
// sound events can read its clips; a still, silent prop gets none.
TEST(PlacementAssembly, APropArmedOnlyForSoundsGetsAHost) {
    for (const char* id : {"$DSL", "$XYZ"}) {
        Assembly a;
        quarnel_assets::m2::M2Model rig;
        rig.joints.resize(1);
        rig.animations.emplace();
        quarnel_assets::model::anims::ClipEvent ev;
        std::memcpy(ev.identifier.data(), id, 4);
        quarnel_assets::model::anims::AnimClip stand;
        stand.duration = 2.0f;
        stand.node = 1;
        stand.events = std::make_shared<const std::vector<quarnel_assets::model::anims::ClipEvent>>(1, ev);
        rig.animations->clips = {stand};
        a.add_part(0);
        qp::AssemblyRequest r;
        r.rig = &rig;
        const auto s = a.run(r, false);
        const bool sounds = std::string_view(id) == "$DSL";
        ASSERT_EQ(s.host.has_value(), sounds) << id;
        if (!sounds) continue;
        EXPECT_TRUE(a.w.get<quarnel_assets::model::anims::ModelAnimations>(s.host->entity)) << "the clips for the sound events";
        const auto* host = a.w.get<da::DoodadAnimHost>(s.host->entity);
        ASSERT_TRUE(host);
        EXPECT_EQ(host->clip, (std::optional<std::pair<engine::AnimationNodeIndex, float>>{{1, 2.0f}}));
        EXPECT_EQ(host->variation, std::optional<uint16_t>(0));
    }
}

// A new host is asleep since its spawn time and stands in the room of its building: with the camera
// inside that building it wakes without a window, though it has no drawable part to follow.
TEST(PlacementAssembly, AHostStartsAsleepAtItsSpawnTimeInItsRoom) {
    namespace wp = quarnel_world::wmo_portal;
    Assembly a;
    quarnel_assets::m2::M2Model rig;
    rig.joints.resize(1);
    rig.animations.emplace();
    rig.animations->global_bones.resize(1);
    a.add_part(0);
    a.forms.clear();  // the part has no form yet: the host has no drawable part
    wp::WmoPortalInstance inst;
    inst.visible = {true};
    const auto building = a.w.spawn(inst);
    qp::AssemblyRequest r;
    r.rig = &rig;
    r.start_phase = 12.5f;
    r.fade = qp::FadeRecord{std::pair{building, std::make_shared<const std::vector<uint16_t>>(1, uint16_t(0))},
                            glm::vec4(0, 0, -20, 10)};
    const auto s = a.run(r, false);
    ASSERT_TRUE(s.host);
    const auto* host = a.w.get<da::DoodadAnimHost>(s.host->entity);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->started, 12.5f);
    EXPECT_EQ(host->slept_at, 12.5f);
    EXPECT_EQ(host->room, building);
    EXPECT_TRUE(host->parts.empty());
    EXPECT_FALSE(host->awake);

    a.w.spawn(engine::GlobalTransform{}, engine::Projection{}, quarnel_world::view::WorldCamera{});  // looking along -z
    a.w.insert_resource(wp::CameraInteriorClaim{wp::InteriorClaim{wp::WmoRoom{building, 0}, false}});
    a.w.insert_resource(wp::ExteriorWindows{std::vector<wp::NdcRect>{}});  // indoors, no window
    engine::CommandQueue q;
    engine::Commands cmds(a.w, q);
    da::gate_doodad_anim(a.w, cmds, 13.0f);
    q.apply(a.w);
    EXPECT_TRUE(a.w.get<da::DoodadAnimHost>(s.host->entity)->awake);
}

}  // namespace
