// Per-part visibility and the parking of hidden parts: the distance fade of props at the edges of
// their band, the depth limit, the animated alpha, the portal test, the quiet-frame skip, and
// meshes taken off and put back.
#include "quarnel_world/tests/model_mat/world.hpp"

#include "engine/core/task_pool.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/model_mat/park.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace {

using namespace model_mat_world;
namespace tag = quarnel_world::mesh_tag;

// A world without water and with its camera at the origin looking down −Z, so a part's depth is
// minus its z. The pond that World fills is drained here; otherwise a blended part could wear a
// far-side twin and comparisons with `blend` would fail. The materials are made by `t`, which
// therefore has to be declared first.
struct VisScene {
    World t;
    mm::MaterialHandle opaque = t.material(engine::AlphaMode::Opaque), blend = t.material(engine::AlphaMode::Blend);
    VisScene() {
        t.water.drain();
        t.w().spawn(quarnel_world::view::WorldCamera{}, engine::GlobalTransform{});
    }
    engine::Entity part(mm::PartClass cls, glm::vec3 at, uint32_t word = 63) {
        auto e = t.part(opaque, word, at);
        t.w().insert(e, mm::ModelPart{cls, mm::BlendClass::Opaque});
        return e;
    }
    engine::Entity prop(float radius, glm::vec3 at) {
        auto e = part(mm::PartClass::Doodad, at);
        t.w().insert(e, mm::DoodadFade{opaque, blend, radius, glm::vec3(0.0f)});
        return e;
    }
    bool hidden(engine::Entity e) { return *t.w().get<engine::Visibility>(e) == engine::Visibility::Hidden; }
};

TEST(ModelVisibility, DistanceFadeOfProps) {
    VisScene s;
    struct Case {
        const char* name;
        float radius;
        glm::vec3 at;
        bool hidden;
        uint32_t field;
        bool blended;
    };
    // For radius 0.5 the distances 40.5, 45.5 and 50.5 give full, half and no opacity. Half of 63
    // is 31.5, stored as 32; zero is stored as 1 and hides the part, which keeps its blended
    // material. If height counted, the second prop would be 54.5 yards away (30 up, 45.5 ahead),
    // past the band's end, and so hidden.
    const Case cases[] = {
        {"inside the band", 0.5f, {0, 0, -40.5f}, false, 63, false},
        {"half way", 0.5f, {0, 30, -45.5f}, false, 32, true},  // height does not count
        {"at the band's end", 0.5f, {0, 0, -50.5f}, true, 1, true},
        {"a large prop never fades", 8.0f, {0, 0, -300}, false, 63, false},
    };
    std::vector<engine::Entity> props;
    for (const auto& c : cases) props.push_back(s.prop(c.radius, c.at));
    s.t.step();
    for (size_t i = 0; i < props.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(s.hidden(props[i]), cases[i].hidden);
        EXPECT_EQ(s.t.alpha_field(props[i]), cases[i].field);
        EXPECT_EQ(s.t.worn(props[i]), cases[i].blended ? s.blend : s.opaque);
    }
}

TEST(ModelVisibility, AFadingPropBeyondTheWaterWearsTheTwinOfItsBlend) {
    VisScene s;
    s.t.water.fill(0.0f);
    auto fading = s.prop(0.5f, {0, -2, -45.5f});
    auto near_full = s.prop(0.5f, {0, -2, -20.0f});
    // The pond is indexed only at the start of the next frame, and the far-side mark and the swap
    // to the twin build on that index, so one step may not be enough.
    for (int i = 0; i < 3; ++i) s.t.step();
    const auto twin = s.t.w().res<mm::FarSideTwins>()->far_of(s.blend);
    ASSERT_TRUE(twin);
    EXPECT_TRUE(s.t.w().has<mm::FarSideOfWater>(fading));
    EXPECT_EQ(s.t.worn(fading), *twin);
    EXPECT_EQ(s.t.worn(near_full), s.opaque) << "a far prop at full opacity wears its opaque material";
}

