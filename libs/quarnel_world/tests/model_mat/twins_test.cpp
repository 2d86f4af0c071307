// The twins of a small world: depth pre-fill twins armed and released by the tag alpha, far-side
// material twins swapped as the camera dives, straddle twins and the banding of units against the
// water with its hysteresis, and the per-slot tables (water clips, tints) with their upload keys.
#include "quarnel_world/tests/model_mat/world.hpp"

#include <cstring>

#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/final_pass.hpp"
#include "quarnel_world/model_mat/straddle.hpp"
#include "quarnel_world/model_mat/water_clip.hpp"
#include "quarnel_world/model_mat/zfill.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace {

using namespace model_mat_world;
namespace tag = quarnel_world::mesh_tag;
namespace marker = quarnel_assets::materials::marker;

TEST(ZfillTwins, FadingTestOfTheTagWord) {
    // The low six bits hold the alpha, where 63 is fully shown and 0 is not shown at all; strictly
    // between the two counts as fading. So 62 and 1 fade, while 0x80000000 and 0xC0000000 have
    // zero in those bits and do not. A rig slot alone changes other bits and has no effect.
    const std::pair<uint32_t, bool> cases[] = {{0, false},          {63, false},         {62, true},
                                               {1, true},           {0x80000000u, false}, {0xC0000000u, false},
                                               {tag::with_rig_slot(0, 3), false}, {tag::spawn_tag(3, 0.5f), true}};
    for (auto [word, fading] : cases) EXPECT_EQ(mm::fading(word), fading) << std::hex << word;
    EXPECT_TRUE(mm::zfill_trace_line("arm", engine::Entity{4, 0}, 62).ends_with("tag=0x0000003e"));
}

TEST(ZfillTwins, ArmWhileFadingAndRelease) {
    World t;
    const auto base = t.material(engine::AlphaMode::Opaque), prefill = t.material(engine::AlphaMode::Blend, marker::depth_prime);
    auto p = t.part(base, 63);
    t.w().insert(p, mm::FadeMaterials{base, base, std::nullopt, prefill});
    // A layer other than the default, so that the twin can be seen to have copied it; otherwise it
    // might be drawn in views that do not show its source.
    t.w().insert(p, engine::RenderLayers::only(3));
    // Alpha 30 is well inside the fading range, so the missing pre-fill material is the sole
    // reason for having no twin.
    auto none = t.part(base, 30);
    t.w().insert(none, mm::FadeMaterials{base, base, std::nullopt, std::nullopt});
    t.step();
    EXPECT_FALSE(t.w().has<mm::ZfillTwin>(p));
    EXPECT_FALSE(t.w().has<mm::ZfillTwin>(none)) << "no pre-fill material, no twin";

    // 62/63 encodes as 62, one step short of fully shown, and that single step is enough to arm
    // the twin.
    t.w().get_mut<engine::MeshTag>(p)->v = tag::spawn_tag(6, 62 / 63.0f);
    t.step();
    ASSERT_TRUE(t.w().has<mm::ZfillTwin>(p));
    // The entity is copied out of the component because the component is gone by the time the test
    // asks whether the twin is still alive.
    const auto twin = t.w().get<mm::ZfillTwin>(p)->twin;
    EXPECT_EQ(t.worn(twin), prefill);
    EXPECT_EQ(t.w().get<engine::ChildOf>(twin)->parent, p);
    EXPECT_EQ(*t.w().get<engine::RenderLayers>(twin), engine::RenderLayers::only(3));
    t.w().get_mut<engine::MeshTag>(p)->v = tag::spawn_tag(6, 0.5f);
    t.step();
    EXPECT_EQ(t.w().get<engine::MeshTag>(twin)->v, tag::spawn_tag(6, 0.5f)) << "the twin follows its source's tag";
    t.w().get_mut<engine::MeshTag>(p)->v = tag::spawn_tag(6, 1.0f);
    t.step();
    // Release has two halves, taking the marker off the source and despawning the twin. Either one
    // alone would leave a stray entity or a dangling reference.
    EXPECT_FALSE(t.w().has<mm::ZfillTwin>(p));
    EXPECT_FALSE(t.w().alive(twin));
}

