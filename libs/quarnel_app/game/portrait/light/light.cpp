/*
 * Makes and caches copies of world materials that read a booth's own light buffer.
 * BoothRig::variant goes through material_variant, which looks in the rig's cache and copies the
 * base into the store only on a miss; reap_dead_variants later takes out the entries whose base
 * was removed. The cache key is the base id alone, so the light and the lane must stay the same
 * for as long as one cache is in use.
 */
#include "quarnel_app/game/portrait/light/light.hpp"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/fatal.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/model_mat/parked.hpp"

namespace quarnel_app::portrait::light {

namespace mm = quarnel_world::model_mat;
namespace marker = quarnel_assets::materials::marker;

namespace {

bool read_booth_log() { return quarnel_app::switches::booth_log.present(); }
constinit engine::env::Once<bool> booth_log{&read_booth_log};

// The rig lane's shading selector in `sun_scale.x`.
constexpr float kRigShade = 2.0f;

// Forces the fog policy of the batch marker bits to unfogged. The marker word is read clamped to
// 16 bits (a negative or not-a-number value reads as none).
void set_unfogged(quarnel_assets::materials::GameModelExt& ext) {
    // An oversized word saturates and does not lose its high bits: 0x12345 reads as 0xFFFF, not as
    // 0x2345.
    const uint32_t word = std::min(ext.markers(), 0xFFFFu);
    const uint32_t policy = uint32_t(quarnel_assets::materials::FogPolicy::None) << marker::fog_shift;
    // The old fog bits are cleared before the new policy is or-ed in, or the two policies would
    // mix. The other marker bits pass through unchanged.
    ext.set_markers(((word & ~marker::fog_mask) | policy) & 0xFFFFu);
}

}  // namespace

std::optional<MaterialHandle> material_variant(VariantCache& cache, const LightBuffer& light, const MaterialHandle& base,
                                               MaterialStore& materials, ShadingLane lane) {
    const MaterialId key = base.id();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // This has to come before the lookup, or a base that is only parked would look absent and give
    // no variant.
    mm::parked::realize(materials, key);
    const mm::ModelMaterial* found = materials.get(key);
    if (!found) return std::nullopt;
    // Copied by value before the store is changed again, so nothing below depends on `found`
    // pointing into it.
    mm::ModelMaterial copy = *found;
    copy.ext.light = light;
    // Both rig lanes take this line and only RigUnfogged takes the next, so RigFogged keeps the
    // fog policy it copied from the base.
    if (lane != ShadingLane::Keep) copy.ext.sun_scale.x = kRigShade;
    if (lane == ShadingLane::RigUnfogged) set_unfogged(copy.ext);
    MaterialHandle variant = materials.reserve_handle();
    if (!materials.insert(variant.id(), std::move(copy)))
        engine::fatal(fmt::format("booth light {}: the material store refused the fresh index {}:{} for the variant of {}:{}",
                                  light ? light->label() : std::string("(none)"), variant.id().index, variant.id().gen, key.index,
                                  key.gen));
    // Cached only after the insert has succeeded, so no entry names a variant that was never
    // stored.
    cache.insert_or_assign(key, variant);
    return variant;
}

MaterialHandle BoothRig::variant(const MaterialHandle& base, MaterialStore& materials) {
    // Leaves before the cache is touched. A variant made now would be cached with a null light and
    // would still be handed out once the buffer exists.
    if (!light) {
        if (booth_log.get()) std::fputs("[booth] variant NO-BUFFER -> world lane (unlit in a booth)\n", stderr);
        return base;
    }
    if (auto v = material_variant(variants, light, base, materials, ShadingLane::Keep)) return *std::move(v);
    missed = true;
    return base;
}

BoothLight BoothLight::with_buffers(std::optional<engine::gpu::Buffer> portrait, std::optional<engine::gpu::Buffer> model_pane) {
    BoothLight out;
    // The rig takes ownership of the buffer. A missing one leaves `light` null, the state in which
    // variant() hands back the base material.
    if (portrait) out.portrait().light = std::make_shared<const engine::gpu::Buffer>(*std::move(portrait));
    if (model_pane) out.model_pane().light = std::make_shared<const engine::gpu::Buffer>(*std::move(model_pane));
    return out;
}

void reap_dead_variants(engine::MessageReader<engine::AssetEvent<mm::ModelMaterial>> events, engine::ResMut<BoothLight> light) {
    std::set<MaterialId> removed;
    for (const auto* e : events.read())
        if (e->kind == engine::AssetEvent<mm::ModelMaterial>::Removed) removed.insert(e->id);
    if (removed.empty()) return;
    size_t dropped = 0;
    // Searching both caches must not mark the resource as changed, so change detection is bypassed
    // here and edit() is called only after an erase. One id cached in both rigs gives `dropped` 2
    // and a single edit().
    for (BoothRig& rig : light.bypass_change_detection().rigs)
        for (const MaterialId id : removed) dropped += rig.variants.erase(id);
    if (dropped) light.edit();
}

}  // namespace quarnel_app::portrait::light
