// The model material's lighting and colour steps on the headless driver: the plain, sun-lobe,
// WINDOW, INT and probe lighting, the instance and rig tints, night glow and highlight, the clutter
// distance ramp, the merged fade sphere, the interface tile clip, the texture transform, the
// environment-mapped coordinates and the per-vertex point lights. One 6 × 6 quad at z = 0 facing
// the camera 2 yards away; the centre pixel (or two side pixels) is read back.
#include <gtest/gtest.h>

#include <functional>

#include "quarnel_assets/materials/model.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_assets/tests/gpu/material_scene.hpp"

namespace {

using namespace material_scene;
using mat::GameModelExt;
using ModelMaterial = engine::ExtendedMaterial<GameModelExt>;
namespace row = mat::light_row;


struct Draw {
    GameModelExt ext;
    engine::StandardMaterial base;
    uint32_t tag = 0;
    // Prefix rows 0..20 (all zero unless set): ambient, diffuse, sun, ... grade, point count.
    std::array<glm::vec4, 21> rows{};
    std::function<void(Scene&)> more;  // extra buffer rows
    std::function<void(engine::Mesh&)> mesh;
    std::optional<engine::Image> texture;
    float mip_bias = 0;  // the camera's
};

// Draws the quad with `s` and returns the picture.
std::optional<engine::Image> draw(Draw s, std::string& why) {
    auto scene = std::make_unique<Scene>();
    if (!scene->open([](engine::App& a) { a.add_plugin(engine::ExtendedMaterialPlugin<GameModelExt>{}); }, why)) return std::nullopt;
    engine::Mesh quad = engine::Mesh::quad(6, 6);
    if (s.mesh) s.mesh(quad);
    auto mesh = scene->world().res_mut<engine::Assets<engine::Mesh>>()->add(std::move(quad));
    if (s.texture) s.base.base_color_texture = scene->world().res_mut<engine::Assets<engine::Image>>()->add(std::move(*s.texture));
    auto m = scene->world().res_mut<engine::Assets<ModelMaterial>>()->add(ModelMaterial{s.base, s.ext});
    engine::Entity e = scene->world().spawn(engine::Mesh3d{mesh}, engine::MeshMaterial3d<ModelMaterial>{m}, engine::GlobalTransform{glm::mat4(1)});
    if (s.tag) scene->world().insert(e, engine::MeshTag{s.tag});
    scene->camera({0, 0, 2}, kClear, s.mip_bias);
    scene->rows(0, std::vector<glm::vec4>(s.rows.begin(), s.rows.end()));
    if (s.more) s.more(*scene);
    auto img = scene->shoot();
    if (!img) why = "no screenshot arrived";
    return img;
}

#define DRAW_OR_SKIP(img, setup)                  \
    std::string why_;                             \
    auto img = draw(setup, why_);                 \
    if (!img && why_ != "no screenshot arrived") \
        QUARNEL_NO_GPU(why_);                     \
    ASSERT_TRUE(img) << why_

void expect_rgb(const engine::Image& img, uint32_t x, uint32_t y, glm::vec3 want, const char* what) {
    const auto p = pixel(img, x, y);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[k] * 255.0f, 2.5) << what << ", channel " << k;
}

// Lit (not fullbright), untextured white, the sun pointing straight into the quad.
Draw lit() {
    Draw s;
    s.base.base_color = {1, 1, 1, 1};
    s.rows[row::ambient] = {0, 0, 0, 1};
    s.rows[row::diffuse] = {0, 0, 0, 1};
    s.rows[row::sun] = {0, 0, -1, 0};  // the quad's normal faces the light: N·L = 1; lobe off
    return s;
}

struct LightCase {
    const char* name;
    std::function<void(Draw&)> edit;
    glm::vec3 want;
};

