// The effect lane end to end on the headless driver: a producer commits one screen-covering quad,
// the lane queues, merges and draws it into an RGBA16F scene view, and the pixel read back shows
// each blend mode against the clear colour, the fog modes, the alpha key and the far wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_assets/materials/testing/gpu_scene.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/render.hpp"
#include "quarnel_world/shaders.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace {

namespace mat = quarnel_assets::materials;
using namespace quarnel_world::lane;

// The target is 8 by 8 pixels. The quad covers the whole view, so one pixel at the centre is
// enough to judge a draw.
constexpr uint32_t kSize = 8;

using quarnel_fixtures::Shots;
// What the test producer commits each frame.
struct Producer {
    engine::Entity camera;
    // Two fields of this spec do not survive to the draw: produce() overwrites view and anchor on
    // its own copy each frame. Tests set the texture, blend, fog and biases here.
    EffectDrawSpec spec;
    float depth = 5;  // eye distance of the quad
    glm::vec4 colour{0.5f, 0.5f, 0.5f, 1.0f};
    glm::vec3 origin{0.0f};  // where the camera stands; the quad is placed in front of it
};

// The test producer: one quad in front of the camera, as Producer says.
void produce(engine::ResMut<EffectQuads> q, engine::Res<Producer> p) {
    // With a 90 degree field of view and a square target, the view reaches d to each side at
    // distance d. Half the quad's width is twice that: at depth 5 the view spans -5 to 5 and the
    // quad -10 to 10, so no edge comes near the centre pixel.
    const float d = p->depth, e = 2 * d;
    const glm::vec3 o = p->origin;
    EffectDrawSpec spec = p->spec;
    spec.view = p->camera;
    // The anchor is the quad's centre, d yards in front of the camera. The trace test below reads
    // it back from the log.
    spec.anchor = o + glm::vec3(0, 0, -d);
    auto b = q.edit().batch(spec);
    const EffectVertex v[4] = {{o + glm::vec3(-e, -e, -d), {0, 0}, p->colour},
                               {o + glm::vec3(e, -e, -d), {1, 0}, p->colour},
                               {o + glm::vec3(e, e, -d), {1, 1}, p->colour},
                               {o + glm::vec3(-e, e, -d), {0, 1}, p->colour}};
    b.vertices(v);
    // Closing the batch is what records the draw. Vertices of a batch that is never closed stay in
    // the buffer but are not drawn.
    std::move(b).quads();
}

class LaneScene {
public:
    // Builds the app and readies the shared material scene, which also fills light. On false, why
    // holds the reason and target has not been created, so a test must not go on to camera() or
    // shoot().
    bool open(std::string& why) {
        const engine::platform::Window desc = engine::gpu::testing::test_window(kSize, kSize);
        app.add_plugins(engine::render::window_render_plugins(desc));
        app.add_plugin(EffectLanePlugin{});
        app.init_resource<Shots>();
        app.init_resource<Producer>();
        // The order matters: the producer has to commit after begin_effect_frame has opened the
        // frame for the lane.
        app.add_systems(engine::PostUpdate, engine::system<&produce>().after<&begin_effect_frame>());
        app.update();
        if (auto missing = quarnel_assets::materials::testing::ready_material_scene(app, light)) {
            why = *missing;
            return false;
        }
        quarnel_world::shaders::plugin(app);
        auto& images = *app.world().res_mut<engine::Assets<engine::Image>>();
        target = images.add(engine::Image::render_target(kSize, kSize, engine::gpu::Format::RGBA8));
        return true;
    }
    // This body runs before any member is destroyed, and members then go in reverse order, light
    // before app. Without the removal the render world would still hold the shared storage
    // resource while light is being destroyed.
    ~LaneScene() {
        if (app.render_app()) app.render_app()->world().remove_resource<engine::render::MaterialSharedStorage>();
    }
    engine::World& world() { return app.world(); }

