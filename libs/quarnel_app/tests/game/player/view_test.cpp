// Far sight engaged and released once, the scoped field of view, and the self-fade over the body's
// parts restored exactly once.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/tests/game/player/player_harness.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/schedule.hpp"

namespace game_player_view_test_file {

namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::view;
using namespace player_test;
namespace net = quarnel_app::net;
using Names = std::vector<std::string>;

// Fixture for the view systems: a bare world in which guid 7 is the self player and resolves to
// `me`. Tests change the player's object fields through field() and run one registered system at a
// time, with no schedule and no other systems around it.
struct View : ::testing::Test {
    engine::World w;
    Recorder rec;
    engine::Entity me;
    View() {
        w.init_resource<ViewSubject>();
        w.init_resource<ScopedView>();
        w.insert_resource(net::SelfGuid{7});
        // The command sender moves into the world, while `rec` stays with the test and reads what
        // was sent through take().
        w.insert_resource(std::move(rec.commands));
        me = w.spawn(net::ObjectStore{});
        // SelfGuid and this index have to agree on 7, since that pair is what leads from the self
        // guid to the entity holding the fields.
        w.insert_resource(net::GuidIndex{{{7, me}}});
    }
    // Overwrites the field if it is already set, so passing 0 clears a value a test wrote earlier.
    void field(uint16_t index, uint32_t value) { w.get_mut<net::ObjectStore>(me)->fields.insert(index, value); }
};

// Runs through the whole life of a far sight target: named but not yet an entity, resolved, held
// for a second run, then cleared.
TEST_F(View, FarSightEngagedAndReleasedOnce) {
    const auto id = w.register_system("subject", &publish_view_subject);
    const uint64_t target = 0xF130000000000099ull;
    // The guid is spread over two 32-bit fields, low half first: 712 gets 0x00000099 and 713 gets
    // 0xF1300000.
    field(712, uint32_t(target));
    field(713, uint32_t(target >> 32));
    ASSERT_TRUE(w.run_system(id));
    EXPECT_TRUE(rec.take().empty()) << "the target is no entity yet";
    EXPECT_FALSE(w.res<ViewSubject>()->subject);

    engine::Transform t;
    t.translation = {1, 2, 3};
    // The scale counts in the published pivot height: 1.5 on the pivot times 2 gives the 3.0
    // checked below.
    t.scale = glm::vec3(2.0f);
    const auto eye = w.spawn(t, camera::CameraPivot{1.5f, 0});
    // From here the guid that field 712/713 already holds resolves, without the fields being
    // written again.
    w.res_mut<net::GuidIndex>()->map[target] = eye;
    ASSERT_TRUE(w.run_system(id));
    // The second run sees an unchanged target. One FarSight in the list proves that the command
    // goes out on the change and not on every run.
    ASSERT_TRUE(w.run_system(id));
    auto sent = rec.take();
    ASSERT_EQ(names(sent), (Names{"FarSight"}));
    EXPECT_EQ(std::get<0>(*sent[0].get<ClientCommandKind::FarSight>()), true);
    ASSERT_TRUE(w.res<ViewSubject>()->subject);
    EXPECT_EQ(w.res<ViewSubject>()->subject->position, glm::vec3(1, 2, 3));
    EXPECT_EQ(w.res<ViewSubject>()->subject->pivot_height, 3.0f);

    // Both halves must go to 0: with one left set, the guid would still be non-zero and name some
    // target.
    field(712, 0);
    field(713, 0);
    ASSERT_TRUE(w.run_system(id));
    // As on engagement, the repeated run must not send a second release.
    ASSERT_TRUE(w.run_system(id));
    sent = rec.take();
    ASSERT_EQ(names(sent), (Names{"FarSight"}));
    EXPECT_EQ(std::get<0>(*sent[0].get<ClientCommandKind::FarSight>()), false);
    EXPECT_FALSE(w.res<ViewSubject>()->subject);
}

TEST_F(View, ScopedFieldOfView) {
    // Spell 500 scopes by 45 through its second effect (base points 44 and one die); 501 applies
    // another aura.
    quarnel_formats::spells::Displays displays;
    // The two spells differ in id and aura kind alone. 501 carries the same 45 points in the same
    // effect, so a scope taken from it would show that the aura kind was not checked.
    for (const auto& [id, aura] : {std::pair{500u, 76u}, std::pair{501u, 36u}}) {
        quarnel_formats::spells::SpellDisplay d;
        d.id = id;
        d.effect_kinds[1] = 6;
        d.effect_aura_kinds[1] = aura;
        d.effect_base_points[1] = 44;
        d.effect_base_dice[1] = 1;
        displays.insert(id, d);
    }
    quarnel_app::ui_action::Spells spells;
    spells.catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays));
    w.insert_resource(std::move(spells));
    const auto cam = w.spawn(FlyCam{}, engine::Projection{});
    const auto id = w.register_system("scope", &apply_scoped_view);
    // The spell that does not scope sits in the lower slot, so a search that stopped at the first
    // filled slot would miss 500.
    field(47 + 3, 501);
    field(47 + 5, 500);
    ASSERT_TRUE(w.run_system(id));
    // The 45 points give π/8, half of the π/4 that comes back once the aura is gone.
    EXPECT_FLOAT_EQ(std::get<engine::Perspective>(w.get<engine::Projection>(cam)->p).fov, 0.3926991f);
    EXPECT_TRUE(w.res<ScopedView>()->active);
    // Only the slot of 500 is emptied. 501 stays on the player, and the view must still return to
    // its normal angle.
    field(47 + 5, 0);
    ASSERT_TRUE(w.run_system(id));
    EXPECT_FLOAT_EQ(std::get<engine::Perspective>(w.get<engine::Projection>(cam)->p).fov, 0.7853982f);
    EXPECT_FALSE(w.res<ScopedView>()->active);
}