TEST(ModelShading, LightingArms) {
    const LightCase cases[] = {
        {"plain ambient + diffuse × N·L on a WMO surface",
         [](Draw& s) {
             s.ext.model_flags.x = 1;
             s.rows[row::ambient] = {0.2f, 0.1f, 0.0f, 1};
             s.rows[row::diffuse] = {0.5f, 0.5f, 0.5f, 1};
             s.rows[row::sun].w = 1;  // the lobe is for M2 batches only
         },
         {0.7f, 0.6f, 0.5f}},
        {"the plain term clamps to 1",
         [](Draw& s) {
             s.rows[row::ambient] = {0.8f, 0.8f, 0.8f, 1};
             s.rows[row::diffuse] = {0.8f, 0.8f, 0.8f, 1};
         },
         {1, 1, 1}},
        {"the sun lobe at full intensity in the doodad band",
         [](Draw& s) {
             s.rows[row::sun].w = 1;
             s.ext.sun_scale.x = 0.6f;
             s.rows[row::sh_c10_r] = {0, 0, 0.1f, 0.05f};  // n · xyz = 0.1, ambient constant 0.05
             s.rows[row::sh_c13_r] = {0, 0, 0.1f, 0};      // the n.z² term
             s.rows[row::grade] = {0, 0.2f, 0.3f, 0.4f};   // the sun's constant terms
         },
         {0.45f, 0.3f, 0.4f}},
        {"shadowed ground halves the lobe's sun terms (not its ambient)",
         [](Draw& s) {
             s.rows[row::sun].w = 1;
             s.ext.sun_scale.x = 0.2f;
             s.rows[row::sh_c10_r] = {0, 0, 0.1f, 0.05f};
             s.rows[row::sh_c13_r] = {0, 0, 0.1f, 0};
             s.rows[row::grade] = {0, 0.2f, 0.3f, 0.4f};
         },
         {0.05f + 0.5f * 0.4f, 0.15f, 0.2f}},
        {"an entity on fully shaded ground (tag shade 255) also halves it",
         [](Draw& s) {
             s.rows[row::sun].w = 1;
             s.ext.sun_scale.x = 0.9f;
             s.tag = (255u << 6) | 63u;
             s.rows[row::grade] = {0, 0.2f, 0.3f, 0.4f};
         },
         {0.1f, 0.15f, 0.2f}},
        {"a WINDOW interior WMO lights from the mid term",
         [](Draw& s) {
             s.ext.model_flags = {1, 0, 1, 0};
             s.ext.sidn.w = 1;
             s.rows[row::ambient] = {0.2f, 0.2f, 0.2f, 1};
             s.rows[row::diffuse] = {0.4f, 0.4f, 0.4f, 1};
         },
         glm::vec3(0.3f + 16.0f / 255.0f + 0.3f)},
        {"an INT interior batch is unlit white",
         [](Draw& s) {
             s.ext.model_flags = {1, 0, 1, 0};
             s.ext.tint.w = 1;
         },
         {1, 1, 1}},
        {"an interior M2 takes its light probe (tag bits 6-18)",
         [](Draw& s) {
             s.ext.model_flags.z = 1;
             s.tag = (3u << 6) | 63u;
             s.more = [](Scene& sc) {
                 std::vector<glm::vec4> probe(7, glm::vec4(0));
                 probe[0] = {0, 0, 0.5f, 0.1f};  // red: n · xyz + w
                 probe[1] = {0, 0, 0, 0.3f};
                 probe[3] = {0, 0, 0.1f, 0};      // red: the n.z² term
                 ASSERT_TRUE(sc.light->write_rows(mat::LightRegion::PropProbes, 3 * 7, probe));
             };
         },
         {0.7f, 0.3f, 0}},
        {"a scene rig (selector 1.5) takes the probe outside an interior too",
         [](Draw& s) {
             s.ext.sun_scale.x = 1.5f;
             s.tag = (2u << 6) | 63u;
             s.rows[row::ambient] = {1, 1, 1, 1};  // would be white through the plain term
             s.more = [](Scene& sc) {
                 std::vector<glm::vec4> probe(7, glm::vec4(0));
                 probe[2] = {0, 0, 0, 0.25f};
                 ASSERT_TRUE(sc.light->write_rows(mat::LightRegion::PropProbes, 2 * 7, probe));
             };
         },
         {0, 0, 0.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draw s = lit();
        c.edit(s);
        DRAW_OR_SKIP(img, s);
        expect_rgb(*img, 8, 8, c.want, c.name);
    }
}

TEST(ModelShading, TintsGlowAndHighlight) {
    const LightCase cases[] = {
        {"the instance tint plus the tint lane's row, fullbright",
         [](Draw& s) {
             s.ext.model_flags.w = 1;
             s.ext.tint = {0.5f, 1, 1, 0};
             s.ext.anim_slots.y = 5;
             s.more = [](Scene& sc) {
                 ASSERT_TRUE(sc.light->write_rows(mat::LightRegion::MatAnim, 5, std::vector<glm::vec4>{{0, -0.5f, 0, 0}}));
             };
         },
         {0.5f, 0.5f, 1}},
        {"highlight adds the scene ambient to a fullbright batch",
         [](Draw& s) {
             s.ext.model_flags.w = 1;
             s.ext.tint = {0.5f, 0.5f, 0.5f, 0};
             s.tag = 0x80000000u;  // payload 0: untagged, alpha 1
             s.rows[row::ambient] = {0.25f, 0, 0, 1};
         },
         {0.75f, 0.5f, 0.5f}},
        {"the rig's body tint (0xFFRRGGBB) scales the light",
         [](Draw& s) {
             s.rows[row::ambient] = {1, 1, 1, 1};
             s.tag = (4u << 19) | 63u;
             s.more = [](Scene& sc) {
                 const uint32_t word = 0xFF804020u;
                 ASSERT_TRUE(sc.light->write(mat::LightRegion::RigTint, 4 * 4, {reinterpret_cast<const uint8_t*>(&word), 4}));
             };
         },
         {128 / 255.f, 64 / 255.f, 32 / 255.f}},
        {"night glow is sidn × the night fraction",
         [](Draw& s) {
             s.ext.model_flags.x = 1;
             s.ext.sidn = {0.4f, 0.2f, 0, 0};
             s.rows[row::grade].x = 0.5f;
         },
         {0.2f, 0.1f, 0}},
        {"an INT batch has no glow",
         [](Draw& s) {
             s.ext.model_flags.x = 1;
             s.ext.tint.w = 1;
             s.ext.sidn = {0.4f, 0.2f, 0, 0};
             s.rows[row::grade].x = 0.5f;
         },
         {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draw s = lit();
        c.edit(s);
        DRAW_OR_SKIP(img, s);
        expect_rgb(*img, 8, 8, c.want, c.name);
    }
}

// The clutter ramp over the view depth (2 yards at the centre): alpha (254 − 256 u) / 255, capped at
// 252/255, blended over the clear colour.
TEST(ModelShading, ClutterRamp) {
    struct Case {
        const char* name;
        float start, end, alpha;
    } cases[] = {
        {"half-way down the ramp", 0, 4, 126 / 255.f},
        {"before the ramp: the cap", 3, 5, 252 / 255.f},
        {"past the ramp end: gone", 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draw s = lit();
        s.rows[row::ambient] = {1, 1, 1, 1};
        s.ext.clutter_fade = {c.start, c.end, 0, 1};
        DRAW_OR_SKIP(img, s);
        expect_rgb(*img, 8, 8, glm::mix(glm::vec3(kClear), glm::vec3(1), c.alpha), c.name);
    }
}

// The merged fade sphere: by its radius band and the horizontal distance from the camera.
TEST(ModelShading, MergedFadeSphere) {
    struct Case {
        const char* name;
        glm::vec4 sphere;  // centre, radius
        float fade;
    } cases[] = {
        {"radius 0.4 at 45.4 yards: half-way through its 40-50 band", {0, 0, 2 + 45.4f, 0.4f}, 0.5f},
        {"radius 0.4 past 50 yards beyond its radius: gone", {0, 0, 2 + 51, 0.4f}, 0},
        {"radius 2 at 112.5 yards: half-way through 100-125", {112.5f + 2, 0, 2, 2.0f}, 0.5f},
        {"a radius of 8 never fades", {0, 0, 2 + 500, 8.0f}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draw s = lit();
        s.ext.model_flags.w = 1;
        s.base.base_color = {1, 0, 0, 1};
        s.base.alpha = engine::AlphaMode::Blend;
        const glm::vec4 sphere = c.sphere;
        s.mesh = [sphere](engine::Mesh& m) {
            std::vector<glm::vec4> v(m.vertex_count(), sphere);
            m.set(quarnel_assets::model::attr::FADE_SPHERE,
                  {reinterpret_cast<const uint8_t*>(v.data()), reinterpret_cast<const uint8_t*>(v.data() + v.size())});
        };
        DRAW_OR_SKIP(img, s);
        expect_rgb(*img, 8, 8, glm::mix(glm::vec3(kClear), glm::vec3(1, 0, 0), c.fade), c.name);
    }
}

TEST(ModelShading, InterfaceTileClip) {
    Draw s = lit();
    s.ext.model_flags.w = 1;
    s.base.base_color = {1, 0, 0, 1};
    s.ext.anim_slots.w = 7;
    s.more = [](Scene& sc) {
        ASSERT_TRUE(sc.light->write_rows(mat::LightRegion::MatAnim, 7, std::vector<glm::vec4>{{0, 0, 8, 16}}));
    };
    DRAW_OR_SKIP(img, s);
    expect_rgb(*img, 4, 8, {1, 0, 0}, "inside the cell");
    expect_rgb(*img, 12, 8, glm::vec3(kClear), "outside the cell");
}

// A two-texel texture, red on the left half and blue on the right, sampled nearest and repeating.
engine::Image red_blue_texture() {
    engine::Image tex;
    tex.desc.w = 2;
    tex.desc.h = 1;
    tex.desc.mips = 1;
    tex.desc.fmt = engine::gpu::Format::RGBA8;
    tex.desc.usage = engine::gpu::CopySrc | engine::gpu::CopyDst | engine::gpu::Sampled;
    tex.data = {255, 0, 0, 255, 0, 0, 255, 255};
    engine::gpu::SamplerDesc sampler;
    sampler.u = sampler.v = engine::gpu::SamplerDesc::Repeat;
    sampler.mag_linear = sampler.min_linear = false;
    tex.sampler = sampler;
    return tex;
}

// The screen's left side sees u ≈ 0.35, the right side u ≈ 0.65.
TEST(ModelShading, TextureTransform) {
    struct Case {
        const char* name;
        glm::vec2 offset;   // the constant offset (sun_scale.zw)
        glm::vec4 scroll;   // the UV-scroll row
        glm::vec4 affine;   // (cos − 1, sin, sx − 1, sy − 1)
        bool env_map;
        bool swapped;
    } cases[] = {
        {"identity", {}, {}, {}, false, false},
        {"the constant offset by half a turn", {0.5f, 0}, {}, {}, false, true},
        {"the scroll row by half a turn", {}, {0.5f, 0, 0, 0}, {}, false, true},
        {"a 180° turn about the centre", {}, {}, {-2, 0, 0, 0}, false, true},
        {"offset and turn cancel", {0.5f, 0}, {}, {-2, 0, 0, 0}, false, false},
        {"a mirror by scale −1", {}, {}, {0, 0, -2, 0}, false, true},
        {"environment-mapped batches skip the transform", {0.5f, 0}, {}, {}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draw s = lit();
        s.ext.model_flags.w = 1;
        s.ext.sun_scale.z = c.offset.x;
        s.ext.sun_scale.w = c.offset.y;
        s.ext.anim_slots.x = 3;
        s.ext.anim_slots.z = 4;
        if (c.env_map) s.ext.set_markers(mat::marker::env_map);
        s.texture = red_blue_texture();
        const glm::vec4 scroll = c.scroll, affine = c.affine;
        s.more = [scroll, affine](Scene& sc) {
            ASSERT_TRUE(sc.light->write_rows(mat::LightRegion::MatAnim, 3, std::vector<glm::vec4>{scroll, affine}));
        };
        DRAW_OR_SKIP(img, s);
        const glm::vec3 red{1, 0, 0}, blue{0, 0, 1};
        expect_rgb(*img, 4, 8, c.swapped ? blue : red, "left");
        expect_rgb(*img, 12, 8, c.swapped ? red : blue, "right");
    }
}

// Three mip levels of one colour each (red, green, blue), sampled nearest in level and texel. The
// quad shows the 32-texel level 0 over 24 pixels (a level of detail of about 0.4), so the view's
// mip bias alone moves the sample to a coarser level.
TEST(ModelShading, TheViewsMipBiasPicksTheLevel) {
    const auto levels = [] {
        engine::Image tex;
        tex.desc.w = 32;
        tex.desc.h = 32;
        tex.desc.mips = 3;
        tex.desc.fmt = engine::gpu::Format::RGBA8;
        tex.desc.usage = engine::gpu::CopySrc | engine::gpu::CopyDst | engine::gpu::Sampled;
        const std::array<std::array<uint8_t, 4>, 3> colours{{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}};
        for (uint32_t level = 0; level < 3; ++level)
            for (uint32_t i = 0; i < (32u >> level) * (32u >> level); ++i)
                tex.data.insert(tex.data.end(), colours[level].begin(), colours[level].end());
        engine::gpu::SamplerDesc sampler;
        sampler.mag_linear = sampler.min_linear = sampler.mip_linear = false;
        tex.sampler = sampler;
        return tex;
    };
    struct Case {
        float bias;
        glm::vec3 want;
    } cases[] = {{0, {1, 0, 0}}, {1, {0, 1, 0}}, {2, {0, 0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bias);
        Draw s = lit();
        s.ext.model_flags.w = 1;
        s.texture = levels();
        s.mip_bias = c.bias;
        DRAW_OR_SKIP(img, s);
        expect_rgb(*img, 8, 8, c.want, "centre");
    }
}

// An environment-mapped batch takes its coordinates from the eye ray reflected in the normal, in
// view space: facing the camera the centre reflects straight back (u 0.5); a normal turned 15°
// towards +x reflects every pixel of the quad to the right half of the texture (u ≈ 0.55 to 0.9).
TEST(ModelShading, EnvironmentMapFollowsTheReflection) {
    struct Case {
        const char* name;
        bool env_map;
        glm::vec3 left, right;
    } cases[] = {
        {"mesh coordinates", false, {1, 0, 0}, {0, 0, 1}},
        {"the reflection", true, {0, 0, 1}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draw s = lit();
        s.ext.model_flags.w = 1;
        if (c.env_map) s.ext.set_markers(mat::marker::env_map);
        s.texture = red_blue_texture();
        s.mesh = [](engine::Mesh& m) {
            const float a = glm::radians(15.0f);
            m.set_normals(std::vector<glm::vec3>(4, glm::vec3(std::sin(a), 0, std::cos(a))));
        };
        DRAW_OR_SKIP(img, s);
        expect_rgb(*img, 4, 8, c.left, "left");
        expect_rgb(*img, 12, 8, c.right, "right");
    }
}

// Per-vertex point lights: every corner of the quad is √19 yards from a light 1 yard in front of
// the origin, so the quad is lit evenly by colour × (1/√19) / (0.7 √19 + 0.03 × 19).
TEST(ModelShading, PointLights) {
    const float d = std::sqrt(19.0f), k = (1.0f / d) / (0.7f * d + 0.03f * 19.0f);
    struct Case {
        const char* name;
        float range;
        uint32_t count;
        bool wmo;
        glm::vec3 want;
    } cases[] = {
        {"a light within range of the mesh origin", 5, 1, false, {10 * k, 5 * k, 0}},
        {"out of range of the origin", 0.5f, 1, false, {0, 0, 0}},
        {"beyond the point count", 5, 0, false, {0, 0, 0}},
        {"none on WMO surfaces", 5, 1, true, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draw s = lit();
        s.ext.model_flags.x = c.wmo ? 1.0f : 0.0f;
        s.rows[row::point_count] = {float(c.count), 0, 0, 0};
        const float range = c.range;
        s.more = [range](Scene& sc) { sc.points({{0, 0, 1, range}, {10, 5, 0, 0}}); };
        DRAW_OR_SKIP(img, s);
        expect_rgb(*img, 8, 8, c.want, c.name);
    }
}

}  // namespace
