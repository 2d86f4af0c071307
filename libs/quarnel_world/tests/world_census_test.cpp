/*
 * Tests the world census, which reduces a world to a report of counts and short labels. Plain
 * CensusWorld records, filled by hand or gathered from a live world's components and resources, go
 * through take, which sorts parts by kind and checks them against the entities that placements
 * own. Asset churn takes another path: counters registered on an app add up modifications over its
 * updates, and the report lists their totals. The hand-filled cases pin the counting rules, the
 * live one that gathering finds the right components.
 */
#include "quarnel_world/world_census.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/ribbons/trail.hpp"
#include "quarnel_world/sky/plugin.hpp"
#include "quarnel_world/skybox/plugin.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace {

namespace wc = quarnel_world::world_census;
using engine::Entity;

Entity ent(uint32_t i) { return Entity{i, 0}; }

wc::PartRecord part(uint32_t e, wc::OwnerKind kind, std::optional<wc::WorldObjectRef> obj = {},
                    std::optional<std::string> why = {}) {
    wc::PartRecord p;
    p.entity = ent(e);
    p.kind = kind;
    p.object = std::move(obj);
    p.why = std::move(why);
    p.bounded = true;
    return p;
}

TEST(WorldCensus, EmptyWorldGivesZerosAndTheFourKinds) {
    auto r = wc::take({});
    EXPECT_EQ(r.parts_total, 0u);
    EXPECT_TRUE(r.path_reasons.empty() && r.stray_objects.empty() && r.churn.empty());
    EXPECT_STREQ(r.by_kind[3].name, "gameobject");
    EXPECT_EQ(r.by_kind[0].visible, 0u);
    EXPECT_FALSE(r.interior_claim || r.skybox || r.terrain);
}

TEST(WorldCensus, SmallWorld) {
    wc::CensusWorld w;
    const wc::WorldObjectRef tree{"Tree", 7, 0}, inn{"Inn", 3, 1}, npc{"Guard", 9, 2};
    w.parts.push_back(part(1, wc::OwnerKind::Doodad, tree));            // stray
    w.parts.push_back(part(2, wc::OwnerKind::Doodad, tree, "exile"));   // never a stray
    w.parts.push_back(part(3, wc::OwnerKind::Doodad, tree, "exiled"));  // checked like any other
    w.parts.push_back(part(4, wc::OwnerKind::Wmo, inn, "merged"));      // owned
    w.parts.push_back(part(5, wc::OwnerKind::Creature, npc));           // kind 2: not checked
    // Entity numbers start at 1 but the vector at 0, so parts[3] is entity 4, the inn.
    w.parts[0].visible = true;
    w.parts[3].visible = true;
    w.parts[3].exterior_scene = true;
    w.parts[3].group_wmo = 42;
    w.parts[4].exterior_scene = true;
    // exterior_hidden goes by this setting, not by the visible flag: entity 3 is exterior and not
    // visible either, yet the expected count is 1.
    w.parts[4].setting = wc::VisibilitySetting::Hidden;
    w.parts[2].exterior_scene = true;
    w.parts[2].bounded = false;
    w.parts[1].classes = 2;
    // Entity 4 alone is owned. Entities 1 and 3 become strays of tree 7, entity 2 is let off by
    // its exact reason "exile", and the creature is not looked at, which gives a total of 2.
    w.placements_owned = std::set<Entity>{ent(4)};
    // The 42 matches the inn part's group_wmo, so that part counts as in the claim; the 7 is the
    // group shown as g07.
    w.claim = wc::InteriorClaim{true, 42, 7};
    // Two levels of optional: a value holding nothing reads as unrestricted, while an unset outer
    // one, tried at the end, means there were no windows to read.
    w.exterior_windows = std::optional<uint64_t>{};
    w.skybox = std::optional<std::string>("DeathSkybox");
    // Three emitters with 0 + 5 + 3 = 8 live particles, of which the two that are not empty count
    // as active.
    w.emitter_particles = {0, 5, 3};
    wc::ChurnCensus churn;
    churn.counts = {{"mesh", 2}, {"image", 4}};
    w.churn = &churn;

    auto r = wc::take(w);
    EXPECT_EQ(r.parts_total, 5u);
    EXPECT_EQ(r.parts_by_kind, (std::array<uint64_t, 4>{3, 1, 1, 0}));
    EXPECT_EQ(r.stray_objects, (std::vector<std::tuple<uint32_t, std::string, uint64_t>>{{7, "Tree", 2}}));
    EXPECT_EQ(r.stray_total, 2u);
    // Parts without a reason are gathered under "-", here entities 1 and 5.
    EXPECT_EQ(r.path_reasons, (std::vector<std::pair<std::string, uint64_t>>{{"-", 2}, {"exile", 1}, {"exiled", 1}, {"merged", 1}}));
    EXPECT_EQ(r.multi_class_parts, 1u);
    EXPECT_EQ(r.exterior_parts, 3u);
    EXPECT_EQ(r.exterior_hidden, 1u);
    EXPECT_EQ(r.exterior_unbounded, 1u);
    EXPECT_EQ(r.exterior_in_claim, 1u);
    EXPECT_TRUE(r.exterior_drawn.empty());
    EXPECT_EQ(r.visible_objects, (std::vector<std::tuple<std::string, bool, uint64_t>>{{"Tree", false, 1}, {"Inn", true, 1}}));
    EXPECT_EQ(r.by_kind[1].visible, 1u);
    EXPECT_EQ(r.by_kind[1].exterior, 1u);
    EXPECT_EQ(r.interior_claim, "g07");
    EXPECT_EQ(r.exterior_windows, "unrestricted");
    EXPECT_EQ(r.skybox, "deathskybox");
    EXPECT_EQ(r.emitters, 3u);
    EXPECT_EQ(r.live_particles, 8u);
    EXPECT_EQ(r.active_emitters, 2u);
    EXPECT_EQ(r.churn, (std::vector<std::pair<std::string, uint64_t>>{{"image", 4}, {"mesh", 2}}));

    // Group numbers are padded to two digits but not cut, so 7 gives g07 and 123 gives g123.
    w.claim->group = 123;
    // A skybox entry that is present but holds no name reads as the dome.
    w.skybox = std::optional<std::string>{};
    EXPECT_EQ(wc::take(w).interior_claim, "g123");
    EXPECT_EQ(wc::take(w).skybox, "dome");
    // The claim is still set, yet the report drops it: without the windows value the interior
    // claim is not reported either.
    w.exterior_windows.reset();
    EXPECT_FALSE(wc::take(w).interior_claim);
    w.placements_owned.reset();  // no placements: no stray check at all
    EXPECT_TRUE(wc::take(w).stray_objects.empty());
}