TEST(FarSideTwin, IsTheSourceWithALowerBiasAndTheFarCopyBit) {
    mm::ModelMaterial src;
    src.base.alpha = engine::AlphaMode::Blend;
    src.base.depth_bias = 0.003f;
    src.ext.set_markers(marker::additive | marker::no_depth_write);
    src.ext.tint = {0.5f, 0.25f, 1, 0};
    const auto twin = mm::far_twin_of(src);
    // Compared exactly, so the expected value repeats the two subtractions in the same order.
    // Floats near 40000 lie 1/256 apart, which leaves the source's 0.003 just one step of
    // difference after the first subtraction.
    EXPECT_EQ(twin.base.depth_bias, (0.003f - 40000.0f) - 0.99f);
    EXPECT_EQ(twin.ext.markers(), marker::additive | marker::no_depth_write | marker::far_copy);
    EXPECT_EQ(twin.ext.tint, src.ext.tint);
    // The markers are stored in this float. When it is not a number it reads as no markers, so the
    // twin ends up with the far-copy bit alone and not with garbage bits.
    src.ext.clutter_fade.z = NAN;
    EXPECT_EQ(mm::far_twin_of(src).ext.markers(), marker::far_copy);
}

// One part for each case of the side test, around water whose surface is at height 0. The world is
// declared first because members are initialised in order and every later one spawns into it.
struct WaterScene {
    World t;
    mm::MaterialHandle blended = t.material(engine::AlphaMode::Blend);
    engine::Entity below = t.part(blended, 63, {0, -1, 0});
    engine::Entity above = t.part(blended, 63, {0, 1, 0});
    engine::Entity on_surface = t.part(blended, 63, {0, 0, 0});
    engine::Entity opaque = t.part(t.material(engine::AlphaMode::Opaque), 63, {0, -1, 0});
    engine::Entity additive_opaque = t.part(t.material(engine::AlphaMode::Opaque, marker::additive), 63, {0, -1, 0});
    engine::Entity sky = t.part(t.material(engine::AlphaMode::Blend, marker::skybox), 63, {0, -1, 0});
    // A blended material with model_flags.x set counts as a WMO's, so this part is left out by
    // that flag and not by its blend mode.
    engine::Entity wmo = [this] {
        mm::ModelMaterial m;
        m.base.alpha = engine::AlphaMode::Blend;
        m.ext.model_flags.x = 1;
        return t.part(t.store().add(m), 63, {0, -1, 0});
    }();
    // Shares the blended material with the ordinary parts but also has a DoodadFade, which hands
    // the choice of its material to another pass.
    engine::Entity doodad = [this] {
        auto e = t.part(blended, 63, {0, -1, 0});
        t.w().insert(e, mm::DoodadFade{blended, blended, 1, {}});
        return e;
    }();
    mm::FarSideTwins& twins() { return *t.w().res_mut_untracked<mm::FarSideTwins>(); }
    bool far(engine::Entity e) { return t.w().has<mm::FarSideOfWater>(e); }
};

