/*
 * Turns a batch's flags into material facts and asks `model_material` for one material per
 * combination of shade, interior and fade twin. `facts_of` does the translation for model batches,
 * while characters and skyboxes fill in their facts by hand. The variants differ in a few fields
 * of a copied fact set, so whatever else the batch asks for stays the same across them. The first
 * part of the code lets the animation lanes reach these materials by number, including ones that
 * are parked outside the asset store.
 */
#include "quarnel_world/model_mat/batch.hpp"

#include "engine/ecs/world.hpp"
#include "quarnel_world/model_mat/parked.hpp"

namespace quarnel_world::model_mat {

using quarnel_assets::model::ModelSubmesh;
using Texture = std::optional<engine::Handle<engine::Image>>;

bool ParkedLaneMaterials::exists(doodad_anim::MaterialId m) const { return parked::holds(*store_, from_lane_id(m)); }

// Writes the slot and returns the value the material itself holds for that component: two
// sun_scale fields for 0, the tint for 1, zero for others. The result stays none if the callback
// never runs. A component outside 0 to 2 writes nothing but still yields zero.
std::optional<glm::vec3> ParkedLaneMaterials::set_anim_slot(doodad_anim::MaterialId m, int component, uint16_t slot) {
    std::optional<glm::vec3> out;
    parked::with_material_mut(*store_, from_lane_id(m), [&](ModelMaterial& mat) {
        auto& e = mat.ext;
        // The slot travels as a float: the extension's vectors are floats.
        if (component >= 0 && component < 3) e.anim_slots[component] = float(slot);
        if (component == 0) out = glm::vec3(e.sun_scale.z, e.sun_scale.w, 0.0f);
        else if (component == 1) out = glm::vec3(e.tint);
        else out = glm::vec3(0.0f);
    });
    return out;
}

std::optional<doodad_anim::LaneMaterials::Shown> ParkedLaneMaterials::shown(doodad_anim::MaterialId m) const {
    const MaterialId id = from_lane_id(m);
    auto value = parked::value_of(*store_, id);
    if (!value) return std::nullopt;
    // The second field is true for a parked material: its value was found although the asset store
    // doesn't contain it.
    return Shown{glm::vec3(value->ext.anim_slots), !store_->contains(id)};
}

std::optional<M2BatchMaterials> M2BatchMaterials::of(engine::World& w) {
    auto* cache = w.res_mut<ModelMaterials>();
    auto* store = w.res_mut<MaterialStore>();
    if (!cache || !store) return std::nullopt;
    const auto* light = w.res<LightBinding>();
    // The light binding is copied, so an instance kept across a change of that resource goes on
    // building with the old one.
    return M2BatchMaterials(*cache, *store, light ? std::optional(*light) : std::nullopt);
}

MatFacts M2BatchMaterials::facts_of(const ModelSubmesh& b, uint16_t order) {
    const auto& f = b.flags;
    MatFacts m;
    m.blend = blend_class_of(f.blend_mode);
    m.two_sided = f.two_sided, m.interior = f.interior, m.unlit = f.unlit, m.additive = f.additive;
    m.no_depth_write = f.no_depth_write, m.depth_always = f.no_depth_test;
    m.fog = FogPolicy(std::min<uint8_t>(f.fog_policy, 4));
    m.env_mapped = f.env_mapped;
    m.order = order;
    m.uv_track = b.uv_offset_global;
    m.colour_track = b.colour_global;
    // 0xFF marks a batch with no such class and leaves `wmo` at its default. Other values are
    // capped at 2 so that the cast stays within range; a 7 becomes 2.
    if (f.wmo_batch_class != 0xFF) {
        m.wmo = true;
        m.wmo_class = WmoBatchClass(std::min<uint8_t>(f.wmo_batch_class, 2));
    }
    if (b.submesh && b.submesh->emissive_color) m.emissive = *b.submesh->emissive_color;
    m.window = f.window;
    return m;
}

// The texture handle is copied into each material, since several are built from it. `interior`
// forces the interior flag on, whereas `base` and `matte` keep the batch's own.
std::optional<EntityBatchVariants> M2BatchMaterials::entity_variants(const ModelSubmesh& batch, Texture texture, uint16_t order,
                                                                     UvRegistrar* lanes) {
    if (!light_) return std::nullopt;
    const MatFacts f = facts_of(batch, order);
    auto make = [&](ShadeSel shade, bool interior, bool twin) {
        MatFacts g = f;
        g.shade = shade;
        g.interior = interior;
        g.fade_twin = twin;
        return model_material(*cache_, *store_, texture, g, *light_);
    };
    EntityBatchVariants v;
    v.base = make(ShadeSel::Lit, f.interior, false);
    v.matte = make(ShadeSel::Matte, f.interior, false);
    v.interior = make(ShadeSel::Matte, true, false);
    // Alpha-keyed batches count as opaque here and need a separate blended twin to fade. Batches
    // that blend already reuse their own handles, so `blend` equals `base` and `interior_blend`
    // equals `interior`.
    const bool opaque = f.blend == BlendClass::Opaque || f.blend == BlendClass::AlphaKey;
    v.blend = opaque ? make(ShadeSel::Lit, f.interior, true) : v.base;
    v.interior_blend = opaque ? make(ShadeSel::Matte, true, true) : v.interior;
    // A sequence track counts by being present, a global one only with a loop length above zero.
    const bool uv_anim = batch.uv_offset_seq || batch.uv_rotation_seq || batch.uv_scale_seq ||
                         (batch.uv_offset_global && batch.uv_offset_global->loop_len > 0);
    if (uv_anim && lanes) {
        const doodad_anim::UvLoops loops{batch.uv_offset_seq, batch.uv_offset_global, batch.uv_rotation_seq, batch.uv_scale_seq};
        // The variants are separate materials, so each has to be registered or the UVs would stand
        // still after a switch. For a batch that blends already, the ids of `base` and `interior`
        // come up twice.
        for (const MaterialHandle* h : {&v.base, &v.matte, &v.interior, &v.interior_blend, &v.blend})
            doodad_anim::register_entity_uv(lanes->uv, lanes->table, lanes->materials, lane_id(h->id()), loops, lanes->host);
    }
    // The pre-fill twin is limited to batches with ordinary depth use whose blend is opaque,
    // alpha-keyed or plain alpha; the rest leave `prefill` empty.
    const bool normal_depth = !f.no_depth_write && !f.depth_always;
    if (normal_depth && (opaque || f.blend == BlendClass::Alpha))
        v.prefill = zfill_material(*cache_, *store_, texture, f.two_sided, f.blend == BlendClass::AlphaKey, *light_);
    return v;
}

// With no batch to read, the facts beyond blend and sidedness stay at their defaults and no UV
// lane is registered. The fade twins and the pre-fill are built whatever the blend class.
std::optional<EntityBatchVariants> M2BatchMaterials::char_variants(Texture texture, BlendClass blend, bool two_sided) {
    if (!light_) return std::nullopt;
    MatFacts f;
    f.blend = blend;
    f.two_sided = two_sided;
    auto make = [&](ShadeSel shade, bool interior, bool twin) {
        MatFacts g = f;
        g.shade = shade;
        g.interior = interior;
        g.fade_twin = twin;
        return model_material(*cache_, *store_, texture, g, *light_);
    };
    EntityBatchVariants v;
    v.base = make(ShadeSel::Lit, false, false);
    v.matte = make(ShadeSel::Matte, false, false);
    v.interior = make(ShadeSel::Matte, true, false);
    v.interior_blend = make(ShadeSel::Matte, true, true);
    v.blend = make(ShadeSel::Lit, false, true);
    v.prefill = zfill_material(*cache_, *store_, texture, two_sided, blend == BlendClass::AlphaKey, *light_);
    return v;
}

std::optional<MaterialHandle> M2BatchMaterials::steady(const ModelSubmesh& batch, Texture texture, uint16_t order) {
    if (!light_) return std::nullopt;
    MatFacts f = facts_of(batch, order);
    f.shade = f.wmo ? ShadeSel::Matte : ShadeSel::Lit;
    // Drops the global UV track but keeps the colour track.
    f.uv_track.reset();
    return model_material(*cache_, *store_, std::move(texture), f, *light_);
}

// Uses the caller's light instead of `light_`, which is why it can return a plain handle. A rigged
// part keeps its global UV track, an unrigged one loses it.
MaterialHandle M2BatchMaterials::off_world(const ModelSubmesh& batch, Texture texture, uint16_t order, LightBinding scene_light,
                                           bool rig) {
    MatFacts f = facts_of(batch, order);
    f.shade = rig ? ShadeSel::Rig : ShadeSel::Lit;
    if (!rig) f.uv_track.reset();
    return model_material(*cache_, *store_, std::move(texture), f, scene_light);
}

// Returns the normal material and its fade twin. A batch that blends already gets the same handle
// twice.
std::optional<std::pair<MaterialHandle, MaterialHandle>> M2BatchMaterials::skybox(const ModelSubmesh& batch, Texture texture,
                                                                                  uint16_t order) {
    if (!light_) return std::nullopt;
    const auto& b = batch.flags;
    MatFacts f;
    f.blend = blend_class_of(b.blend_mode);
    f.two_sided = b.two_sided, f.unlit = b.unlit, f.additive = b.additive;
    f.fog = FogPolicy(std::min<uint8_t>(b.fog_policy, 4));
    f.env_mapped = b.env_mapped;
    // Forced on whatever the batch's own flag says, so the sky never writes depth.
    f.no_depth_write = true;
    f.sky_depth = true;
    f.order = order;
    MaterialHandle m = model_material(*cache_, *store_, texture, f, *light_);
    if (f.blend != BlendClass::Opaque && f.blend != BlendClass::AlphaKey) return std::pair{m, m};
    f.fade_twin = true;
    return std::pair{m, model_material(*cache_, *store_, std::move(texture), f, *light_)};
}

// The cache and store come back as references, so the result must not outlive them.
std::optional<M2BatchMaterials::Pieces> M2BatchMaterials::pieces() {
    if (!light_) return std::nullopt;
    return Pieces{*cache_, *store_, *light_};
}

// Without the test, index 65536 would wrap to 1 and share its order with the first batch.
uint16_t skybox_order(size_t batch_index) { return batch_index + 1 > 65535 ? 0 : uint16_t(batch_index + 1); }

}  // namespace quarnel_world::model_mat
