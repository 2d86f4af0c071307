// Drift motes in a small app: nothing while dry, a capped quad draw with the cloud's lane settings
// once the eye is under water, the motes staying put in the world as the camera moves, magma's
// scene fog, slime's silence, and the dump line.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/liquid/drift.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/view.hpp"

namespace {

using namespace quarnel_world::liquid;
using namespace quarnel_world::liquid::drift;
namespace lane = quarnel_world::lane;

struct DriftApp {
    engine::App app;
    engine::Entity camera;
    engine::Handle<engine::Image> sheet;

    DriftApp() {
        app.add_plugin(engine::TimePlugin{});
        app.world().insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(250)));
        app.init_resource<Underwater>();
        lane::add_effect_frame(app);
        register_drift(app);
        sheet = engine::Handle<engine::Image>::fixed(5);
        app.world().insert_resource(DriftAssets{sheet});
        // A wide view: more motes lie in it than the cap allows.
        camera = app.world().spawn(quarnel_world::view::WorldCamera{}, engine::Projection{engine::Perspective{2.0f, 1, 0.1f, 500}}, engine::Transform{},
                                   engine::GlobalTransform{});
    }
    engine::World& w() { return app.world(); }
    void under(Submersion s) { w().res_mut<Underwater>()->value = s; }
    void move_camera(glm::vec3 p) { *w().get_mut<engine::GlobalTransform>(camera) = engine::GlobalTransform::from(engine::Transform::from_translation(p)); }
    const DriftCloud& cloud() { return *w().res<DriftCloud>(); }
    // A second of frames: the dump prints once.
    void second() {
        for (int i = 0; i < 4; ++i) app.update();
    }
    const std::vector<lane::EffectDraw>& draws() { return w().res<lane::EffectQuads>()->draws; }
};

TEST(DriftSystems, DryWaterMagmaSlimeAndTheCameraShift) {
    engine::env::ScopedEnv env({{"QUARNEL_DRIFT_DUMP", "1"}});
    engine::log::clear_recent();
    DriftApp a;
    a.app.update();  // the clock's first frame only starts it
    a.second();
    EXPECT_TRUE(a.draws().empty());
    EXPECT_FALSE(a.cloud().mode);

    a.under(Submersion::Water);
    a.app.update();
    ASSERT_EQ(a.draws().size(), 1u);
    const lane::EffectDraw d = a.draws()[0];
    EXPECT_EQ(d.end - d.start, 4u * kQuadCap) << "a 4000-mote cloud around the eye fills the cap";
    EXPECT_EQ(a.cloud().drawn, kQuadCap);
    EXPECT_EQ(d.texture, a.sheet.id());
    EXPECT_EQ(d.sort_bias, lane::sort_bias::drift_cloud);
    EXPECT_TRUE(d.no_rebase);
    EXPECT_FALSE(d.tris);
    EXPECT_EQ(d.blend, lane::EffectBlend::Alpha);
    EXPECT_EQ(d.fog, lane::EffectFog::Off);

    // Ten yards along x: every mote's offset moves back by ten (or wraps into the box).
    const auto before = a.cloud().motes;
    a.move_camera({10, 0, 0});
    a.app.update();
    const auto& after = a.cloud().motes;
    for (size_t i = 0; i < before.size(); i += 101) {
        const float want = before[i].x - 10 < -15 ? before[i].x + 20 : before[i].x - 10;
        EXPECT_NEAR(after[i].x, want, 0.1f) << i;  // plus a quarter second of gust
    }
    EXPECT_GT(a.cloud().wrapped, 0u);
    a.second();

    a.under(Submersion::Magma);
    a.app.update();
    ASSERT_EQ(a.draws().size(), 1u);
    EXPECT_EQ(a.draws()[0].fog, lane::EffectFog::Scene);

    a.under(Submersion::Slime);
    a.second();
    EXPECT_TRUE(a.draws().empty());
    EXPECT_EQ(a.cloud().drawn, 0u);

    // The dump, once a second of the frame clock, whatever the status.
    const auto logged = [](std::string_view text) {
        for (const auto& l : engine::log::recent())
            if (l.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(logged("drift: dry (the eye is not in a liquid) \u2014 mode None"));
    EXPECT_TRUE(logged("drift: drawing \u2014 mode Some(Water) submitted 666/4000 (cap 666)"));
    EXPECT_TRUE(logged("drift: disabled (slime, or never configured) \u2014 mode None submitted 0/4000"));
}

}  // namespace