TEST(WorldCensus, ChurnCountsOnlyModificationsAndResidentAssetsByPath) {
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugin(engine::AssetPlugin{});
    wc::churn_counters(app);
    auto& images = *app.world().res_mut<engine::Assets<engine::Image>>();
    auto a = images.add(engine::Image::solid(1, 1, {0, 0, 0, 0}));
    auto b = images.add(engine::Image::solid(1, 1, {0, 0, 0, 0}));
    // Gives the additions whole frames to pass through before the counters are read, so the
    // missing label is not just a matter of timing.
    app.update();
    app.update();
    const auto* churn = app.world().res<wc::ChurnCensus>();
    EXPECT_FALSE(churn->counts.contains("image"));  // additions are no churn
    // Asking for mutable access counts as a modification even though no pixel is written. One call
    // gives one count, although two updates follow.
    app.world().res_mut<engine::Assets<engine::Image>>()->get_mut(a);
    app.update();
    app.update();
    EXPECT_EQ(app.world().res<wc::ChurnCensus>()->counts.at("image"), 1u);
    // The sky's materials are counted under their own label.
    auto& skies = *app.world().res_mut<engine::Assets<quarnel_world::sky::SkyMaterial>>();
    const auto sky = skies.add(quarnel_world::sky::SkyMaterial{});
    app.update();
    app.update();
    skies.get_mut(sky);
    app.update();
    app.update();
    EXPECT_EQ(app.world().res<wc::ChurnCensus>()->counts.at("sky"), 1u);
    // A label enters the map with its first modification, so an untouched type is absent and not
    // zero.
    EXPECT_FALSE(app.world().res<wc::ChurnCensus>()->counts.contains("cloud"));
    wc::restart_churn(app.world().res_mut<wc::ChurnCensus>());
    EXPECT_TRUE(app.world().res<wc::ChurnCensus>()->counts.empty());

    wc::ResidentAssets resident;
    // Both images were added without a path, so they are only tallied in unnamed at the index
    // passed here, and no line is made for them.
    wc::add_resident(resident, 0, "image", *app.world().res<engine::Assets<engine::Image>>(),
                     *app.world().res<engine::AssetServer>());
    wc::sort_resident(resident);
    EXPECT_TRUE(resident.lines.empty());
    EXPECT_EQ(resident.unnamed[0], 2u);
    const auto whole = wc::resident_assets(app.world());
    EXPECT_EQ(whole.unnamed[0], images.len());  // every image of the world, none with a path
    EXPECT_TRUE(whole.lines.empty());
    (void)b;
}

