// The cloud layer's image on a bare world: the first tick uploads the whole kernel image, later
// ticks every tenth of a second; an image that lost its pixels or its size is skipped with a
// logged error instead of stopping the program.
#include <gtest/gtest.h>

#include "engine/assets/asset_app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/clouds/layer.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/query.hpp"

namespace {

using namespace quarnel_world;

struct CloudWorld {
    CloudWorld() {
        engine::init_asset<engine::Mesh>(w);
        engine::init_asset<engine::Image>(w);
        engine::init_asset<clouds::CloudMaterial>(w);
        w.init_resource<clouds::CloudCoverage>();
        w.init_resource<liquid::Underwater>();
        lighting::GameLighting l;
        l.cloud_density = 0.6f;
        l.cloud_colors = {glm::vec3(0.9f, 0.8f, 0.6f), glm::vec3(0.3f), glm::vec3(0.5f)};
        l.cloud_glow_dir = glm::vec3(0.3f, 0.8f, 0.1f);
        l.cloud_glow = 0.7f;
        w.insert_resource(l);
        clouds::setup_cloud_layer(w);
    }
    const engine::Image& image() { return *w.res<engine::Assets<engine::Image>>()->get(w.res<clouds::CloudLayer>()->image); }
    const clouds::CloudKernel& kernel() { return w.res<clouds::CloudCoverage>()->kernel; }
    engine::World w;
};

TEST(CloudLayer, TicksUploadTheKernelImage) {
    CloudWorld s;
    ASSERT_NE(s.w.res<clouds::CloudLayer>(), nullptr);
    EXPECT_EQ(s.image().desc.fmt, engine::gpu::Format::RGBA8);
    EXPECT_EQ(s.image().data.size(), size_t(clouds::kPixels) * 4);
    clouds::tick_clouds(s.w);  // the first frame builds the whole image
    EXPECT_EQ(s.image().data, s.kernel().rgba);
    EXPECT_NE(s.image().data, std::vector<uint8_t>(size_t(clouds::kPixels) * 4, 0));
    // 32 rows every 0.1 s: after four tenths the next image is under way and still uploaded.
    auto& time = s.w.init_resource<engine::FrameTime>();
    time.advance_by(engine::duration_from_secs(0.1));
    for (int i = 0; i < 4; ++i) clouds::tick_clouds(s.w);
    EXPECT_EQ(s.image().data, s.kernel().rgba);
}

TEST(CloudLayer, ABrokenImageIsSkippedWithAnError) {
    CloudWorld s;
    struct Case {
        const char* what;
        size_t bytes;
        bool keep_cpu;
    };
    for (const Case& c : {Case{"pixels dropped", 0, false}, Case{"wrong length", 100, true}}) {
        auto* img = s.w.res_mut<engine::Assets<engine::Image>>()->get_mut(s.w.res<clouds::CloudLayer>()->image);
        img->data.assign(c.bytes, 7);
        img->keep_cpu = c.keep_cpu;
        engine::log::clear_recent();
#ifdef NDEBUG
        EXPECT_FALSE(clouds::upload(s.w, s.kernel())) << c.what;
        EXPECT_EQ(s.image().data, std::vector<uint8_t>(c.bytes, 7)) << c.what;
        bool logged = false;
        for (const auto& line : engine::log::recent()) logged |= line.find("cpu-side cloud image") != std::string::npos;
        EXPECT_TRUE(logged) << c.what;
#else
        EXPECT_DEATH(clouds::upload(s.w, s.kernel()), "cpu-side cloud image") << c.what;
#endif
    }
}

}  // namespace
