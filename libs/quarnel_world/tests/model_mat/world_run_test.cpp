// A scripted run of the whole world group, headless: a unit's parts fade in when it appears and
// out when it is removed, and translucent parts swap to and from their far-side twins as the
// camera dives through the water surface.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"

namespace {

namespace mm = quarnel_world::model_mat;
namespace liquid = quarnel_world::liquid;
namespace tag = quarnel_world::mesh_tag;
using Mat3d = engine::MeshMaterial3d<mm::ModelMaterial>;

// Runs the default and the world plug-ins together, with each `app.update()` moving the clock by
// 100 ms, so frame counts stand for time: 30 updates are three seconds. `env` is declared before
// `app`, so the variable is set before the app exists. The parked values are reset at both ends
// because they are not held by the app and would carry over into the next test.
class ScriptedWorld {
public:
    ScriptedWorld() {
        mm::parked::reset_for_tests();
        app.add_plugins(engine::default_plugins());
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(100)));
        app.insert_resource(mm::LightBinding{1});
        // A lake of terrain water at engine height 0 around the origin, the camera 2 yd above it.
        const std::vector<glm::vec3> corners{{-100, -100, 0}, {100, -100, 0}, {-100, 100, 0}, {100, 100, 0}};
        // The corners take height as their third coordinate, the camera's Transform as its second.
        w().spawn(liquid::WaterChunkInfo::make(std::nullopt, liquid::LiquidKind::Still, 2, 2, corners, {true}));
        camera = w().spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, engine::Transform{glm::vec3(0, 2, 0)},
                           engine::GlobalTransform{});
        // One frame up front: a water chunk is indexed at the start of the frame after its spawn,
        // and the units of a test have to meet a lake that is already known.
        app.update();
    }
    // The camera to engine height `y`; the eye's verdict follows in the next frame's update.
    void camera_to(float y) { w().get_mut<engine::Transform>(camera)->translation.y = y; }
    ~ScriptedWorld() { mm::parked::reset_for_tests(); }
    engine::World& w() { return app.world(); }
    float now() { return w().res<engine::FrameTime>()->elapsed_secs(); }
    mm::M2BatchMaterials batches() {
        return *mm::M2BatchMaterials::of(w());
    }

    // A unit as the entity layer spawns it: its appear fade waiting, one part per batch seeded from
    // the unit's fade and dressed to follow it.
    engine::Entity spawn_unit(glm::vec3 at, std::vector<uint8_t> blends, std::vector<engine::Entity>& parts) {
        const float t = now();
        engine::Entity unit = w().spawn(mm::WorldUnit{}, mm::UnitAppearFade::waiting(t, t), engine::Transform{at},
                                        engine::GlobalTransform{}, engine::Visibility::Inherited);
        const auto fade = mm::PartFade::pending(t, t);
        for (uint8_t blend : blends) {
            quarnel_assets::model::ModelSubmesh batch;
            batch.flags.blend_mode = blend;
            const auto variants = batches().entity_variants(batch, std::nullopt, 0, nullptr);
            // A batch without variants gets no part, so `parts` can end up shorter than `blends`.
            // The tests index it directly and rely on each of their batches giving one.
            if (!variants) continue;
            const mm::EntityBatchVariants& v = *variants;
            // `seed` turns the fade's state at `t` into the first material and alpha. While the
            // fade is pending that is the blended variant and an alpha stored as field 1, so the
            // part does not flash up opaque in its first frame.
            auto [material, alpha] = fade.seed({v.base, v.blend}, t);
            engine::Entity part = w().spawn(Mat3d{material}, engine::Mesh3d{}, engine::MeshTag{tag::spawn_tag(0, alpha)},
                                            mm::ModelPart{mm::PartClass::Creature, mm::BlendClass(blend)}, engine::Transform{},
                                            engine::GlobalTransform{}, engine::Visibility::Inherited,
                                            engine::ChildOf{unit}, mm::ParentModel{unit});
            // `dress` works through recorded commands. Applying the queue at once puts the fade
            // components on the part before a test reads FadeMaterials, with no frame in between.
            engine::CommandQueue q;
            engine::Commands cmds(w(), q);
            auto ec = cmds.entity(part);
            fade.dress(ec, {v.base, v.blend, v.interior_blend, v.prefill});
            q.apply(w());
            parts.push_back(part);
        }
        return unit;
    }
    uint32_t alpha(engine::Entity e) { return w().get<engine::MeshTag>(e)->v & tag::kAlphaMask; }

    engine::env::ScopedEnv env{{"QUARNEL_NO_FRAME_PACE", "1"}};
    engine::App app;
    engine::Entity camera;
};