// Steps the fade through 1, 0.5, 0 and back to 1 on a body with one ordinary part and one part
// that already has a RenderFade of its own.
TEST_F(View, SelfFadeHidesAndRestoresTheBodyOnce) {
    w.insert_resource(camera::CameraControl{});
    w.insert(me, net::Embodied{});
    const uint32_t tag = quarnel_world::mesh_tag::spawn_tag(5, 1.0f);
    const auto part = w.spawn(engine::MeshTag{tag}, engine::Visibility::Inherited, engine::ChildOf{me});
    // Hangs below `part` and not directly below `me`, so it also stands for a deeper level of the
    // body's hierarchy.
    const auto fading = w.spawn(engine::MeshTag{tag}, RenderFade{}, engine::ChildOf{part});
    const auto id = w.register_system("fade", &apply_self_model_fade);
    // An ASSERT inside a lambda leaves the lambda and not the test: a failed run is reported, but
    // the checks after the call still execute.
    auto amount = [&](float a) {
        w.res_mut<camera::CameraControl>()->self_fade = a;
        ASSERT_TRUE(w.run_system(id));
    };
    amount(1.0f);
    EXPECT_EQ(w.get<engine::MeshTag>(part)->v, tag) << "nothing to do while visible";
    amount(0.5f);
    EXPECT_EQ(w.get<engine::MeshTag>(part)->v, quarnel_world::mesh_tag::with_alpha(tag, 0.5f));
    EXPECT_EQ(quarnel_world::mesh_tag::rig_slot(w.get<engine::MeshTag>(part)->v), 5u) << "other bits kept";
    EXPECT_EQ(w.get<engine::MeshTag>(fading)->v, tag) << "a part fading for another reason is left alone";
    // At 0 the part is switched off through its Visibility, not just given an alpha of 0.
    amount(0.0f);
    EXPECT_EQ(*w.get<engine::Visibility>(part), engine::Visibility::Hidden);
    amount(1.0f);
    EXPECT_EQ(w.get<engine::MeshTag>(part)->v, tag);
    EXPECT_EQ(*w.get<engine::Visibility>(part), engine::Visibility::Inherited);
    // 99 is a marker. If the system restored on every run at 1, it would write the saved tag over
    // it.
    w.get_mut<engine::MeshTag>(part)->v = 99;
    amount(1.0f);
    EXPECT_EQ(w.get<engine::MeshTag>(part)->v, 99u) << "restored exactly once";
}

