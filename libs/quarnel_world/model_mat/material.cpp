/*
 * Turns the draw facts of a batch into a MatKey and the key into a shared material. model_material
 * and zfill_material each build a key and hand it to cached_or_built, which returns the cached
 * handle or builds, parks and stores a new one. build_material and marker_bits work from the key
 * alone, apart from the texture handle and two switches, so whatever affects a material's look has
 * to be part of the key.
 */
#include "quarnel_world/model_mat/material.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::model_mat {

namespace marker = quarnel_assets::materials::marker;

// Copies field by field, so a fact added to MatFacts must be added here too, or batches that
// differ only in it would share one material. prefill keeps its default of false; only
// zfill_material sets it.
MatKey MatKey::of(const MatFacts& f, std::optional<engine::AssetId<engine::Image>> texture, uint32_t light_generation) {
    MatKey k;
    k.light_generation = light_generation;
    k.texture = texture;
    k.blend = f.blend;
    k.two_sided = f.two_sided, k.wmo = f.wmo, k.interior = f.interior, k.unlit = f.unlit, k.additive = f.additive;
    k.fade_twin = f.fade_twin, k.no_depth_write = f.no_depth_write, k.depth_always = f.depth_always;
    k.fog = f.fog, k.env_mapped = f.env_mapped, k.shade = f.shade, k.order = f.order;
    k.uv_track = f.uv_track, k.colour_track = f.colour_track;
    k.wmo_class = f.wmo_class, k.emissive = f.emissive, k.window = f.window, k.sky_depth = f.sky_depth;
    k.owner = f.owner;
    return k;
}

size_t MatKeyHash::operator()(const MatKey& k) const {
    size_t h = 0;
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(k.light_generation);
    mix(k.texture ? (uint64_t(k.texture->gen) << 32 | k.texture->index) : ~uint64_t(0));
    mix(size_t(k.blend));
    const bool flags[] = {k.two_sided, k.wmo,          k.interior,   k.unlit,  k.additive, k.fade_twin, k.no_depth_write,
                          k.depth_always, k.env_mapped, k.window, k.prefill, k.sky_depth};
    size_t bits = 0;
    for (bool b : flags) bits = bits << 1 | size_t(b);
    mix(bits);
    mix(size_t(k.fog) << 8 | size_t(k.shade));
    mix(k.order);
    mix(std::hash<const void*>{}(k.uv_track.get()));
    mix(std::hash<const void*>{}(k.colour_track.get()));
    mix(k.wmo_class ? size_t(*k.wmo_class) : 255);
    // The bit at 24 separates a black emissive from none. The colour {1, 2, 3} mixes in
    // 0x01010203.
    mix(k.emissive ? (size_t(1) << 24 | size_t((*k.emissive)[0]) << 16 | size_t((*k.emissive)[1]) << 8 | (*k.emissive)[2]) : 0);
    mix(k.owner ? k.owner->bits() : ~uint64_t(0));
    return h;
}

bool evict_model_materials(ModelMaterials& cache, size_t unread_map_changes) {
    if (unread_map_changes == 0) return false;
    // Logged before the clear, while the size still gives the number of entries dropped.
    engine::log::info("model materials evicted: {}", cache.size());
    cache.clear();
    return true;
}

namespace {
bool read_no_alphatest() { return quarnel_world::switches::no_alphatest.present(); }
bool read_wmo_bias_off() { return quarnel_world::switches::wmo_bias.equals("0"); }
constinit engine::env::Once<bool> no_alphatest{&read_no_alphatest};
constinit engine::env::Once<bool> bias_off{&read_wmo_bias_off};

// An additive batch or a fade twin blends whatever its class, even Opaque or AlphaKey.
bool blended(const MatKey& k) {
    return k.blend == BlendClass::Alpha || k.blend == BlendClass::Mod || k.blend == BlendClass::Mod2x || k.additive ||
           k.fade_twin;
}

glm::vec3 vec3_of(const quarnel_m2::Vec3& v) { return {v[0], v[1], v[2]}; }
}  // namespace

bool alphatest_disabled() { return no_alphatest.get(); }
bool wmo_bias_off() { return bias_off.get(); }

uint32_t marker_bits(const MatKey& k) {
    // A pre-fill carries none of the other markers. Its fade_twin flag means an alpha-keyed
    // source, as zfill_material sets it.
    if (k.prefill) return marker::depth_prime | (k.fade_twin ? marker::twin_cutout : 0u);
    uint32_t m = 0;
    if (k.no_depth_write) m |= marker::no_depth_write;
    if (k.depth_always) m |= marker::no_depth_test;
    if (k.additive) m |= marker::additive;
    // This condition is the exact opposite of blended().
    if ((k.blend == BlendClass::Opaque || k.blend == BlendClass::AlphaKey) && !k.additive && !k.fade_twin) m |= marker::opaque;
    m |= uint32_t(k.fog) << marker::fog_shift;
    if (k.blend == BlendClass::Mod) m |= marker::mod;
    if (k.blend == BlendClass::Mod2x) m |= marker::mod2x;
    // An alpha-keyed fade twin is built with the Blend mode, not Mask, so this marker has to carry
    // the cut-out.
    if (k.fade_twin && k.blend == BlendClass::AlphaKey && !alphatest_disabled()) m |= marker::twin_cutout;
    if (k.env_mapped) m |= marker::env_map;
    if (k.sky_depth) m |= marker::skybox;
    return m;
}