    // A camera at `at` looking down −Z into the RGBA16F scene view, clearing to `clear`.
    void camera(glm::vec4 clear, glm::vec3 at = glm::vec3(0)) {
        // The producer follows the camera, so a case with a far-off camera still gets its quad
        // straight in front of it.
        world().res_mut<Producer>()->origin = at;
        engine::Camera cam;
        cam.target = engine::RenderTarget::to_image(target);
        cam.clear = clear;
        cam.hdr = true;
        // The far plane at 200 lies behind the deepest quad, at 150. That quad can therefore
        // vanish only through the far wall set in the light buffer, not through projection
        // clipping. The new entity is stored in Producer because produce() names it as the view of
        // its draw.
        world().res_mut<Producer>()->camera =
            world().spawn(cam, engine::Camera3d{}, engine::Projection{engine::Perspective{glm::half_pi<float>(), 1, 0.1f, 200}},
                          engine::GlobalTransform{glm::translate(glm::mat4(1), at)});
    }
    // One white texel makes the sampled colour the same over the whole quad, so the vertex colour
    // sets the RGB and this argument sets the alpha that blending and the alpha key see.
    engine::AssetId<engine::Image> texel(uint8_t alpha) {
        // The handle keeps the image alive; the lane only names its id.
        textures.push_back(world().res_mut<engine::Assets<engine::Image>>()->add(
            engine::Image::solid(1, 1, {255, 255, 255, alpha}, engine::gpu::Format::RGBA8)));
        return textures.back().id();
    }
    // Takes a screenshot of the target and returns the RGBA bytes of its centre pixel, or nullopt
    // if no capture arrives. Earlier images are dropped first, so an old capture cannot end the
    // wait.
    std::optional<std::array<int, 4>> shoot() {
        world().res_mut<Shots>()->images.clear();
        engine::Entity shot = world().spawn(engine::Screenshot{engine::RenderTarget::to_image(target)});
        world().observe(shot, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<Shots> s) { s->images.push_back(t.event().image); });
        // The capture may arrive some frames after the request, so the app is updated until the
        // observer has stored an image. Eight updates are the limit, which keeps a lost capture
        // from hanging the test.
        for (int i = 0; i < 8 && world().res<Shots>()->images.empty(); ++i) app.update();
        if (world().res<Shots>()->images.empty()) return std::nullopt;
        // Row 4, column 4 of tightly packed four-byte pixels: (4 * 8 + 4) * 4 = byte 144.
        const uint8_t* p = &world().res<Shots>()->images[0].data[(size_t(kSize / 2) * kSize + kSize / 2) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    }

    engine::App app;
    std::optional<mat::SharedLightBuffer> light;
    engine::Handle<engine::Image> target;
    std::vector<engine::Handle<engine::Image>> textures;
};

struct Case {
    const char* name;
    EffectBlend blend;
    EffectFog fog;
    uint8_t alpha;
    float depth;
    glm::vec3 expect;  // colour channels, 0–1
    glm::vec3 camera{0.0f};
    int32_t depth_bias = 0;
};