// The census read from a live world's components and resources.
TEST(WorldCensus, GatheredFromTheWorldsComponents) {
    namespace mm = quarnel_world::model_mat;
    namespace wp = quarnel_world::wmo_portal;
    engine::World w;
    // Frees a slot so that the next spawn reuses it with a higher generation. The claim and the
    // wall both refer to that placement, and the match must hold for an id whose generation is not
    // 0.
    w.despawn(w.spawn());
    const auto inn = w.spawn();  // the WMO placement the camera stands in, in a reused slot
    ASSERT_NE(inn.gen, 0u);
    const auto obj = [](const char* path, uint32_t uid, uint8_t wmo) { return wp::pick::WorldObject{path, "", uid, wmo}; };
    const auto tree = w.spawn(mm::ModelPart{mm::PartClass::Doodad}, engine::ViewVisibility{true}, obj("Tree", 7, 0),
                              engine::Aabb{}, engine::Visibility::Inherited);
    const auto wall = w.spawn(mm::ModelPart{mm::PartClass::Wmo}, engine::ViewVisibility{false}, obj("Inn", 3, 1),
                              wp::exterior_cull::ExteriorScene{}, engine::Aabb{}, engine::Visibility::Hidden,
                              wp::WmoGroupVis{inn, nullptr});
    // Carries neither a box nor a ViewVisibility; it still counts as a part, unbounded and not
    // visible.
    w.spawn(mm::ModelPart{mm::PartClass::Creature}, quarnel_world::billboard::BillboardCard{},
            wp::exterior_cull::ExteriorScene{});
    w.spawn(engine::ViewVisibility{true});  // not a model part
    quarnel_world::particles::ParticleEmitter emitter;
    emitter.particles.resize(3);
    w.spawn(std::move(emitter));
    auto& placements = w.init_resource<quarnel_world::terrain::Placements>();
    // Only the wall is owned, so the tree becomes the one stray. Ownership goes by entity: the key
    // 1 differs from the wall's uid 3.
    placements.by_uid[1].entities = {wall};
    w.insert_resource(wp::CameraInteriorClaim{wp::InteriorClaim{wp::WmoRoom{inn, 4}, false}});
    w.insert_resource(wp::ExteriorWindows{std::vector<wp::NdcRect>{{0, 0, 1, 1}, {0, 0, 1, 1}}});
    w.init_resource<engine::Assets<engine::Image>>().add(engine::Image::solid(1, 1, {0, 0, 0, 0}));
    w.init_resource<quarnel_world::doodad_anim::UvAnimMaterials>().entries[5];
    w.insert_resource(quarnel_world::ribbons::RibbonVerdict{4, 2});
    w.insert(tree, quarnel_world::placements::EntityPathWhy{"gx-declined"});
    // The window count becomes the exterior_cull label; the other numbers fill the array, frusta
    // and scenery first and hidden liquids last. Fields not set here must come out as 0.
    wp::exterior_cull::ExteriorCullVerdict verdict;
    verdict.window_count = 2;
    verdict.frusta = 3;
    verdict.scenery = 10;
    verdict.liquids_hidden = 1;
    w.insert_resource(verdict);
    w.insert_resource(quarnel_world::skybox::CameraSkybox{"Environments\\Stars\\Night.m2"});
    w.insert_resource(wp::WmoCullProbe{std::filesystem::path("/tmp/cull.txt"), glm::vec3(1, 2, 3)});

    // The lone ViewVisibility, the emitter and the bare placement have no ModelPart, so three
    // records remain.
    const auto c = wc::gather(w);
    ASSERT_EQ(c.parts.size(), 3u);
    const auto r = wc::take(w);
    EXPECT_EQ(r.parts_by_kind, (std::array<uint64_t, 4>{1, 1, 1, 0}));
    EXPECT_EQ(r.visible_parts, 1u);
    EXPECT_EQ(r.stray_objects, (std::vector<std::tuple<uint32_t, std::string, uint64_t>>{{7, "Tree", 1}}));
    EXPECT_EQ(r.exterior_parts, 2u);
    EXPECT_EQ(r.exterior_hidden, 1u);
    EXPECT_EQ(r.exterior_in_claim, 1u);    // the wall belongs to the claimed placement
    EXPECT_EQ(r.exterior_unbounded, 1u);   // the card has no box
    EXPECT_EQ(r.interior_claim, "g04");
    EXPECT_EQ(r.exterior_windows, "2");
    EXPECT_FALSE(r.terrain);
    EXPECT_EQ(r.ribbon_verdict, (std::pair<uint64_t, uint64_t>{4, 2}));
    EXPECT_EQ(r.emitters, 1u);
    EXPECT_EQ(r.live_particles, 3u);
    EXPECT_EQ(r.images, 1u);
    EXPECT_EQ(r.uv_anim_materials, 1u);
    EXPECT_EQ(r.visible_objects, (std::vector<std::tuple<std::string, bool, uint64_t>>{{"Tree", false, 1}}));
    EXPECT_EQ(r.path_reasons, (std::vector<std::pair<std::string, uint64_t>>{{"-", 2}, {"gx-declined", 1}}));
    EXPECT_EQ(r.exterior_cull, "2");
    EXPECT_EQ(r.exterior_cull_counts, (std::array<uint64_t, 8>{3, 10, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(r.skybox, "environments\\stars\\night.m2");
    ASSERT_TRUE(r.cull_probe);
    EXPECT_EQ(r.cull_probe->eye, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(r.cull_probe->request, "/tmp/cull.txt");
    // Removing the resources must unset both fields; the skybox does not fall back to dome.
    w.remove_resource<quarnel_world::skybox::CameraSkybox>();
    w.remove_resource<wp::WmoCullProbe>();
    EXPECT_FALSE(wc::take(w).skybox || wc::take(w).cull_probe);
}

}  // namespace
