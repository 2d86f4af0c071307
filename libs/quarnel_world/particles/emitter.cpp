/*
 * Turns a model's emitter record and its placement into a particle emitter component, and decides
 * whether an emitter is near and visible enough to draw. spawn_emitter takes the component from
 * make_emitter, moves it into a new entity and adds markers chosen from values read beforehand.
 * child_emitters builds child states from a loaded model, with seeds that follow from the parent's
 * random state.
 */
#include "quarnel_world/particles/emitter.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/geometric.hpp>

#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::particles {

glm::vec3 unconv(glm::vec3 e, glm::vec3 s) {
    // Undoes conv axis by axis: at scale 1, conv turns (1, 2, 3) into (-2, 3, -1) and this gives
    // (1, 2, 3) back. Raising the scale first keeps a zero axis from dividing by zero.
    s = glm::max(s, glm::vec3(1e-6f));
    return {-e.z / s.z, -e.x / s.x, e.y / s.y};
}

bool set_clip(engine::Mut<ParticleEmitter>& emitter, const std::optional<ClipRect>& clip) {
    if (emitter->clip == clip) return false;
    emitter.edit().clip = clip;
    return true;
}

ImageHandle placeholder_texture() { return ImageHandle::fixed(0x9A27'1C1Eu); }

float EmitterFade::distance_alpha(glm::vec3 eye, bool clamp_high) const {
    if (radius > 7.0f) return 1.0f;
    const float d = std::hypot(eye.x - centre.x, eye.z - centre.z) - radius;
    // A radius of 2 picks the band from 100 to 125: an eye 114.5 away horizontally has d = 112.5,
    // so the alpha is 1 - 12.5 / 25 = 0.5.
    const auto [start, width] = radius <= 0.5f ? std::pair{40.0f, 10.0f}
                                : radius <= 2.5f ? std::pair{100.0f, 25.0f}
                                                 : std::pair{150.0f, 50.0f};
    const float a = 1.0f - (d - start) / width;
    return clamp_high ? std::clamp(a, 0.0f, 1.0f) : std::max(a, 0.0f);
}

bool EmitterFade::in_draw_set(glm::vec3 eye, glm::vec3 view_dir, float far, bool in_frustum, bool exterior_admitted,
                              bool room_admitted) const {
    if (radius <= 7.0f && !(distance_alpha(eye, false) > 0.0f)) return false;
    // Depth of the sphere's nearest point along view_dir, which must have unit length, so a bound
    // that straddles the far plane still draws. Bounds behind the eye pass this test and are left
    // to in_frustum.
    const float depth = glm::dot(centre - eye, view_dir) - radius;
    return depth <= far && in_frustum && exterior_admitted && room_admitted;
}

bool EmitterFade::room_admitted(const wmo_portal::WmoPortalInstance* instance) const {
    if (!rooms) return true;
    if (!instance) return false;
    if (!rooms->groups) return true;
    // A list that is present but empty refuses, whereas a null list has already been admitted
    // above.
    for (uint16_t g : *rooms->groups)
        if (g >= instance->visible.size() || instance->visible[g]) return true;
    return false;
}

// NaN needs its own case because std::clamp would hand it back unchanged.
void ParticleTuning::set_density(float value) { density = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

uint32_t placement_seed(glm::vec3 t) {
    const uint32_t x = std::bit_cast<uint32_t>(t.x), y = std::bit_cast<uint32_t>(t.y), z = std::bit_cast<uint32_t>(t.z);
    // Different rotations make the result depend on which axis holds a value. The low bit keeps
    // the seed from being 0, a state xorshift never leaves; the origin gives 1.
    return ((std::rotl(y, 11) ^ x ^ std::rotl(z, 22)) * 0x9E3779B9u) | 1u;
}

std::optional<ParticleEmitter> make_emitter(const quarnel_assets::m2::ModelEmitter& model,
                                            const engine::Transform& placement, const JointBinding& binding,
                                            const SequenceSelection& sequence) {
    if (quarnel_world::switches::no_particles.present()) return std::nullopt;
    if (!model.texture && !model.model_at_24) return std::nullopt;
    ParticleEmitter e;
    e.def = model.definition;
    // The pivot and the emitter position share the model frame, so the subtraction makes the
    // position relative to the joint. Without a joint the pivot is ignored.
    if (binding.joint) {
        e.def.position[0] -= binding.pivot.x;
        e.def.position[1] -= binding.pivot.y;
        e.def.position[2] -= binding.pivot.z;
    }
    // Written as negated comparisons so that NaN peaks are refused along with zero and negative
    // ones.
    if (!(e.def.params.peak_lifespan() > 0.0f) || !(e.def.timing.peak_rate() > 0.0f)) return std::nullopt;
    e.texture = model.texture ? *model.texture : placeholder_texture();
    e.geometry_model = model.model_at_24;
    e.child_model = model.model_at_32;
    const glm::vec3& s = placement.scale;
    e.scale_factor = std::max({s.x, s.y, s.z}) * model.scale;
    e.rng = placement_seed(placement.translation);
    e.transform = placement;
    e.anchor_position = placement.translation;
    e.cloud_anchor = {model.model_center, model.model_radius};
    e.sequence = sequence.explicit_sequence ? *sequence.explicit_sequence : 0;
    e.owner = sequence.owner;
    e.joint = binding.joint;
    e.anchor_entity = binding.anchor_entity;
    e.model_entity = binding.model_entity;
    e.lit_by = binding.lit_by;
    e.host = binding.host;
    e.keep_when_orphaned = binding.keep_when_orphaned;
    return e;
}

std::optional<engine::Entity> spawn_emitter(engine::Commands& commands, const quarnel_assets::m2::ModelEmitter& model,
                                            const engine::Transform& placement, const JointBinding& binding,
                                            const SequenceSelection& sequence) {
    auto emitter = make_emitter(model, placement, binding, sequence);
    if (!emitter) return std::nullopt;
    // These two values are read before the move below, which takes the emitter's contents.
    const bool pending = emitter->child_model.has_value();
    const std::optional<engine::Entity> lit = emitter->def.lit ? emitter->lit_by : std::nullopt;
    auto spawned = commands.spawn(engine::Transform{}, engine::GlobalTransform{}, std::move(*emitter));
    if (pending) spawned.insert(PendingChildren{});
    if (lit) spawned.insert(lighting::interior::EmitterLitBy{*lit});
    return spawned.id();
}

std::vector<ChildEmitter> child_emitters(uint32_t parent_rng, const quarnel_assets::m2::M2Model& child_model) {
    std::vector<ChildEmitter> children;
    uint32_t s = std::rotl(parent_rng, 7) | 1u;
    // The cap counts records, not kept children: a record skipped among the first four is not made
    // up for by a later one.
    const size_t n = std::min(child_model.emitters.size(), kMaxChildren);
    for (size_t i = 0; i < n; ++i) {
        const auto& rec = child_model.emitters[i];
        if (!rec.texture || !(rec.definition.params.peak_lifespan() > 0.0f) ||
            !(rec.definition.timing.peak_rate() > 0.0f))
            continue;
        s = (s * 0x9E3779B9u) | 1u;
        ChildEmitter c;
        c.def = rec.definition;
        c.texture = rec.texture;
        c.rng = s;
        children.push_back(std::move(c));
    }
    return children;
}

}  // namespace quarnel_world::particles