TEST(ModelVisibility, DepthLimitAlphaPortalsAndSwitches) {
    VisScene s;
    auto far_prop = s.part(mm::PartClass::Doodad, {0, 0, -400});
    auto far_creature = s.part(mm::PartClass::Creature, {0, 0, -400});
    auto faded = s.part(mm::PartClass::GameObject, {0, 0, -5}, tag::spawn_tag(2, 1.0f));
    // A fixed animated alpha of 0 that drives the tag has to win over the full alpha the part was
    // spawned with.
    quarnel_world::doodad_anim::MatAnim anim;
    anim.drives_tag = true, anim.fixed = true, anim.value = 0;
    s.t.w().insert(faded, anim);
    auto placement = s.t.w().spawn(quarnel_world::wmo_portal::WmoPortalInstance{});
    // The two Wmo parts differ in what their group link finds: a live placement with an empty
    // group list hides the part, while an entity that was never spawned leaves it shown and strips
    // its interior fog bit.
    auto empty_groups = s.part(mm::PartClass::Wmo, {0, 0, -5}, 63 | tag::kInteriorFog);
    s.t.w().insert(empty_groups, quarnel_world::wmo_portal::WmoGroupVis{placement, std::make_shared<std::vector<uint16_t>>()});
    auto unplaced = s.part(mm::PartClass::Wmo, {0, 0, -5}, 63 | tag::kInteriorFog);
    s.t.w().insert(unplaced, quarnel_world::wmo_portal::WmoGroupVis{engine::Entity{999, 0}, nullptr});
    s.t.step();
    EXPECT_TRUE(s.hidden(far_prop)) << "beyond the far clip";
    EXPECT_FALSE(s.hidden(far_creature)) << "creatures are not depth-limited here";
    EXPECT_TRUE(s.hidden(faded));
    EXPECT_EQ(s.t.alpha_field(faded), 1u) << "field 1, never 0";
    EXPECT_TRUE(s.hidden(empty_groups));
    EXPECT_FALSE(s.hidden(unplaced));
    EXPECT_EQ(s.t.w().get<engine::MeshTag>(unplaced)->v & tag::kInteriorFog, 0u) << "no instance: fog cleared";

    auto& debug = s.t.w().init_resource<quarnel_world::dev_state::DebugState>();
    debug.models.portal_cull = false;
    debug.models.switches[size_t(mm::PartClass::Creature)] = false;
    // The result is dropped: the call serves for the change mark that `res_mut` leaves and
    // `res_mut_untracked` does not. The switches were written through a plain reference, and the
    // pass skips unmoved parts in a quiet frame.
    s.t.w().res_mut<quarnel_world::dev_state::DebugState>();
    s.t.step();
    EXPECT_FALSE(s.hidden(empty_groups)) << "portal culling off";
    EXPECT_TRUE(s.hidden(far_creature)) << "its class switched off";
}

TEST(ModelVisibility, OutdoorSceneryAnswersToTheExteriorGateFromInside) {
    VisScene s;
    namespace wp = quarnel_world::wmo_portal;
    // The windows are rectangles in normalized device coordinates, so a box can be compared with
    // them only through a projection, which VisScene's camera lacks.
    for (auto [cam] : s.t.w().query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>>())
        s.t.w().insert(cam, engine::Projection{});
    const auto placement = s.t.w().spawn(wp::WmoPortalInstance{});
    const engine::Aabb box{{0, 0, 0}, {1, 1, 1}};
    // All of it is placed at the same spot ahead of the camera, so the outcome turns on the box
    // and the building link alone. Group 0 is also the room named in the claim below.
    auto scenery = [&](glm::vec3 at, bool bounded, std::optional<engine::Entity> of = std::nullopt) {
        auto e = s.part(mm::PartClass::Doodad, at);
        s.t.w().insert(e, wp::exterior_cull::ExteriorScene{});
        if (bounded) s.t.w().insert(e, box);
        if (of) s.t.w().insert(e, wp::WmoGroupVis{*of, std::make_shared<std::vector<uint16_t>>(std::vector<uint16_t>{0})});
        return e;
    };
    const auto ahead = scenery({0, 0, -10}, true), unbounded = scenery({0, 0, -10}, false);
    const auto own = scenery({0, 0, -10}, true, placement);
    const auto plain = s.part(mm::PartClass::Doodad, {0, 0, -10});
    s.t.w().insert(plain, box);
    // Inside, with no window at all: only the unbounded, the claimed building's own and non-scenery stay.
    s.t.w().insert_resource(wp::ExteriorWindows{std::vector<wp::NdcRect>{}});
    s.t.w().insert_resource(wp::CameraInteriorClaim{wp::InteriorClaim{wp::WmoRoom{placement, 0}, false}});
    s.t.step();
    EXPECT_TRUE(s.hidden(ahead));
    EXPECT_FALSE(s.hidden(unbounded));
    EXPECT_FALSE(s.hidden(own));
    EXPECT_FALSE(s.hidden(plain));
    // A window over the whole screen shows the scenery ahead again.
    s.t.w().insert_resource(wp::ExteriorWindows{std::vector<wp::NdcRect>{{-1, -1, 1, 1}}});
    s.t.step();
    EXPECT_FALSE(s.hidden(ahead));
}