TEST(WaterSide, FarPartsWearTwinsAndSwapOnADive) {
    WaterScene s;
    s.t.step();
    const auto twin = s.twins().far_of(s.blended);
    // Twins are made when a part first needs one, so this has to come after a step. The fatal
    // check protects the dereferences further down.
    ASSERT_TRUE(twin);
    EXPECT_TRUE(s.far(s.below));
    EXPECT_EQ(s.t.worn(s.below), *twin);
    EXPECT_FALSE(s.far(s.above));
    EXPECT_FALSE(s.far(s.on_surface)) << "a part on the surface counts as above";
    for (auto e : {s.opaque, s.additive_opaque, s.sky, s.wmo}) EXPECT_FALSE(s.far(e)) << "ineligible";
    EXPECT_TRUE(s.far(s.doodad));
    EXPECT_EQ(s.t.worn(s.doodad), s.blended) << "a prop's material is the visibility pass's to choose";

    s.t.water.dive(true);
    s.t.step();
    EXPECT_FALSE(s.far(s.below));
    EXPECT_EQ(s.t.worn(s.below), s.blended);
    EXPECT_TRUE(s.far(s.above));
    EXPECT_EQ(s.t.worn(s.above), *twin);
    // A part at height 0 counts as above, so it turns into a far part once the camera is below.
    EXPECT_TRUE(s.far(s.on_surface));
    // The pair can also be followed backwards, from the twin's id to the source, which is how a
    // far part gets its own material back.
    EXPECT_EQ(s.twins().near_of(twin->id()), s.blended.id());

    s.t.water.drain();  // no water anywhere: far only while under water
    s.t.step();
    EXPECT_TRUE(s.far(s.below));
}

TEST(WaterSide, EditedSourcesKeepTheirTwinAndUnusedPairsGoAtTheSweep) {
    WaterScene s;
    s.t.step();
    const auto twin = *s.twins().far_of(s.blended);
    // Editing through the store is what raises the event that the refresh listens to.
    s.t.store().get_mut(s.blended.id())->ext.tint = {0.5f, 0.5f, 0.5f, 0};
    s.t.step();
    s.t.step();  // the store's event reaches the next frame's pass
    // The twin's handle must not change when its contents do, since parts already wearing it would
    // otherwise keep showing the old tint.
    EXPECT_EQ(*s.twins().far_of(s.blended), twin);
    EXPECT_EQ(s.t.store().get(twin.id())->ext.tint, glm::vec4(0.5f, 0.5f, 0.5f, 0));

    // These four are all the users of the blended material. The scene still holds its handle, so
    // the pair goes because it is unworn and not because the source died.
    for (auto e : {s.below, s.above, s.on_surface, s.doodad}) s.t.w().despawn(e);
    s.t.step(1.0f);
    // Two steps add up to 2.9 seconds since the parts went, and the pair is still there. The next
    // 0.2 brings it to 3.1, and the sweep has run by then.
    s.t.step(1.9f);
    EXPECT_TRUE(s.twins().far_of(s.blended)) << "kept until the sweep";
    s.t.step(0.2f);
    EXPECT_FALSE(s.twins().far_of(s.blended));
    // Both directions must be cleared together, or the reverse map would keep ids of twins that no
    // longer exist.
    EXPECT_TRUE(s.twins().near.empty());
}

// The refresh replaces the twin under its own id; the id is held strongly, so a twin whose
// asset went is filled in again, and only an id that went stale is a broken invariant.
TEST(WaterSide, ARefreshKeepsTheTwinsIdAndAStaleIdStops) {
    WaterScene s;
    s.t.step();
    const auto twin = *s.twins().far_of(s.blended);
    // Takes the asset away while the pair still holds its handle, so the id stays valid but has
    // nothing behind it.
    s.t.store().remove(twin.id());
    mm::refresh_twin(s.twins(), s.t.store(), s.blended.id());
    EXPECT_EQ(s.twins().far_of(s.blended)->id(), twin.id());
    ASSERT_NE(s.t.store().get(twin.id()), nullptr);
    EXPECT_EQ(s.t.store().get(twin.id())->ext.markers() & marker::far_copy, marker::far_copy);

    mm::MaterialStore store;
    const auto source = store.add(mm::ModelMaterial{});
    auto gone = store.add(mm::ModelMaterial{});
    const auto stale = gone.id();
    gone = {};
    // Clearing the handle is not enough by itself; the store retires the id when it processes its
    // dropped handles here.
    store.handle_drops();
    mm::FarSideTwins twins;
    // Plants a weak handle by hand, which the ordinary path does not do, to reach the state that
    // the refresh refuses to continue from.
    twins.far.emplace(source.id(), mm::MaterialHandle::weak(stale));
    // The death test runs the statement in a child process and matches the text against its error
    // output, so the abort does not end the test run.
    EXPECT_DEATH(mm::refresh_twin(twins, store, source.id()), "far twin slot is strongly held");
}

