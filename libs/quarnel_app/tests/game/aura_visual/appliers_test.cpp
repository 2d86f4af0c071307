// The aura appliers: the opacity ramp into the unit's parts and billboard cards with the one
// restoring pass, the tint through effect models' parent links, the colour probe, and the freeze
// of a rider and its mount.
#include <gtest/gtest.h>

#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/tests/game/aura_visual/aura_app.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_aura_visual_appliers_test_file {

namespace {

using namespace aura_app;
namespace mm = quarnel_world::model_mat;
namespace mesh_tag = quarnel_world::mesh_tag;
using Mat3d = engine::MeshMaterial3d<mm::ModelMaterial>;

// Arms and ends auras on a headless app, steps frames, and reads the outcome from what the
// appliers write: material handles and mesh-tag bits for opacity, one word per rig slot for
// colour, paused clips for a freeze. Parts gives its opaque and blended materials separate
// handles, so comparing ids tells which one is worn. Tinted sets up a unit, an effect model linked
// to it and an unrelated rig on slots 5, 6 and 7. An armed or reaped aura shows only after the
// next frame, so the checks come after one.
struct Parts {
    explicit Parts(AuraApp& app) : a(app) {}
    AuraApp& a;
    engine::Assets<mm::ModelMaterial> store;
    mm::MaterialHandle base = store.add(mm::ModelMaterial{});
    mm::MaterialHandle blend = store.add(mm::ModelMaterial{});

    // The parent may be the unit or another part, which gives nested parts. A part starts opaque
    // on base; the last two handles stay empty until a test sets interior_blend.
    engine::Entity part(engine::Entity parent) {
        const auto e = a.w().spawn(Mat3d{base}, engine::MeshTag{mesh_tag::spawn_tag(3, 1.0f)}, mm::FadeMaterials{base, blend, {}, {}});
        a.w().insert(e, engine::ChildOf{parent});
        return e;
    }
    // The tag also carries other bits, so only the opacity field is compared. Full opacity reads
    // 63.
    uint32_t alpha_bits(engine::Entity e) { return a.w().get<engine::MeshTag>(e)->v & mesh_tag::kAlphaMask; }
    mm::MaterialId worn(engine::Entity e) { return a.w().get<Mat3d>(e)->h.id(); }
};

TEST(AuraAlpha, PartsGoBlendedWhileTranslucentAndOneLastPassRestoresThem) {
    AuraApp a;
    Parts p{a};
    const auto u = a.unit();
    const auto body = p.part(u);
    const auto waiting = p.part(body);  // still in its appear fade: left alone
    a.w().insert(waiting, mm::PendingAppearFade{});
    const auto card = a.w().spawn(engine::MeshTag{mesh_tag::spawn_tag(0, 1.0f)});
    quarnel_world::billboard::BillboardCard following;
    // The card is no child of the unit. This host field is its only tie to the body part.
    following.host = body;
    a.w().insert(card, std::move(following));
    a.frame();

    a.arm(u, 1, {alpha(0.3f)});
    a.frame();
    EXPECT_EQ(p.worn(body), p.base.id()) << "the eased ramp starts at 1";
    // The frame at which the eased ramp drops below the threshold is not assumed; the loop finds
    // it. The 2.0 s bound makes a ramp that never drops fail at the assertion below instead of
    // looping forever.
    while (a.nodes(u)->alpha_now >= av::kOpaqueAlpha && a.now < 2.0) {
        EXPECT_EQ(p.worn(body), p.base.id());
        a.frame();
    }
    const float shown = a.nodes(u)->alpha_now;
    ASSERT_LT(shown, av::kOpaqueAlpha);
    EXPECT_EQ(p.worn(body), p.blend.id()) << "the blended material as soon as the unit is translucent";
    EXPECT_EQ(p.alpha_bits(body), mesh_tag::alpha_bits(shown));
    EXPECT_EQ(p.alpha_bits(card), mesh_tag::alpha_bits(shown)) << "the card follows the part it is hosted by";
    EXPECT_EQ(p.worn(waiting), p.base.id());
    EXPECT_EQ(p.alpha_bits(waiting), 63u);
    EXPECT_FLOAT_EQ(a.w().get<mm::ModelFade>(u)->v, shown);
    // The aura took effect at 0.2 s and the ramp lasts one second, so by 1.5 s the opacity rests
    // at 0.3.
    a.frames_until(1.5);
    EXPECT_EQ(p.alpha_bits(body), mesh_tag::alpha_bits(0.3f));

    a.reap(u, 1);
    bool restored = false;
    while (!restored && a.now < 4.0) {
        a.frame();
        // Stops on the very frame that reaches the threshold, so the checks after the loop prove
        // that this same frame restored the material, not a later one.
        restored = a.nodes(u)->alpha_now >= av::kOpaqueAlpha;
        if (!restored) {
            EXPECT_EQ(p.worn(body), p.blend.id());
        }
    }
    ASSERT_TRUE(restored);
    EXPECT_EQ(p.worn(body), p.base.id()) << "the first opaque frame puts the opaque material back";
    EXPECT_FALSE(a.nodes(u)->translucent);
    a.w().get_mut<Mat3d>(body)->h = p.blend;  // from now on nobody authors the opaque unit
    // Five more frames, in any of which a pass that still wrote to the opaque unit would put base
    // back and give itself away.
    a.frames_until(a.now + 0.5);
    EXPECT_EQ(p.worn(body), p.blend.id());
}

TEST(AuraAlpha, NearlyOpaqueCountsAsOpaque) {
    AuraApp a;
    Parts p{a};
    const auto u = a.unit();
    const auto body = p.part(u);
    // Below 1 but not below kOpaqueAlpha: the ramp settles on exactly 0.995 and the part still
    // keeps its opaque material.
    a.arm(u, 1, {alpha(0.995f)});
    a.frames_until(2.0);
    EXPECT_FLOAT_EQ(a.nodes(u)->alpha_now, 0.995f);
    EXPECT_EQ(p.worn(body), p.base.id());
    EXPECT_FALSE(a.nodes(u)->translucent);
}

TEST(AuraAlpha, APartLitByTheBakeLawFadesThroughItsInteriorTwinAndIsLitAgain) {
    namespace interior = quarnel_world::lighting::interior;
    AuraApp a;
    Parts p{a};
    a.w().init_resource<interior::InteriorReauthor>();
    const auto twin_blend = p.store.add(mm::ModelMaterial{});
    const auto baked = p.store.add(mm::ModelMaterial{});
    const auto u = a.unit();
    const auto body = p.part(u);
    a.w().get_mut<mm::FadeMaterials>(body)->interior_blend = twin_blend;
    interior::InteriorLit lit;
    lit.law = interior::kLawBake;
    lit.bake_point = glm::vec3(0.0f);
    // The part was spawned on base yet must end on baked, which shows that the restore takes its
    // handle from the interior light state and not from the plain opaque one.
    lit.baked_material = baked;
    lit.base_material = p.base;
    a.w().insert(body, lit);

    a.arm(u, 1, {alpha(0.3f)});
    a.frames_until(1.5);
    EXPECT_EQ(p.worn(body), twin_blend.id());
    EXPECT_TRUE(a.w().res<interior::InteriorReauthor>()->list.empty());
    a.reap(u, 1);
    // The reap takes effect at 1.6 s and the ramp ends near 2.6 s, so a few opaque frames follow.
    // The single list entry below therefore also shows that the part is not queued again on each
    // of them.
    a.frames_until(3.0);
    EXPECT_EQ(p.worn(body), baked.id()) << "the bake law's own material once opaque";
    EXPECT_EQ(a.w().res<interior::InteriorReauthor>()->list, std::vector<engine::Entity>{body})
        << "its interior light is authored again on the opaque material";
}

struct Tinted {
    AuraApp a;
    // The members below spawn into the app as they are initialised, so it has to stay declared
    // ahead of them.
    engine::Entity unit = a.unit();
    engine::Entity effect = a.w().spawn(mm::ParentModel{unit});
    engine::Entity stranger = a.w().spawn();