TEST(LaneGpu, BlendModesFogModesAlphaKeyAndFarWall) {
    const glm::vec4 clear{0.2f, 0.4f, 0.8f, 1.0f};
    const float g = 0.5f, a = 0.4f, grey = 128.0f / 255.0f;
    // The texture stores alpha as a byte, so the expected values use the byte converted back: 0.4
    // * 255 rounds to 102, and 102 / 255 is the alpha that gets sampled.
    const uint8_t a8 = uint8_t(std::lround(a * 255));
    const float af = a8 / 255.0f;
    const glm::vec3 dst(clear);
    const glm::vec3 fog_colour(1.0f, 0.0f, 0.0f);
    // Scene fog from 0 to 20 yards: a quad at 15 keeps a quarter of its colour.
    const float keep = (20.0f - 15.0f) / 20.0f;
    // Worked values, with source 0.5, alpha 0.4 and clear colour (0.2, 0.4, 0.8): additive gives
    // 0.2 + dst = (0.4, 0.6, 1.0), alpha gives 0.2 + 0.6 * dst = (0.32, 0.44, 0.68), and multiply
    // scales dst by 0.6 + 0.2 = 0.8. At depth 15 scene fog gives (0.875, 0.125, 0.125). The rain
    // quad at 72.5 is far past the scene fog's end at 20, where scene fog would leave pure red,
    // yet still in front of the wall at 100.
    const Case cases[] = {
        {"additive adds premultiplied colour", EffectBlend::Add, EffectFog::Off, a8, 5, glm::vec3(g * af) + dst},
        {"alpha mixes", EffectBlend::Alpha, EffectFog::Off, a8, 5, glm::vec3(g * af) + dst * (1 - af)},
        {"opaque replaces", EffectBlend::Opaque, EffectFog::Off, a8, 5, glm::vec3(g)},
        {"alpha key keeps exactly 224/255", EffectBlend::AlphaKey, EffectFog::Off, 224, 5, glm::vec3(g)},
        {"alpha key drops 223/255", EffectBlend::AlphaKey, EffectFog::Off, 223, 5, dst},
        {"multiply darkens by mix(1, rgb, a)", EffectBlend::Multiply, EffectFog::Off, a8, 5, dst * (1 - af + g * af)},
        {"mod2x doubles source times destination", EffectBlend::Mod2x, EffectFog::Off, 255, 5, glm::min(2.0f * g * dst, glm::vec3(1))},
        {"scene fog takes the fog colour", EffectBlend::Opaque, EffectFog::Scene, 255, 15, glm::mix(fog_colour, glm::vec3(g), keep)},
        {"black fog", EffectBlend::Opaque, EffectFog::Black, 255, 15, glm::vec3(g * keep)},
        {"white fog", EffectBlend::Opaque, EffectFog::White, 255, 15, glm::mix(glm::vec3(1), glm::vec3(g), keep)},
        {"grey fog", EffectBlend::Opaque, EffectFog::Grey, 255, 15, glm::mix(glm::vec3(grey), glm::vec3(g), keep)},
        {"rain fog ignores the scene fog and greys from 70 to 75", EffectBlend::Opaque, EffectFog::Rain, 255, 72.5f,
         glm::mix(glm::vec3(grey), glm::vec3(g), 0.5f)},
        {"the far wall discards beyond the far clip", EffectBlend::Opaque, EffectFog::Off, 255, 150, dst},
        {"a camera far from the origin draws its rebased effects", EffectBlend::Opaque, EffectFog::Off, 255, 5, glm::vec3(g),
         {30000, 10, -30000}},
        {"a decal keeps absolute positions", EffectBlend::Opaque, EffectFog::Off, 255, 5, glm::vec3(g), {300, 10, -300}, kDecalDepthBias},
    };
    // Each case gets a new app, so no camera, texture or fog setting carries over from the one
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaneScene s;
        std::string why;
        if (!s.open(why)) QUARNEL_NO_GPU(why);
        s.camera(clear, c.camera);
        // Fog on (colour red), from 0 to 20 yards; the far clip wall at 100.
        ASSERT_TRUE(s.light->write_rows(mat::LightRegion::Prefix, 0,
                                        std::vector<glm::vec4>{{1, 1, 1, 1}, {0, 0, 0, 1}, {0, -1, 0, 0}, {0, 0, 0, 0},
                                                               glm::vec4(fog_colour, 1), {0, 20, 0, 100}}));
        auto& p = *s.world().res_mut<Producer>();
        p.spec.texture = s.texel(c.alpha);
        p.spec.blend = c.blend;
        p.spec.fog = c.fog;
        p.spec.depth_bias = c.depth_bias;
        p.depth = c.depth;
        p.colour = {g, g, g, 1};
        auto px = s.shoot();
        ASSERT_TRUE(px);
        // Two steps of 255 are allowed for rounding on the way from the float view to the 8-bit
        // target. Alpha is left out of the comparison.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR((*px)[k], c.expect[k] * 255.0f, 2.0) << "channel " << k;
    }
}

TEST(LaneGpu, NeighbouringDrawsMergeIntoOneCall) {
    LaneScene s;
    std::string why;
    if (!s.open(why)) QUARNEL_NO_GPU(why);
    s.camera({0, 0, 0, 1});
    auto& p = *s.world().res_mut<Producer>();
    p.spec.texture = s.texel(255);
    // Additive blending gives the same sum whichever quad is drawn first, so the pixel check
    // proves that both were drawn without depending on their order.
    p.spec.blend = EffectBlend::Add;
    // A second producer of the same settings behind the first: one merged draw of both quads.
    s.app.add_systems(engine::PostUpdate, engine::system("second", [](engine::ResMut<EffectQuads> q, engine::Res<Producer> p) {
                                              EffectDrawSpec spec = p->spec;
                                              spec.view = p->camera;
                                              spec.anchor = {0, 0, -8};
                                              const glm::vec4 c{0.25f, 0, 0, 1};
                                              auto b = q.edit().batch(spec);
                                              const EffectVertex v[4] = {{{-16, -16, -8}, {0, 0}, c}, {{16, -16, -8}, {1, 0}, c},
                                                                         {{16, 16, -8}, {1, 1}, c}, {{-16, 16, -8}, {0, 1}, c}};
                                              b.vertices(v);
                                              std::move(b).quads();
                                          }).after<&produce>());
    auto px = s.shoot();
    ASSERT_TRUE(px);
    EXPECT_NEAR((*px)[0], (0.5f + 0.25f) * 255, 2.0) << "both quads drawn";
    const auto* meta = s.app.render_app()->world().res<EffectMeta>();
    // Two draws were committed but one merged call remains, holding two quads of six indices each.
    ASSERT_EQ(meta->draws.size(), 2u);
    EXPECT_EQ(meta->merged.size(), 1u);
    EXPECT_EQ(meta->indices.size(), 12u);
}