// A part beyond the water wears the far-side twin; its material's UV lane still ticks, found
// through the twin's near-side material.
TEST(WaterSide, LanesOfAFarPartTickThroughItsNearMaterial) {
    namespace da = quarnel_world::doodad_anim;
    engine::env::ScopedEnv env({});
    mm::parked::reset_for_tests();
    engine::World w;
    auto& store = w.init_resource<mm::MaterialStore>();
    mm::ModelMaterial blended;
    blended.base.alpha = engine::AlphaMode::Blend;
    const auto source = store.add(blended);
    // The pair is made by hand with no water pass, so the lookup from twin to source is the only
    // part of the far-side machinery in play.
    auto& twins = w.init_resource<mm::FarSideTwins>();
    const auto twin = mm::far_twin(twins, store, source);
    auto& uv = w.init_resource<da::UvAnimMaterials>();
    w.init_resource<da::TintAnimMaterials>();
    auto& table = w.init_resource<quarnel_world::mat_anim_table::MatAnimTable>();
    auto lanes = std::make_shared<mm::ParkedLaneMaterials>(store);
    w.insert_resource(da::LaneMaterialsRef{lanes});
    auto scroll = std::make_shared<quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec2>>();
    scroll->keys = {{0.0f, {0.0f, 0.0f}}, {1.0f, {1.0f, 0.0f}}};
    scroll->loop_len = 2.0f;
    ASSERT_TRUE(da::register_uv(uv, table, *lanes, mm::lane_id(source.id()), da::UvLoop{da::UvLoop::Loop{scroll}}));
    const uint16_t slot = uv.entries.at(mm::lane_id(source.id())).slot;
    // The lane was registered under the source's id, yet the one visible part names the twin. The
    // lane moves on only if the tick maps the twin back to its source.
    w.spawn(da::AnimMatPart{mm::lane_id(twin.id())}, Mat3d{twin}, engine::Visibility::Inherited);
    w.init_resource<engine::VirtualTime>().advance_by(engine::duration_from_secs(0.5));
    da::tick_anim_materials(w);
    // The track runs from 0 to 1 in its first second, so half a second gives an offset of 0.5.
    EXPECT_FLOAT_EQ(w.res<quarnel_world::mat_anim_table::MatAnimTable>()->row(slot).x, 0.5f);
    mm::parked::reset_for_tests();
}