TEST(ModelVisibility, AQuietFrameRecomputesOnlyWhatMoved) {
    VisScene s;
    auto still = s.prop(0.5f, {0, 0, -45.5f});
    auto moved = s.prop(0.5f, {0, 0, -45.5f});
    s.t.step();
    // The first step meets both props as new and itself writes tags and materials; the second lets
    // that settle, so that the third is a quiet frame.
    s.t.step();
    ASSERT_EQ(s.t.alpha_field(still), 32u);
    // Tags the pass would correct, were it looking.
    for (auto e : {still, moved}) s.t.w().get_mut<engine::MeshTag>(e)->v = 5;
    // `move` writes the GlobalTransform, which is what brings a part back into the pass. The
    // changed tag alone does not, as `still` shows.
    s.t.move(moved, {0, 0, -45.0f});
    s.t.step();
    EXPECT_EQ(s.t.alpha_field(still), 5u) << "untouched in a quiet frame";
    EXPECT_NE(s.t.alpha_field(moved), 5u);
}

TEST(ModelVisibility, ParallelBatchesDecideAsOneSequentialPass) {
    VisScene sequential, parallel;
    parallel.t.w().init_resource<engine::TaskPools>(engine::TaskPoolOptions{}, size_t(8));
    // With a single thread the comparison below would set one sequential pass against another.
    ASSERT_GE(parallel.t.w().res_mut_untracked<engine::TaskPools>()->compute.threads(), 2u);
    std::vector<engine::Entity> a, b;
    for (int i = 0; i < 200; ++i) {
        // Distances run from 35 to about 55 yards in steps of 0.1, so the batches hold fully
        // shown, fading and hidden props.
        const glm::vec3 at{float(i % 7) - 3.0f, 0.0f, -35.0f - 0.1f * float(i)};
        a.push_back(sequential.prop(0.5f, at));
        b.push_back(parallel.prop(0.5f, at));
    }
    sequential.t.step();
    parallel.t.step();
    size_t blended = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(sequential.t.alpha_field(a[i]), parallel.t.alpha_field(b[i])) << i;
        EXPECT_EQ(sequential.hidden(a[i]), parallel.hidden(b[i])) << i;
        // The two worlds have separate material stores, so a handle is compared with the `blend`
        // of its own scene, not across scenes.
        EXPECT_EQ(sequential.t.worn(a[i]) == sequential.blend, parallel.t.worn(b[i]) == parallel.blend) << i;
        blended += parallel.t.worn(b[i]) == parallel.blend;
    }
    // Guards against two passes that agree merely because nothing faded.
    EXPECT_GT(blended, 50u);
}