TEST(LaneGpu, TraceWritesTheAnchorAndTextureInTheirDebugForms) {
    // The variable is set before open() and lives until the end of the test, so it is present from
    // the first frame on.
    engine::env::ScopedEnv env({{"QUARNEL_EFFECT_TRACE", "\xff"}});  // present: any bytes
    LaneScene s;
    std::string why;
    if (!s.open(why)) QUARNEL_NO_GPU(why);
    s.camera({0, 0, 0, 1});
    auto& p = *s.world().res_mut<Producer>();
    p.spec.texture = s.texel(255);
    // The trace lists draws by known sort values, so without this bias the quad would get no item
    // line.
    p.spec.sort_bias = sort_bias::shadow;
    ASSERT_TRUE(s.shoot());
    const std::string tex = fmt::format("AssetId {{ index: {}, generation: {} }}", p.spec.texture.index, p.spec.texture.gen);
    const auto lines = engine::log::recent();
    // Looks for the text inside each recorded entry on its own. The two-line text below is
    // therefore found only if the trace was logged as one entry.
    auto logged = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("effect bind: new group for tex " + tex + " (1x1)"));
    // The quad 5 yards in front of the camera, at the blob shadows' sort value.
    EXPECT_TRUE(logged("effect trace: 1 draws, 1 merged, 6 indices; shadow items:\n"
                       "  item 0: shadow anchor Vec3(0.0, 0.0, -5.0), dist -52005.0, verts 4, indices 0..6, tex " + tex));
}

}  // namespace

namespace {

// Blended meshes and lane items share one sorted phase: the farther draws first, and a material's
// depth bias moves it in that order (without offsetting its depth).
TEST(LaneGpu, BlendedMeshesAndLaneItemsSortTogether) {
    struct Case {
        const char* name;
        float mesh_bias;
        // With no bias, red 0.5 is laid over black and then covered by green at alpha 128/255: red
        // falls to about 64 and green is 128. With the order turned round, the two values swap.
        std::array<int, 2> rg;  // red (the mesh), green (the lane quad)
    };
    const Case cases[] = {
        {"the farther mesh draws first, the nearer lane quad over it", 0, {64, 128}},
        {"a bias of +20 sorts the mesh after the lane quad", 20, {128, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaneScene s;
        std::string why;
        if (!s.open(why)) QUARNEL_NO_GPU(why);
        s.camera({0, 0, 0, 1});
        auto& p = *s.world().res_mut<Producer>();
        p.spec.texture = s.texel(128);
        // Alpha blending is needed here because its result depends on the order of the draws.
        p.spec.blend = EffectBlend::Alpha;
        p.colour = {0, 1, 0, 1};
        p.depth = 5;
        engine::StandardMaterial m;
        m.base_color = {1, 0, 0, 0.5f};
        m.alpha = engine::AlphaMode::Blend;
        // Unlit keeps the mesh at its base colour, so the expected red does not depend on any
        // light.
        m.unlit = true;
        m.cull_back = false;
        // The mesh is 10 yards away and the quad 5, so a bias of 20 is more than enough to
        // outweigh the gap of 5.
        m.depth_bias = c.mesh_bias;
        auto mh = s.world().res_mut<engine::Assets<engine::StandardMaterial>>()->add(m);
        auto quad = s.world().res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh::quad(80, 80));
        s.world().spawn(engine::Mesh3d{quad}, engine::MeshMaterial3d<engine::StandardMaterial>{mh},
                        engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, -10))});
        auto px = s.shoot();
        ASSERT_TRUE(px);
        EXPECT_NEAR((*px)[0], c.rg[0], 2);
        EXPECT_NEAR((*px)[1], c.rg[1], 2);
    }
}

}  // namespace