TEST(StraddleTwins, ArmAndReleaseFollowTheClipRow) {
    World t;
    const auto blended = t.material(engine::AlphaMode::Blend);
    quarnel_world::rig_palette::RigSkin skin;
    skin.slot = 5;
    // At height -3 with bounds reaching 1, the unit is wholly under the surface, so its part
    // starts as an ordinary far-side part.
    auto unit = t.w().spawn(mm::WorldUnit{engine::Aabb{{0, 0, 0}, {1, 0, 0}}}, skin,
                            engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, -3, 0))});
    auto p = t.part(blended, tag::spawn_tag(5, 1.0f), {0, -3, 0});
    t.w().insert(p, engine::ChildOf{unit});
    // Bounds and the culling opt-out are put on the part so that the test can check that both are
    // carried over to the twin.
    t.w().insert(p, engine::Aabb{{0, 0, 0}, {1, 1, 1}});
    t.w().insert(p, engine::NoFrustumCulling{});
    t.step();
    ASSERT_TRUE(t.w().has<mm::FarSideOfWater>(p));
    // The unit wades in: banded, so its part straddles (the part itself did not move).
    t.w().get_mut<engine::GlobalTransform>(unit)->m = glm::translate(glm::mat4(1), glm::vec3(0, -0.5f, 0));
    t.step();
    // The unit is now 0.5 from the surface, inside its reach of 1. The row holds the waterline's
    // height, 0, and the camera's side, 1 for above.
    EXPECT_EQ(t.w().res<mm::WaterClips>()->row(5), glm::vec2(0.0f, 1.0f));
    EXPECT_TRUE(t.w().has<mm::StraddlesWater>(p));
    EXPECT_FALSE(t.w().has<mm::FarSideOfWater>(p)) << "a straddling part keeps its near material";
    EXPECT_EQ(t.worn(p), blended);
    ASSERT_TRUE(t.w().has<mm::StraddleTwin>(p));
    const auto twin = t.w().get<mm::StraddleTwin>(p)->twin;
    EXPECT_EQ(t.worn(twin), *t.w().res<mm::FarSideTwins>()->far_of(blended));
    EXPECT_EQ(t.w().get<engine::MeshTag>(twin)->v, tag::spawn_tag(5, 1.0f));
    EXPECT_TRUE(t.w().has<engine::Aabb>(twin));
    EXPECT_TRUE(t.w().has<engine::NoFrustumCulling>(twin));
    EXPECT_FALSE(t.w().has<mm::FarSideOfWater>(twin)) << "twins are left out of classification";

    // Three away from the surface is past the release distance, which for these bounds lies near
    // 2, so the band is dropped in one step.
    t.w().get_mut<engine::GlobalTransform>(unit)->m = glm::translate(glm::mat4(1), glm::vec3(0, -3, 0));
    t.step();
    EXPECT_EQ(t.w().res<mm::WaterClips>()->row(5), glm::vec2(0.0f));
    EXPECT_FALSE(t.w().has<mm::StraddlesWater>(p));
    EXPECT_FALSE(t.w().has<mm::StraddleTwin>(p));
    EXPECT_FALSE(t.w().alive(twin));
    EXPECT_TRUE(t.w().has<mm::FarSideOfWater>(p)) << "back to the side test";
}

TEST(WaterBands, AUnitIsBandedAgainWhenItsRoomChanges) {
    World t;
    quarnel_world::rig_palette::RigSkin skin;
    skin.slot = 7;
    // At 0.9 the unit is just inside the distance at which bounds of 1 become banded.
    auto unit = t.w().spawn(mm::WorldUnit{engine::Aabb{{0, 0, 0}, {1, 0, 0}}}, skin,
                            engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0.9f, 0))});
    auto row = [&] { return t.w().res<mm::WaterClips>()->row(7); };
    t.step();
    ASSERT_NE(row(), glm::vec2(0.0f));
    // The water it stood in moves off (its record rewritten in place, the index as it was):
    // nothing moved, nothing re-bands.
    const std::vector<glm::vec3> dry_far{{900, 900, 0}, {901, 900, 0}, {900, 901, 0}, {901, 901, 0}};
    *t.w().get_mut<liquid::WaterChunkInfo>(*t.water.chunk) =
        liquid::WaterChunkInfo::make(std::nullopt, liquid::LiquidKind::Still, 2, 2, dry_far, {true});
    t.step();
    // The row is now out of date on purpose. Bands are not recomputed every frame, and neither the
    // unit nor the camera's side has changed.
    ASSERT_NE(row(), glm::vec2(0.0f));
    // Adding the room component counts as a change of room, which makes the unit due again. The
    // water it is tested against is now far away, so its row goes to zero.
    t.w().insert(unit, quarnel_world::wmo_portal::interior::UnitWmoRoom{});
    t.step();
    EXPECT_EQ(row(), glm::vec2(0.0f)) << "its new room re-banded it";
}

