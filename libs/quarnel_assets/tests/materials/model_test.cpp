// The model material's key and pipeline edits without a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "quarnel_assets/materials/model.hpp"
#include "quarnel_assets/materials/shaders.hpp"
#include "quarnel_assets/tests/materials/pipeline_checks.hpp"

namespace {

namespace mat = quarnel_assets::materials;
namespace marker = mat::marker;
using engine::gpu::Factor;

using material_checks::has_def;
using material_checks::layout_with;
// What the engine's standard evaluation hands the extension for an opaque or blended mesh.
engine::gpu::PipelineDesc standard(bool blended) {
    // The values are picked so that an edit shows. The bias is nonzero, so a key that drops it to
    // 0 can be told from one that leaves it alone, and depth write starts off for blended meshes,
    // so a blended row expecting it on proves that specialize turned it on.
    engine::gpu::PipelineDesc d;
    engine::gpu::DepthState ds;
    ds.write = !blended;
    ds.bias = 3;
    d.depth = ds;
    engine::gpu::ColorTarget t(engine::gpu::Format::RGBA16F);
    if (blended) t.blend = engine::gpu::Blend{{Factor::SrcAlpha, Factor::OneMinusSrcAlpha}, {Factor::One, Factor::OneMinusSrcAlpha}};
    d.targets = {t};
    return d;
}

TEST(ModelMaterialKey, KeyFromFieldsAndMarkers) {
    mat::GameModelExt m;
    EXPECT_EQ(m.key(), mat::ModelKey{});
    // The markers are stored as a float in clutter_fade.z. Converting -5 or NaN to an unsigned
    // integer is undefined in C++, so both have to read as no markers instead of reaching such a
    // conversion.
    m.clutter_fade.z = -5.0f;
    EXPECT_EQ(m.markers(), 0u) << "negative markers read as none";
    m.clutter_fade.z = std::nanf("");
    EXPECT_EQ(m.markers(), 0u);
    m.set_markers(marker::additive | marker::no_depth_write | marker::mod2x | marker::skybox | marker::opaque);
    // These two float fields supply the flags that no marker above stands for, fade_twin and
    // clutter. The key is therefore put together from three places, and a new flag must be read in
    // key() from wherever it is stored.
    m.model_flags.y = 1.0f;
    m.clutter_fade.w = 1.0f;
    mat::ModelKey k = m.key();
    EXPECT_TRUE(k.additive && k.no_depth_write && k.mod2x && k.skybox && k.fade_twin && k.clutter);
    EXPECT_FALSE(k.mod || k.no_depth_test || k.depth_prime || k.far_copy);
    // 96 bytes are six rows of 16, the size the shader's block has to match.
    EXPECT_EQ(m.uniform().size(), 96u);
}

TEST(ModelMaterialKey, PipelineStateByKey) {
    using B = engine::gpu::Blend;
    // The key and blended are the input, blended choosing the state that standard() builds; the
    // remaining fields are the state expected after specialize.
    struct Case {
        const char* name;
        mat::ModelKey key;
        bool blended;
        bool depth_write;
        engine::gpu::Compare cmp;
        int32_t bias;
        std::optional<B> blend;
        uint8_t mask;
        std::vector<const char*> defs;
    };
    const B alpha{{Factor::SrcAlpha, Factor::OneMinusSrcAlpha}, {Factor::One, Factor::OneMinusSrcAlpha}};
    const auto ge = engine::gpu::Compare::GreaterEqual;
    // The blend factors are source then destination. Mod gives src * dst and Mod2x gives src * dst
    // + dst * src, so 0.5 over 0.6 becomes 0.3 and 0.6. QUARNEL_WATER_CLIP follows the incoming
    // blend, not the resulting one: clutter ends up blended without it, while depth-prime ends up
    // unblended with it. A fade twin overrides no_depth_write, but the skybox flag cancels that
    // override, so the same pair of flags gives write on in one row and off in the other.
    const Case cases[] = {
        {"plain opaque", {}, false, true, ge, 3, std::nullopt, 0xF, {}},
        {"alpha-blended mesh clips at the water; depth write follows bit 0 alone", {}, true, true, ge, 3, alpha, 0xF, {"QUARNEL_WATER_CLIP"}},
        {"no depth write", {.no_depth_write = true}, false, false, ge, 3, std::nullopt, 0xF, {}},
        {"no depth test", {.no_depth_test = true}, false, true, engine::gpu::Compare::Always, 3, std::nullopt, 0xF, {}},
        {"fade twin writes depth despite bit 0", {.fade_twin = true, .no_depth_write = true}, true, true, ge, 3, alpha, 0xF, {"QUARNEL_WATER_CLIP"}},
        {"far copy drops the bias", {.far_copy = true}, false, true, ge, 0, std::nullopt, 0xF, {}},
        {"skybox lane pins depth, no twin depth write", {.fade_twin = true, .no_depth_write = true, .skybox = true}, false, false, ge, 0,
         std::nullopt, 0xF, {"QUARNEL_SKY_DEPTH"}},
        {"clutter blends", {.clutter = true}, false, true, ge, 3, alpha, 0xF, {}},
        {"additive", {.additive = true}, true, true, ge, 3, B{{Factor::One, Factor::One}, {Factor::Zero, Factor::One}}, 0xF, {"QUARNEL_WATER_CLIP"}},
        {"depth-prime: depth only", {.depth_prime = true}, true, true, ge, 3, std::nullopt, 0, {"QUARNEL_WATER_CLIP"}},
        {"Mod", {.mod = true}, true, true, ge, 3, B{{Factor::Dst, Factor::Zero}, {Factor::Zero, Factor::One}}, 0xF, {"QUARNEL_WATER_CLIP"}},
        {"Mod2x", {.mod2x = true}, true, true, ge, 3, B{{Factor::Dst, Factor::Src}, {Factor::Zero, Factor::One}}, 0xF, {"QUARNEL_WATER_CLIP"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // specialize edits the description in place, so a row needs a fresh one; otherwise
        // definitions and state from the row before would carry over.
        auto d = standard(c.blended);
        mat::GameModelExt::specialize(d, layout_with({0, 1, 2}), c.key);
        EXPECT_EQ(d.vs.path, mat::model_shader);
        EXPECT_EQ(d.fs.path, mat::model_shader);
        // The depth state is optional and is dereferenced by the next checks, so the test has to
        // stop here if it is gone.
        ASSERT_TRUE(d.depth);
        EXPECT_EQ(d.depth->write, c.depth_write);
        EXPECT_EQ(d.depth->cmp, c.cmp);
        EXPECT_EQ(d.depth->bias, c.bias);
        EXPECT_EQ(d.targets[0].blend, c.blend);
        EXPECT_EQ(d.targets[0].write_mask, c.mask);
        // Only definitions with this prefix are counted, which leaves others free to come and go.
        // The count together with the membership checks below rules out an unexpected extra one.
        size_t quarnel_defs = std::count_if(d.defs.begin(), d.defs.end(), [](const std::string& s) { return s.starts_with("QUARNEL_"); });
        EXPECT_EQ(quarnel_defs, c.defs.size());
        for (const char* def : c.defs) EXPECT_TRUE(has_def(d, def)) << def;
    }
}

// The vertex layout, not the key, selects these variants: the key is left at its default in all
// rows.
TEST(ModelMaterialKey, VertexVariants) {
    struct Case {
        const char* name;
        std::vector<uint32_t> locations;
        std::vector<const char*> defs;
        bool refused;
    };
    // Location 6 alone turns skinning on, and 7 is then required, so a layout with 6 but not 7
    // gets both the skin definition and the refusal. Location 8 selects the merged fade, and 9
    // adds the slot on top of it.
    const Case cases[] = {
        {"skinned", {0, 1, 2, 6, 7}, {"QUARNEL_RIG_SKIN"}, false},
        {"skinned without weights", {0, 1, 2, 6}, {"QUARNEL_RIG_SKIN"}, true},
        {"merged with fade sphere", {0, 1, 2, 8}, {"QUARNEL_MERGED_FADE"}, false},
        {"merged with probe slot", {0, 1, 2, 8, 9}, {"QUARNEL_MERGED_FADE", "QUARNEL_MERGED_SLOT"}, false},
        {"no position", {1, 2}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = standard(false);
        mat::GameModelExt::specialize(d, layout_with(c.locations), {});
        for (const char* def : c.defs) EXPECT_TRUE(has_def(d, def)) << def;
        EXPECT_EQ(has_def(d, "MISSING_ATTRIBUTE"), c.refused);
    }
}

}  // namespace
