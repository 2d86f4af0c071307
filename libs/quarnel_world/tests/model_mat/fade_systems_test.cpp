// The fade chain in a headless app: appear fades armed around a loading screen, running fades on
// the tag alpha and the material, the despawn fade-out of a model and its billboard card, and the
// published unit alpha.
#include "quarnel_world/tests/model_mat/world.hpp"

#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/model_mat/fade_systems.hpp"

namespace {

using namespace model_mat_world;

// A pending fade holds the time of its request and the earliest start its spawner allows. Arming
// swaps it for a RenderFade, and a waiting unit fade turns into a running one in the same frame.
TEST(AppearFade, ArmsOnceTheWorldIsShownOrAfterEightSecondsOfCover) {
    World t;
    t.w().res_mut<quarnel_world::view::Viewer>()->loading = true;
    auto early = t.w().spawn(mm::PendingAppearFade{0.0f, 0.0f});
    auto unit = t.w().spawn(mm::UnitAppearFade::waiting(0.0f, 0.0f));
    float armed_at = -1;
    std::optional<mm::UnitAppearFade> unit_then;
    // With half-second steps the wait is exactly 8 at time 8.0, which is not yet enough, so 8.5 is
    // the first frame that arms. The unit's state is copied in that frame because the component is
    // gone again well before the loop ends at 18.
    while (t.now() < 18.0f) {
        t.step(0.5f);
        if (armed_at < 0 && t.w().has<mm::RenderFade>(early)) {
            armed_at = t.now();
            unit_then = *t.w().get<mm::UnitAppearFade>(unit);
        }
    }
    EXPECT_FLOAT_EQ(armed_at, 8.5f) << "the first frame more than 8 seconds after the request";
    EXPECT_FLOAT_EQ(t.w().get<mm::RenderFade>(early)->start, 8.5f);
    EXPECT_FALSE(t.w().has<mm::PendingAppearFade>(early));
    EXPECT_EQ(unit_then, mm::UnitAppearFade::running(8.5f));
    EXPECT_FALSE(t.w().has<mm::UnitAppearFade>(unit)) << "retired two seconds after its start";

    // Both are requested at 18 with the cover still up. After the next step they have waited one
    // second, far below the eight that would arm them without the world being shown.
    auto late = t.w().spawn(mm::PendingAppearFade{18.0f, 0.0f});
    auto later = t.w().spawn(mm::PendingAppearFade{18.0f, 25.0f});
    t.step(1.0f);
    EXPECT_FALSE(t.w().has<mm::RenderFade>(late));
    t.w().res_mut<quarnel_world::view::Viewer>()->loading = false;
    // Both are armed in this frame, but the second gets a start that lies ahead, the later of 20
    // and 25. Until then its curve shows the starting alpha.
    t.step(1.0f);  // the cover drops at 20
    EXPECT_FLOAT_EQ(t.w().get<mm::RenderFade>(late)->start, 20.0f);
    EXPECT_FLOAT_EQ(t.w().get<mm::RenderFade>(later)->start, 25.0f) << "not before its spawner's earliest start";
}

// An appear fade lasts two seconds and rises with the cube of its progress. After one second that
// is 0.5 cubed = 0.125, and 0.125 * 63 = 7.9 rounds to field 8.
TEST(RenderFadeSystem, DrivesTheTagAlphaAndTheMaterialThenRetires) {
    World t;
    const auto base = t.material(engine::AlphaMode::Opaque), blend = t.material(engine::AlphaMode::Blend);
    // Slot 3 has to survive the fade, which rewrites the tag word every frame and may touch the
    // alpha bits alone.
    auto p = t.part(base, quarnel_world::mesh_tag::spawn_tag(3, 0.0f));
    t.w().insert(p, mm::FadeMaterials{base, blend, std::nullopt, std::nullopt});
    t.w().insert(p, mm::RenderFade::appear(0.0f));
    auto bare = t.part(base, 0x80000000u);  // highlight only, no fade materials
    t.w().insert(bare, mm::RenderFade::appear(0.0f));
    t.step(1.0f);
    EXPECT_EQ(t.alpha_field(p), 8u) << "an eighth after one second";
    EXPECT_EQ(quarnel_world::mesh_tag::rig_slot(t.w().get<engine::MeshTag>(p)->v), 3u);
    EXPECT_EQ(t.worn(p), blend);
    EXPECT_EQ(t.worn(bare), base) << "without fade materials only the tag changes";
    EXPECT_EQ(t.w().get<engine::MeshTag>(bare)->v, 0x80000008u);
    // At two seconds the fade is over: the part goes back to its base material, as leaving it on
    // the blended one would keep it in the wrong draw mode, and the component is removed.
    t.step(1.0f);
    EXPECT_EQ(t.alpha_field(p), 63u);
    EXPECT_EQ(t.worn(p), base);
    EXPECT_FALSE(t.w().has<mm::RenderFade>(p));
}

// Two choices are checked for each case: the blended material worn halfway, and the material left
// once the fade retires. The bake law picks the interior blend even without a bake point, but the
// baked twin needs both the law and the point.
TEST(RenderFadeSystem, AnInteriorLitPartFadesAndSettlesByItsLaw) {
    namespace in = quarnel_world::lighting::interior;
    struct Case {
        const char* name;
        uint16_t law;
        bool bake_point;
        bool fading_interior, settled_baked;
    };
    const Case cases[] = {
        {"probe-baked with a twin", in::kLawBake, true, true, true},
        {"probe law without a bake point", in::kLawBake, false, true, false},
        {"day-night law", in::kLawDayNight, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World t;
        const auto base = t.material(engine::AlphaMode::Opaque), blend = t.material(engine::AlphaMode::Blend),
                   interior_blend = t.material(engine::AlphaMode::Blend), baked = t.material(engine::AlphaMode::Opaque),
                   plain = t.material(engine::AlphaMode::Opaque);
        auto p = t.part(base, quarnel_world::mesh_tag::spawn_tag(0, 0.0f));
        t.w().insert(p, mm::FadeMaterials{base, blend, interior_blend, std::nullopt});
        in::InteriorLit lit;
        if (c.bake_point) lit.bake_point = glm::vec3(0.0f);
        lit.baked_material = baked;
        // Differs from the base in FadeMaterials, so the last check shows that an interior-lit
        // part settles by its own InteriorLit record.
        lit.base_material = plain;
        lit.law = c.law;
        t.w().insert(p, lit);
        t.w().insert(p, mm::RenderFade::appear(0.0f));
        t.step(1.0f);
        EXPECT_EQ(t.worn(p), c.fading_interior ? interior_blend : blend);
        t.step(1.0f);
        EXPECT_EQ(t.worn(p), c.settled_baked ? baked : plain);
    }
}

TEST(RenderFadeSystem, AFarPartGetsTheTwinOfTheChosenMaterial) {
    World t;
    const auto base = t.material(engine::AlphaMode::Opaque), blend = t.material(engine::AlphaMode::Blend);
    auto& twins = *t.w().res_mut<mm::FarSideTwins>();
    // The twin is made up front so that its handle is known; the fade must find this same one in
    // the table.
    const auto twin = mm::far_twin(twins, t.store(), blend);
    // Out of the water-side pass's way: no water, camera above, so nothing is far by its rules.
    t.water.drain();
    auto p = t.part(base, quarnel_world::mesh_tag::spawn_tag(0, 0.0f));
    t.w().insert(p, mm::FadeMaterials{base, blend, std::nullopt, std::nullopt});
    t.w().insert(p, mm::RenderFade::appear(0.0f));
    t.w().insert(p, mm::FarSideOfWater{});
    // Called directly instead of through a step, so that no other system of the chain can change
    // the marker or the material. The fade has not run out yet, so the chosen material is the
    // blended one, and the marker turns it into its twin.
    mm::apply_render_fade(t.w());
    EXPECT_EQ(t.worn(p), twin);
}

// A despawn fade gives each visible part a teardown fade with the root's start time, and the root
// goes once the two seconds are over.
TEST(DespawnFade, FadesVisiblePartsAndCardsThenDespawns) {
    World t;
    const auto m = t.material(engine::AlphaMode::Blend);
    // The same material in both places, since this test is about tags and lifetimes and not about
    // material swaps.
    const mm::FadeMaterials mats{m, m, std::nullopt, std::nullopt};
    auto root = t.w().spawn(engine::Transform{});
    // Alpha field 0 has two readings: with a rig slot in the word it means faded out, so this part
    // gets no fade, while the card's word of 0 means untagged and thus opaque.
    auto visible = t.part(m, 63), faded = t.part(m, quarnel_world::mesh_tag::with_rig_slot(0, 4));  // field 0 under a tag
    for (auto e : {visible, faded}) {
        t.w().insert(e, mats);
        t.w().insert(e, engine::ChildOf{root});
    }
    auto card = t.part(m, 0);
    t.w().insert(card, mats);
    // The card is not a child of the root. Its host field is what ties it to the model, so the
    // despawn fade has to look for cards apart from the child parts.
    auto bb = quarnel_world::billboard::BillboardCard{};
    bb.host = root;
    t.w().insert(card, bb);
    t.step(0.1f);
    t.w().insert(root, mm::DespawnFade{});
    t.step(0.5f);
    const float started = t.w().get<mm::DespawnFade>(root)->started;
    EXPECT_FLOAT_EQ(started, t.now());
    EXPECT_EQ(*t.w().get<mm::RenderFade>(visible), mm::RenderFade::teardown(started, 1.0f));
    EXPECT_TRUE(t.w().has<mm::RenderFade>(card)) << "an untagged card counts as opaque";
    EXPECT_FALSE(t.w().has<mm::RenderFade>(faded));
    // Progress is 1.9 / 2 = 0.95, and the smoothstep of the remaining 0.05 is about 0.007. Times
    // 63 that rounds to 0, which the packing raises to 1; a stored 0 could make the part read as
    // untagged and flash up opaque.
    t.step(1.9f);
    EXPECT_TRUE(t.w().alive(root));
    EXPECT_EQ(t.alpha_field(visible), 1u) << "teardown alpha 0 is field 1, never 0";
    // 2.05 seconds after the start the root is past its end, and its child parts go with it.
    t.step(0.15f);
    EXPECT_FALSE(t.w().alive(root));
    EXPECT_FALSE(t.w().alive(visible));

    // The one child has a slot but alpha field 0, so there is nothing to fade and waiting two
    // seconds would only keep an invisible model around.
    auto gone = t.w().spawn(engine::Transform{}, mm::DespawnFade{});
    auto hidden = t.part(m, quarnel_world::mesh_tag::with_rig_slot(0, 2));
    t.w().insert(hidden, mats);
    t.w().insert(hidden, engine::ChildOf{gone});
    t.step();
    EXPECT_FALSE(t.w().alive(gone)) << "nothing visible: despawned in the same frame";
    EXPECT_FALSE(t.w().alive(hidden));
}

// The published ModelAlpha stays on the unit after its fade is removed and is set back to 1. It
// wins over ModelFade in the lookups, so a leftover 0.4 would keep the unit translucent; a unit
// that did not fade gets no component at all.
TEST(PublishModelAlpha, FollowsFadesAndReturnsToOne) {
    World t;
    auto unit = t.w().spawn(mm::WorldUnit{}, mm::ModelFade{0.4f});
    auto plain = t.w().spawn(mm::WorldUnit{});
    t.step();
    ASSERT_TRUE(t.w().has<mm::ModelAlpha>(unit));
    EXPECT_FLOAT_EQ(t.w().get<mm::ModelAlpha>(unit)->v, 0.4f);
    EXPECT_FALSE(t.w().has<mm::ModelAlpha>(plain));
    t.w().remove<mm::ModelFade>(unit);
    t.step();
    EXPECT_FLOAT_EQ(t.w().get<mm::ModelAlpha>(unit)->v, 1.0f);
    EXPECT_FLOAT_EQ(mm::model_alphas_get(t.w(), unit), 1.0f);
}

}  // namespace