TEST(WaterBands, UnitsBandWithHysteresisAndAttachedModelsCopyTheirRow) {
    World t;
    quarnel_world::rig_palette::RigSkin skin;
    skin.slot = 7;
    auto unit = t.w().spawn(mm::WorldUnit{engine::Aabb{{0, 0, 0}, {1, 0, 0}}}, skin,
                            engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 1.2f, 0))});
    skin.slot = 8;
    // Has a slot but no bounds, so there is nothing to measure against the waterline.
    auto boundless = t.w().spawn(mm::WorldUnit{}, skin, engine::GlobalTransform{});
    skin.slot = 9;
    // Has no bounds of its own and takes its row by following ParentModel to the unit.
    auto held = t.w().spawn(skin, mm::ParentModel{unit});
    skin.slot = 10;
    engine::Entity chain = unit;
    // Puts eight models between the unit and the last one, so a walk up from far_held would need a
    // ninth parent to reach the unit.
    for (int i = 0; i < 8; ++i) chain = t.w().spawn(mm::ParentModel{chain});
    auto far_held = t.w().spawn(skin, mm::ParentModel{chain});
    auto row = [&](uint32_t slot) { return t.w().res<mm::WaterClips>()->row(slot); };

    struct Step {
        float y;
        bool banded;
    };
    // With bounds of 1 a unit is banded at about 1 from the surface and let go at about 2. So 1.9
    // stays banded after 0.9, but 1.2 is not banded after 2.1: the same height can give either
    // answer depending on what came before, which stops a bobbing unit from flickering.
    const Step steps[] = {{1.2f, false}, {0.9f, true}, {1.9f, true}, {2.1f, false}, {1.2f, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y);
        t.w().get_mut<engine::GlobalTransform>(unit)->m = glm::translate(glm::mat4(1), glm::vec3(0, s.y, 0));
        t.step();
        EXPECT_EQ(row(7), s.banded ? glm::vec2(0.0f, 1.0f) : glm::vec2(0.0f));
        EXPECT_EQ(row(9), row(7)) << "a held item copies its unit's row";
        EXPECT_EQ(row(10), glm::vec2(0.0f)) << "a chain longer than 8 entities reaches no unit";
        // A missing component and one that holds false both mean unbanded, so the test accepts
        // either.
        EXPECT_EQ(t.w().has<mm::ModelWaterBand>(unit) && t.w().get<mm::ModelWaterBand>(unit)->v, s.banded);
    }
    t.w().get_mut<engine::GlobalTransform>(unit)->m = glm::translate(glm::mat4(1), glm::vec3(0, 0.5f, 0));
    t.step();
    EXPECT_EQ(row(7), glm::vec2(0.0f, 1.0f));
    t.water.dive(true);
    t.step();
    // The unit has not moved since the last step, so the change of side alone must trigger the
    // rewrite. The waterline stays at 0 and just the sign turns.
    EXPECT_EQ(row(7), glm::vec2(0.0f, -1.0f)) << "a dive flips every banded row in one full pass";
    EXPECT_EQ(row(9), glm::vec2(0.0f, -1.0f));
    EXPECT_EQ(row(8), glm::vec2(0.0f)) << "a unit without model bounds is never banded";
    (void)boundless;
    (void)held;
    (void)far_held;
}