TEST(ModelMaterialRun, UnitsFadeInOnAppearanceAndOutOnDespawn) {
    ScriptedWorld r;
    std::vector<engine::Entity> parts;
    engine::Entity unit = r.spawn_unit({0, 5, -10}, {0}, parts);
    const engine::Entity part = parts[0];
    const auto blend = r.w().get<mm::FadeMaterials>(part)->blend, base = r.w().get<mm::FadeMaterials>(part)->base;
    EXPECT_EQ(r.w().get<Mat3d>(part)->h, blend) << "a part still to fade in starts on its blended material";
    EXPECT_EQ(r.alpha(part), 1u);

    std::vector<uint32_t> rising;
    const float start = r.now();
    // 2.5 s leaves room for the whole fade-in. Samples are taken after each update, so the first
    // one is already 0.1 s into the run.
    while (r.now() - start < 2.5f) {
        r.app.update();
        rising.push_back(r.alpha(part));
    }
    EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end()));
    EXPECT_LT(rising.front(), 8u);
    EXPECT_EQ(rising.back(), 63u);
    EXPECT_EQ(r.w().get<Mat3d>(part)->h, base) << "fully shown: back on the opaque material";
    EXPECT_FALSE(r.w().has<mm::RenderFade>(part));
    EXPECT_FALSE(r.w().has<mm::UnitAppearFade>(unit));
    EXPECT_FLOAT_EQ(mm::unit_render_alpha(r.w(), unit), 1.0f);

    r.w().insert(unit, mm::DespawnFade{});
    std::vector<uint32_t> falling;
    const float asked = r.now();
    // The sample is taken before the update, while the unit, and with it the part, is known to be
    // alive; the two are removed together. The 3 s bound ends the loop should the unit stay.
    while (r.w().alive(unit) && r.now() - asked < 3.0f) {
        falling.push_back(r.alpha(part));
        if (falling.size() == 3) {
            EXPECT_LT(r.w().get<mm::ModelAlpha>(unit)->v, 1.0f) << "the unit's published alpha follows";
        }
        r.app.update();
    }
    EXPECT_FALSE(r.w().alive(unit));
    EXPECT_FALSE(r.w().alive(part));
    // Two seconds of fade plus the 0.1 s frame in which the request is taken up; the tolerance is
    // one and a half frames.
    EXPECT_NEAR(r.now() - asked, 2.1f, 0.15f) << "removed two seconds after its fade-out started";
    // Read backwards the samples must not decrease, so the alpha may pause but not rise again on
    // the way out.
    EXPECT_TRUE(std::is_sorted(falling.rbegin(), falling.rend()));
    ASSERT_GE(falling.size(), 3u);
}

TEST(ModelMaterialRun, FarSideTwinsSwapAtTheWaterSurface) {
    ScriptedWorld r;
    std::vector<engine::Entity> parts;
    r.spawn_unit({0, -3, -10}, {2, 0}, parts);  // a translucent and an opaque part, under water
    std::vector<engine::Entity> dry;
    r.spawn_unit({0, 3, -10}, {2}, dry);
    for (int i = 0; i < 30; ++i) r.app.update();  // faded in
    const auto& twins = *r.w().res<mm::FarSideTwins>();
    const auto translucent = r.w().get<mm::FadeMaterials>(parts[0])->base;
    const auto twin = twins.far_of(translucent);
    ASSERT_TRUE(twin);
    EXPECT_EQ(r.w().get<Mat3d>(parts[0])->h, *twin) << "below the surface, seen from above";
    EXPECT_FALSE(r.w().has<mm::FarSideOfWater>(parts[1])) << "opaque parts need no twin";
    // Comparing with the other unit's handle works because equal batches share one material: the
    // dry part's base is that of `parts[0]`.
    EXPECT_EQ(r.w().get<Mat3d>(dry[0])->h, translucent);

    r.camera_to(-2);  // the camera dives
    // A single update has to carry the whole chain: the moved camera, the eye's verdict, then the
    // swap on both sides of the surface.
    r.app.update();
    ASSERT_EQ(r.w().res<liquid::Underwater>()->value, liquid::Submersion::Water);
    EXPECT_EQ(r.w().get<Mat3d>(parts[0])->h, translucent);
    // The roles are now reversed: the part above the surface is the one seen through it.
    EXPECT_EQ(r.w().get<Mat3d>(dry[0])->h, *r.w().res<mm::FarSideTwins>()->far_of(translucent));
    r.camera_to(2);
    r.app.update();
    EXPECT_EQ(r.w().get<Mat3d>(parts[0])->h, *r.w().res<mm::FarSideTwins>()->far_of(translucent));
    EXPECT_EQ(r.w().get<Mat3d>(dry[0])->h, translucent);
}

}  // namespace