ModelMaterial build_material(const MatKey& k, std::optional<engine::Handle<engine::Image>> texture) {
    ModelMaterial m;
    auto& b = m.base;
    b.base_color_texture = std::move(texture);
    b.cull_back = !k.two_sided;
    b.double_sided = k.two_sided;
    b.cutoff = 224.0f / 255.0f;
    auto& e = m.ext;
    if (k.prefill) {
        b.alpha = engine::AlphaMode::Blend;
        b.depth_bias = -8.0f;
        e.set_markers(marker_bits(k));
        e.model_flags = glm::vec4(0.0f);
        e.sun_scale = {1.0f, 0.0f, 0.0f, 0.0f};
        e.tint = {1.0f, 1.0f, 1.0f, 0.0f};
        return m;
    }
    if (blended(k)) {
        // Ordinary batches step by 0.001, so order 5 gives 0.005 and the cap holds from order 900.
        // Sky batches step by 1/64, so order 32 gives 0.5 - 60000.99 = -60000.49, capped from
        // order 58. Floats of that size are 1/256 apart, so steps of 0.001 would be lost in
        // rounding.
        b.alpha = engine::AlphaMode::Blend;
        b.depth_bias = k.sky_depth ? std::min(float(k.order) * (1.0f / 64.0f), 0.9f) - 60000.99f
                                   : std::min(float(k.order) * 0.001f, 0.9f);
    } else if (k.blend == BlendClass::AlphaKey) {
        b.alpha = alphatest_disabled() ? engine::AlphaMode::Opaque : engine::AlphaMode::Mask;
    } else {
        b.alpha = engine::AlphaMode::Opaque;
    }
    e.set_markers(marker_bits(k));
    const bool modulating = k.blend == BlendClass::Mod || k.blend == BlendClass::Mod2x;
    // Modulating batches outside a wmo count as unlit even when their facts do not say so.
    e.model_flags = {k.wmo ? 1.0f : 0.0f, k.fade_twin ? 1.0f : 0.0f, k.interior ? 1.0f : 0.0f,
                     k.unlit || (modulating && !k.wmo) ? 1.0f : 0.0f};
    static constexpr float shade_scale[4] = {1.0f, 0.6f, 0.2f, 2.0f};
    e.sun_scale.x = shade_scale[size_t(k.shade) & 3];
    e.sun_scale.y = k.wmo && !wmo_bias_off() ? float(k.order) : 0.0f;
    // Tracks are sampled at time 0 to seed the material, which is why the key holds the tracks
    // themselves.
    if (k.uv_track) {
        const auto uv = k.uv_track->sample(0.0f);
        e.sun_scale.z = uv[0], e.sun_scale.w = uv[1];
    }
    const glm::vec3 tint = k.colour_track ? vec3_of(k.colour_track->sample(0.0f)) : glm::vec3(1.0f);
    static constexpr float class_value[3] = {2.0f, 1.0f, 0.0f};
    // The class counts only for interior wmo batches: Trans gives 2, Int 1 and Ext 0. Everything
    // else also gets 0.
    e.tint = {tint, k.wmo && k.interior && k.wmo_class ? class_value[size_t(*k.wmo_class) % 3] : 0.0f};
    if (k.emissive) e.sidn = {(*k.emissive)[0] / 255.0f, (*k.emissive)[1] / 255.0f, (*k.emissive)[2] / 255.0f, 0.0f};
    // Must follow the emissive line, which sets the whole vector and would reset the window flag
    // to 0.
    e.sidn.w = k.window ? 1.0f : 0.0f;
    return m;
}

namespace {
MaterialHandle cached_or_built(ModelMaterials& cache, MaterialStore& store, std::optional<engine::Handle<engine::Image>> texture,
                               MatKey key) {
    if (auto h = cache.fetch(key)) return *h;  // the caller's texture handle is released here
    // The build reads the key, so it has to come before the insert that moves the key away.
    MaterialHandle h = parked::defer(store, build_material(key, std::move(texture)));
    cache.insert(std::move(key), h);
    return h;
}
}  // namespace

MaterialHandle model_material(ModelMaterials& cache, MaterialStore& store, std::optional<engine::Handle<engine::Image>> texture,
                              const MatFacts& facts, LightBinding light) {
    std::optional<engine::AssetId<engine::Image>> tex;
    // The id is read before the handle is moved in the call below, because the order in which
    // arguments are evaluated is not fixed.
    if (texture) tex = texture->id();
    return cached_or_built(cache, store, std::move(texture), MatKey::of(facts, tex, light.generation));
}

MaterialHandle zfill_material(ModelMaterials& cache, MaterialStore& store, std::optional<engine::Handle<engine::Image>> texture,
                              bool two_sided, bool alpha_keyed, LightBinding light) {
    MatKey k;
    k.light_generation = light.generation;
    if (texture) k.texture = texture->id();
    k.blend = alpha_keyed ? BlendClass::AlphaKey : BlendClass::Alpha;
    k.two_sided = two_sided;
    k.fade_twin = alpha_keyed;
    // Keeps the pre-fill apart in the cache from a normal material with otherwise equal facts.
    k.prefill = true;
    return cached_or_built(cache, store, std::move(texture), std::move(k));
}

}  // namespace quarnel_world::model_mat
