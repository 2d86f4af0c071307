/*
 * Turns the per-batch parameters of a model material into GPU state. Marker bits travel as a
 * float: markers() decodes them, key() reduces them and two flag floats to booleans, and
 * specialize() combines that key with the mesh's vertex layout to choose shader definitions, depth
 * state and blending. The same six vectors also go to the shader unchanged through uniform().
 */
#include "quarnel_assets/materials/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "quarnel_assets/materials/common.hpp"
#include "quarnel_assets/materials/shaders.hpp"

namespace quarnel_assets::materials {

namespace {
// The model library's own attributes (see model/mesh.hpp).
constexpr uint32_t kJointIndex = 6, kJointWeight = 7, kFadeSphere = 8, kMergedSlot = 9;

bool has(const engine::gpu::VertexLayout& l, uint32_t loc) {
    return std::any_of(l.attrs.begin(), l.attrs.end(), [&](const auto& a) { return a.location == loc; });
}
}  // namespace

// The negated test also catches not-a-number, for which every comparison is false. 4294967040 is
// the largest float below 2^32, so values from there on saturate instead of overflowing the cast.
// Example: 5.0 gives bits 0 and 2, no_depth_write and additive.
uint32_t GameModelExt::markers() const {
    float v = clutter_fade.z;
    if (!(v > 0.0f)) return 0;
    return v >= 4294967040.0f ? 0xFFFFFFFFu : uint32_t(v);
}

std::string GameModelExt::fragment() { return std::string(model_shader); }

std::vector<uint8_t> GameModelExt::uniform() const {
    std::vector<uint8_t> b(96);
    // This order is the block layout: vector i starts at byte 16 * i, so tint sits at byte 48.
    const glm::vec4* v[6] = {&clutter_fade, &model_flags, &sun_scale, &tint, &sidn, &anim_slots};
    for (int i = 0; i < 6; ++i) std::memcpy(b.data() + 16 * i, v[i], 16);
    return b;
}

ModelKey GameModelExt::key() const {
    // The opaque, fog, twin_cutout and env_map bits are left out of the key, so changing them
    // alone gives an equal key.
    const uint32_t m = markers();
    ModelKey k;
    k.fade_twin = model_flags.y > 0.5f;
    k.clutter = clutter_fade.w > 0.5f;
    k.additive = m & marker::additive;
    k.no_depth_write = m & marker::no_depth_write;
    k.no_depth_test = m & marker::no_depth_test;
    k.mod = m & marker::mod;
    k.mod2x = m & marker::mod2x;
    k.depth_prime = m & marker::depth_prime;
    k.far_copy = m & marker::far_copy;
    k.skybox = m & marker::skybox;
    return k;
}

void GameModelExt::specialize(engine::gpu::PipelineDesc& d, const engine::gpu::VertexLayout& layout, const Key& k) {
    using F = engine::gpu::Factor;
    d.label = "game_model";
    d.vs.path = d.fs.path = std::string(model_shader);
    // Whether the engine's standard evaluation chose alpha blending for this mesh (before the
    // marker bits below replace the blend state).
    const engine::gpu::Blend standard_blend{{F::SrcAlpha, F::OneMinusSrcAlpha}, {F::One, F::OneMinusSrcAlpha}};
    const bool alpha_blended = !d.targets.empty() && d.targets[0].blend == standard_blend;

    // Joint attributes take precedence: a mesh with both joint indices and fade spheres gets only
    // the skinning definition.
    if (has(layout, kJointIndex)) {
        d.defs.push_back("QUARNEL_RIG_SKIN");
        require_attributes(d, layout, "model", {location::position, kJointWeight});
    } else if (has(layout, kFadeSphere)) {
        d.defs.push_back("QUARNEL_MERGED_FADE");
        if (has(layout, kMergedSlot)) d.defs.push_back("QUARNEL_MERGED_SLOT");
        require_attributes(d, layout, "model", {location::position});
    } else {
        require_attributes(d, layout, "model", {location::position});
    }
    if (d.depth) {
        // The marker replaces the depth-write setting the descriptor arrived with; the fade-twin
        // and depth-prime steps below may switch writing on again, so they must come later.
        d.depth->write = !k.no_depth_write;
        if (k.no_depth_test) d.depth->cmp = engine::gpu::Compare::Always;
        if (k.far_copy) d.depth->bias = 0;
    }
    if (k.skybox) {
        d.defs.push_back("QUARNEL_SKY_DEPTH");
        if (d.depth) d.depth->bias = 0;
    } else if (k.fade_twin && d.depth) {
        d.depth->write = true;
    }
    // Later assignments win: a key with both additive and mod ends with the mod blend.
    for (auto& t : d.targets) {
        if (k.clutter) t.blend = engine::gpu::Blend{{F::SrcAlpha, F::OneMinusSrcAlpha}, {F::One, F::OneMinusSrcAlpha}};
        if (k.additive) t.blend = engine::gpu::Blend{{F::One, F::One}, {F::Zero, F::One}};
        if (k.depth_prime) {
            t.blend.reset();
            t.write_mask = 0;
        }
        if (k.mod) t.blend = engine::gpu::Blend{{F::Dst, F::Zero}, {F::Zero, F::One}};
        // Source times destination is added twice, so a source of 0.5 leaves the destination
        // colour as it was: over 0.6 it gives 0.3 + 0.3. The target's alpha is kept.
        if (k.mod2x) t.blend = engine::gpu::Blend{{F::Dst, F::Src}, {F::Zero, F::One}};
    }
    if (k.depth_prime && d.depth) d.depth->write = true;
    if (alpha_blended) d.defs.push_back("QUARNEL_WATER_CLIP");
}

}  // namespace quarnel_assets::materials