TEST(ModelMaterialCache, AMapChangeAndTheArtRadiusReachTheCache) {
    World t;
    auto cache = [&]() -> mm::ModelMaterials& { return *t.w().res_mut_untracked<mm::ModelMaterials>(); };
    cache().insert(mm::MatKey{}, t.material(engine::AlphaMode::Opaque));
    t.step();
    EXPECT_EQ(cache().size(), 1u) << "no message, no eviction";
    t.w().write(quarnel_world::terrain::MapChange{});
    t.step();
    EXPECT_EQ(cache().size(), 0u);

    namespace ts = quarnel_world::terrain;
    cache().insert(mm::MatKey{}, t.material(engine::AlphaMode::Opaque));
    t.w().insert_resource(ts::ArtScopeState{true, glm::vec3(0.0f), 100.0f, 0.0f, 0.0f, true});
    t.w().init_resource<ts::ArtCensus>();
    t.step();
    EXPECT_EQ(cache().size(), 1u) << "stamped near the focus";
    // The focus takes z as height, unlike the engine's y, so 5000 up is no distance at all on the
    // map. The next state moves 500 sideways, past the radius of 100, at almost the same age, and
    // the entry goes.
    t.w().insert_resource(ts::ArtScopeState{true, glm::vec3(0, 0, 5000), 100.0f, 40.0f, 40.0f, true});
    t.step();
    EXPECT_EQ(cache().size(), 1u) << "40 s old, straight below the view: height does not count";
    t.w().insert_resource(ts::ArtScopeState{true, glm::vec3(500, 0, 0), 100.0f, 41.0f, 41.0f, true});
    t.step();
    EXPECT_EQ(cache().size(), 0u);
    EXPECT_EQ(t.w().res<ts::ArtCensus>()->dropped[1], 1u) << "counted under the entity-material tag";
}

TEST(ParkHiddenParts, TakesTheMeshOffAfterThirtyHiddenFrames) {
    World t;
    auto make = [&](bool layered) {
        auto e = t.w().spawn(mm::ModelPart{}, engine::InheritedVisibility{false}, engine::Mesh3d{});
        if (layered) t.w().insert(e, engine::RenderLayers::only(2));
        return e;
    };
    auto short_stretch = make(false), long_stretch = make(false), layered = make(true);
    auto set_visible = [&](engine::Entity e, bool v) { t.w().get_mut<engine::InheritedVisibility>(e)->v = v; };
    for (int i = 0; i < 29; ++i) t.step();
    EXPECT_EQ(t.w().get<mm::HiddenFrames>(short_stretch)->n, 29);
    // 29 hidden frames lie behind this part. Showing it now makes the 30th a visible one, which
    // sets the count back to 0, so only an unbroken stretch leads to parking.
    set_visible(short_stretch, true);
    t.step();
    EXPECT_TRUE(t.w().has<engine::Mesh3d>(short_stretch));
    EXPECT_EQ(t.w().get<mm::HiddenFrames>(short_stretch)->n, 0);
    EXPECT_TRUE(t.w().has<mm::ParkedMesh>(long_stretch)) << "parked at the end of its 30th hidden frame";
    EXPECT_FALSE(t.w().has<engine::Mesh3d>(long_stretch));
    EXPECT_FALSE(t.w().has<mm::HiddenFrames>(layered)) << "parts on other render layers are never parked";
    set_visible(long_stretch, true);
    t.step();
    EXPECT_TRUE(t.w().has<engine::Mesh3d>(long_stretch));
    EXPECT_FALSE(t.w().has<mm::ParkedMesh>(long_stretch));
}

TEST(ParkHiddenParts, SwitchedOffByTheEnvironment) {
    // The variable goes through World's constructor because `env` is its first member: it is set
    // before the app and its plug-ins are built.
    World t({{"QUARNEL_NO_MESH_PARK", ""}});
    auto e = t.w().spawn(mm::ModelPart{}, engine::InheritedVisibility{false}, engine::Mesh3d{});
    // One frame more than parking takes. The missing counter shows that the part is not even
    // tracked, rather than merely left unparked.
    for (int i = 0; i < 31; ++i) t.step();
    EXPECT_FALSE(t.w().has<mm::HiddenFrames>(e));
    EXPECT_FALSE(t.w().has<mm::ParkedMesh>(e));
}

}  // namespace