// In between, the self-fade draws the parts with fade materials through their blend twins: the
// interior-lit blend twin under the probe-bake law, the far-side twin beyond water. At 1 each takes
// its normal material back once, and an interior-lit part is queued for its law again.
TEST_F(View, SelfFadeSwitchesThePartsToTheirBlendTwinsAndBack) {
    namespace mm = quarnel_world::model_mat;
    namespace in = quarnel_world::lighting::interior;
    using Mat3d = engine::MeshMaterial3d<mm::ModelMaterial>;
    mm::MaterialStore store;
    auto material = [&](engine::AlphaMode alpha) {
        mm::ModelMaterial m;
        m.base.alpha = alpha;
        return store.add(m);
    };
    w.insert_resource(camera::CameraControl{});
    w.init_resource<in::InteriorReauthor>();
    auto& twins = w.init_resource<mm::FarSideTwins>();
    w.insert(me, net::Embodied{});
    const uint32_t tag = quarnel_world::mesh_tag::spawn_tag(5, 1.0f);
    // Builds a body part with its fade materials and the material it wears now. The first entry is
    // the normal material, the second its blend twin, the third the interior-lit blend twin where
    // there is one; the fourth stays empty here.
    auto part = [&](const mm::FadeMaterials& mats, const mm::MaterialHandle& worn) {
        return w.spawn(engine::MeshTag{tag}, engine::Visibility::Inherited, engine::ChildOf{me}, mats, Mat3d{worn});
    };
    const auto base = material(engine::AlphaMode::Opaque), blend = material(engine::AlphaMode::Blend);
    const auto plain = part({base, blend, std::nullopt, std::nullopt}, base);
    const auto lit_base = material(engine::AlphaMode::Opaque), baked = material(engine::AlphaMode::Opaque),
               lit_blend = material(engine::AlphaMode::Blend), interior_blend = material(engine::AlphaMode::Blend);
    // The part wears `baked` and not `lit_base`, the first of its fade materials. Going back to
    // the first entry would therefore put on the wrong material.
    const auto lit = part({lit_base, lit_blend, interior_blend, std::nullopt}, baked);
    in::InteriorLit law;
    law.bake_point = glm::vec3(0.0f);
    law.baked_material = baked;
    law.base_material = lit_base;
    // With this law the interior-lit part belongs in `baked_material`, which is what the check
    // after the fade expects.
    law.law = in::kLawBake;
    w.insert(lit, law);
    const auto far_base = material(engine::AlphaMode::Opaque), far_blend = material(engine::AlphaMode::Blend);
    // The twin is derived from the blend material and not from `far_base`, so a faded part beyond
    // water needs both changes at once. It is made up front to have an id to compare with.
    const auto far_twin = mm::far_twin(twins, store, far_blend);
    const auto far = part({far_base, far_blend, std::nullopt, std::nullopt}, far_base);
    // This component is the one thing that sets `far` apart from `plain`, which has the same kind
    // of fade materials.
    w.insert(far, mm::FarSideOfWater{});
    const auto id = w.register_system("fade", &apply_self_model_fade);
    auto amount = [&](float a) {
        w.res_mut<camera::CameraControl>()->self_fade = a;
        ASSERT_TRUE(w.run_system(id));
    };
    auto worn = [&](engine::Entity e) { return w.get<Mat3d>(e)->h.id(); };

    amount(0.5f);
    EXPECT_EQ(worn(plain), blend.id());
    EXPECT_EQ(worn(lit), interior_blend.id());
    EXPECT_EQ(worn(far), far_twin.id());
    // Queueing belongs to the way back: while the fade is still on, the list stays empty.
    EXPECT_TRUE(w.res<in::InteriorReauthor>()->list.empty());
    amount(1.0f);
    EXPECT_EQ(worn(plain), base.id());
    EXPECT_EQ(worn(lit), baked.id()) << "the material its law selects";
    EXPECT_EQ(worn(far), far_base.id());
    // `plain` and `far` were switched back in the same run but carry no InteriorLit, so they do
    // not appear in the list.
    EXPECT_EQ(w.res<in::InteriorReauthor>()->list, std::vector<engine::Entity>{lit});
    // Puts the blend material back by hand as a marker: a second restore would replace it with
    // `base`.
    w.get_mut<Mat3d>(plain)->h = blend;
    amount(1.0f);
    EXPECT_EQ(worn(plain), blend.id()) << "switched back once";
    EXPECT_EQ(w.res<in::InteriorReauthor>()->list.size(), 1u);
}

// The self-fade follows the controller's amount, which a capture run holds: under `CaptureMode` the
// body stays drawn although the amount left behind is 0.
TEST(SelfFadeRun, ACaptureRunLeavesTheBodyDrawn) {
    // The run without capture is the control. It hides the part under the same amount of 0, which
    // shows that the fade does reach this body.
    for (const bool capture : {false, true}) {
        engine::App app;
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        app.add_plugin(net::NetPlugin(false));
        app.add_plugin(PlayerPlugin{});
        auto& w = app.world();
        if (capture) w.insert_resource(quarnel_app::CaptureMode{});
        w.insert_resource(net::SelfGuid{7});
        // Embodied is not inserted here. The plugins have to add it within the two updates, and
        // the assertion on it makes sure the fade had a body to work on.
        const auto me = w.spawn(net::SelfPlayer{}, net::ObjectStore{});
        w.insert_resource(net::GuidIndex{{{7, me}}});
        const auto part = w.spawn(engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(5, 1.0f)},
                                  engine::Visibility::Inherited, engine::ChildOf{me});
        // Written after the plugins are added, because the CameraControl resource comes from them
        // in this test.
        w.res_mut<camera::CameraControl>()->self_fade = 0.0f;
        app.update();
        app.update();
        ASSERT_TRUE(w.has<net::Embodied>(me));
        EXPECT_EQ(*w.get<engine::Visibility>(part), capture ? engine::Visibility::Inherited : engine::Visibility::Hidden)
            << (capture ? "capture run" : "play");
    }
}

}  // namespace
}  // namespace game_player_view_test_file