TEST(SlotTables, WaterClipsAndTintsStepOnlyOnRealWrites) {
    mm::WaterClips clips;
    // Slot 0 and slot 2048 lie outside the usable range of 1 to 2047. Writes to them are ignored
    // and leave the version alone, so they cause no upload.
    clips.set(0, {1, 1});
    clips.set(2048, {1, 1});
    EXPECT_EQ(clips.version, 0u);
    const auto shared = clips.rows;  // the render world's copy
    // The first write changes the row and steps the version; the second stores the same value and
    // must not, or the table would be uploaded again for nothing.
    clips.set(3, {2, 1});
    clips.set(3, {2, 1});
    EXPECT_EQ(clips.version, 1u);
    EXPECT_EQ((*shared)[3], glm::vec2(0.0f)) << "a shared array is copied before it is written";

    mm::InstanceTints tints;
    tints.set(0, 5);
    tints.set(2048, 5);
    EXPECT_EQ(tints.version, 0u);
    tints.set(4, 0xFF000000u);
    tints.set(4, 0xFF000000u);
    EXPECT_EQ(tints.version, 1u);

    // Records the offset and size of each write instead of the bytes, which is enough to tell how
    // much was uploaded and how often.
    struct Mirror final : quarnel_world::rig_palette::PaletteBuffer {
        std::vector<std::pair<size_t, size_t>> writes;
        void write(size_t offset, std::span<const std::byte> bytes) override { writes.emplace_back(offset, bytes.size()); }
    };
    // Remembers what was last uploaded. It starts empty, so the first call always uploads.
    std::optional<uint64_t> key;
    mm::InstanceTintMirrors mirrors;
    auto a = std::make_shared<Mirror>();
    mirrors.buffers["portrait"] = a;
    EXPECT_TRUE(mm::upload_instance_tints(tints, &mirrors, nullptr, key));
    ASSERT_EQ(a->writes.size(), 1u);
    // The table goes out whole: 2048 slots of 4 bytes make 8192.
    EXPECT_EQ(a->writes[0], (std::pair<size_t, size_t>{934224, 8192}));
    EXPECT_FALSE(mm::upload_instance_tints(tints, &mirrors, nullptr, key)) << "nothing changed";
    // The tints are unchanged, so the key must also depend on the set of mirrors; otherwise the
    // new buffer would stay empty until the next tint change.
    mirrors.buffers["pane"] = std::make_shared<Mirror>();
    EXPECT_TRUE(mm::upload_instance_tints(tints, &mirrors, nullptr, key)) << "a new mirror gets the whole table";
}

TEST(SlotTables, FreeingARigSlotClearsItsClipAndTint) {
    World t;
    mm::instance_tint_plugin(t.app);
    quarnel_world::rig_palette::install_free_rig_skin(t.w());
    t.w().init_resource<quarnel_world::rig_palette::RigPalettes>();
    quarnel_world::rig_palette::RigSkin skin;
    skin.slot = 12;
    auto e = t.w().spawn(skin);
    t.w().res_mut<mm::WaterClips>()->set(12, {3, 1});
    t.w().res_mut<mm::InstanceTints>()->set(12, 0xFF102030u);
    // No step follows, so both rows must be cleared by the removal itself. A row left behind would
    // pass to the next model given slot 12.
    t.w().remove<quarnel_world::rig_palette::RigSkin>(e);
    EXPECT_EQ(t.w().res<mm::WaterClips>()->row(12), glm::vec2(0.0f));
    EXPECT_EQ(t.w().res<mm::InstanceTints>()->word(12), 0u);
}

TEST(FinalPass, DirectPassesClearThenLoadAndPostProcessSwaps) {
    // The addresses of three integers serve as distinct view pointers. The test compares them and
    // does not read through them.
    int a = 0, b = 0, out = 0;
    using V = const engine::gpu::TextureView*;
    mm::FinalPassBooks books{{reinterpret_cast<V>(&a), reinterpret_cast<V>(&b)}, 0, reinterpret_cast<V>(&out), true};
    const auto first = mm::FinalPassTarget::resolve(engine::Camera::Skip, glm::uvec4(1, 2, 3, 4), books);
    // The first direct pass used up the clear, so this one loads; clearing again would wipe out
    // what the first pass drew.
    const auto second = mm::FinalPassTarget::resolve(engine::Camera::Skip, std::nullopt, books);
    EXPECT_TRUE(first.clear);
    EXPECT_FALSE(second.clear);
    EXPECT_EQ(first.attachment, books.output);
    EXPECT_EQ(first.viewport, glm::uvec4(1, 2, 3, 4));
    // A post-process pass cannot read and write the same texture, so it reads the current main
    // texture and writes to the other one. The books then flip, so the next pass reads this
    // result.
    const auto pp = mm::FinalPassTarget::resolve(engine::Camera::Write, glm::uvec4(1), books);
    EXPECT_EQ(pp.source, books.main[0]);
    EXPECT_EQ(pp.attachment, books.main[1]);
    EXPECT_EQ(books.current, 1) << "the view's main texture is now the pass's destination";
    // The viewport passed in is dropped on this path, whereas the direct path above keeps it.
    EXPECT_FALSE(pp.viewport);
}

}  // namespace