    Tinted() {
        a.w().init_resource<mm::InstanceTints>();
        quarnel_world::rig_palette::RigSkin skin;
        skin.slot = 5;
        a.w().insert(unit, skin);
        skin.slot = 6;
        a.w().insert(effect, skin);
        skin.slot = 7;
        a.w().insert(stranger, skin);
    }
    // A word of 0 means the slot has no tint.
    uint32_t word(uint16_t slot) { return a.w().res<mm::InstanceTints>()->word(slot); }
};

TEST(AuraTint, ColoursTheUnitAndItsEffectModelsAndClearsWithTheAura) {
    engine::env::ScopedEnv env({});
    Tinted t;
    t.a.arm(t.unit, 1, {tint(10, 20, 30)});
    t.a.frame();
    // The top byte is 0xFF and the colour follows as red, green, blue: 10, 20, 30 become 0A, 14,
    // 1E.
    EXPECT_EQ(t.word(5), 0xFF0A141Eu);
    EXPECT_EQ(t.word(6), 0xFF0A141Eu) << "through the effect model's parent link";
    EXPECT_EQ(t.word(7), 0u);
    const uint64_t version = t.a.w().res<mm::InstanceTints>()->version;
    t.a.frame();
    EXPECT_EQ(t.a.w().res<mm::InstanceTints>()->version, version) << "unchanged words are not written again";

    t.a.reap(t.unit, 1);
    t.a.frame();
    EXPECT_EQ(t.word(5), 0u);
    EXPECT_EQ(t.word(6), 0u);
}

TEST(AuraTint, AParentLoopEndsUntinted) {
    engine::env::ScopedEnv env({});
    Tinted t;
    // The walk up the parent links has to notice the loop, otherwise the next frame would never
    // return.
    t.a.w().insert(t.unit, mm::ParentModel{t.effect});  // unit → effect → unit …, no tint anywhere
    t.a.frame();
    EXPECT_EQ(t.word(5), 0u);
    EXPECT_EQ(t.word(6), 0u);
}

TEST(AuraTintProbe, ParsesTheProbeValue) {
    struct Case {
        std::string_view text;
        std::optional<av::Rgb> rgb;
    };
    // Blanks around the value, repeated # signs and a plus sign are accepted. A 0x prefix, a blank
    // between digits, a minus sign or no digits at all gives no colour.
    const Case cases[] = {
        {"#00ff00", av::Rgb{0, 255, 0}},
        {"  ##+FF0000\t", av::Rgb{255, 0, 0}},
        {"123456", av::Rgb{0x12, 0x34, 0x56}},
        {"ff123456", av::Rgb{0x12, 0x34, 0x56}},  // the top byte is not a colour
        {"", std::nullopt},
        {"#", std::nullopt},
        {"+", std::nullopt},
        {"0x12", std::nullopt},
        {"12 34", std::nullopt},
        {"-12", std::nullopt},
        {"123456789", std::nullopt},  // past 32 bits
    };
    for (const Case& c : cases) EXPECT_EQ(av::parse_tint_probe(c.text), c.rgb) << "'" << c.text << "'";
}

TEST(AuraTintProbe, OffByDefaultAndOnPaintsEveryRigOnce) {
    {
        engine::env::ScopedEnv env({});
        EXPECT_EQ(av::tint_probe(), std::nullopt);
    }
    // Set before the app is built and kept through both frames, so the probe is on for the whole
    // run.
    engine::env::ScopedEnv env({{"QUARNEL_TINT_PROBE", "#00ff00"}});
    engine::log::clear_recent();
    Tinted t;
    t.a.arm(t.unit, 1, {tint(10, 20, 30)});
    t.a.frame();
    // The second frame is there for the log check: the painted line must still be counted once.
    t.a.frame();
    for (uint16_t slot : {5, 6, 7}) EXPECT_EQ(t.word(slot), 0xFF00FF00u) << "slot " << slot << ", whatever the auras";
    EXPECT_EQ(quarnel_fixtures::log_lines_with("tint probe: painted 3 live rig slot(s)"), 1u);
}

TEST(AuraAnimRate, AFreezeStopsTheRiderAndItsMountUntilItEnds) {
    AuraApp a;
    const auto mount = a.w().spawn(engine::AnimationPlayer{});
    const auto rider = a.unit();
    a.w().insert(rider, engine::AnimationPlayer{});
    // The freeze is armed on the rider alone; this link is how it reaches the mount.
    a.w().insert(rider, quarnel_app::entities::mount::MountChild{mount});
    a.w().get_mut<engine::AnimationPlayer>(rider)->start(1);
    a.w().get_mut<engine::AnimationPlayer>(mount)->start(2);
    // The animation is dereferenced unchecked, so the node must have been started on that entity's
    // player.
    const auto paused = [&](engine::Entity e, engine::AnimationNodeIndex n) {
        return a.w().get<engine::AnimationPlayer>(e)->animation(n)->paused;
    };

    a.arm(rider, 1, {rate(0.5f)});  // a rate other than 0 changes nothing
    a.frame();
    EXPECT_FALSE(paused(rider, 1));
    EXPECT_FALSE(a.w().has<av::AnimRateFreeze>(rider));

    a.arm(rider, 2, {rate(0.0f)});
    a.frame();
    EXPECT_TRUE(paused(rider, 1));
    EXPECT_TRUE(paused(mount, 2));
    EXPECT_TRUE(a.w().has<av::AnimRateFreeze>(rider));
    EXPECT_TRUE(a.w().has<av::AnimRateFreeze>(mount));
    // Clip 3 was not there when the freeze began, so the applier has to pause clips on later
    // frames too, not just on the first.
    a.w().get_mut<engine::AnimationPlayer>(rider)->start(3);  // started during the freeze
    a.arm(rider, 3, {rate(0.0f)});                              // a second freeze
    a.frame();
    EXPECT_TRUE(paused(rider, 3));

    a.reap(rider, 3);
    a.frame();
    EXPECT_TRUE(paused(rider, 1)) << "the first freeze still holds";
    a.reap(rider, 2);
    a.frame();
    EXPECT_FALSE(paused(rider, 1));
    // Clip 3 was only ever paused by the freeze, and the thaw has to release it along with clip 1.
    EXPECT_FALSE(paused(rider, 3));
    EXPECT_FALSE(paused(mount, 2));
    EXPECT_FALSE(a.w().has<av::AnimRateFreeze>(rider));
    EXPECT_FALSE(a.w().has<av::AnimRateFreeze>(mount));
}

}  // namespace
}  // namespace game_aura_visual_appliers_test_file
