/*
 * Spawns what a placed model needs besides its parts, through the command buffer. Emitters and
 * ribbons look for their bone's anchor on the host first, then use the entity the caller gave as
 * fallback, and both carry a fade made from the placement's FadeRecord. Model lights are placed by
 * the transform and go through the shared point light function. Lights and emitters are added to
 * the caller's entity list, while ribbons are only counted.
 */
#include "quarnel_world/placements/effects.hpp"

#include <algorithm>

#include "quarnel_assets/coords.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/ribbons/trail.hpp"

namespace quarnel_world::placements {

namespace {

// The sphere holds the centre in xyz and the radius in w. Without a room, the wmo and rooms fields
// keep their defaults.
particles::EmitterFade emitter_fade(const FadeRecord& f) {
    particles::EmitterFade out;
    if (f.room) {
        out.wmo = f.room->first;
        out.rooms = particles::EmitterRooms{f.room->first, f.room->second};
    }
    out.radius = f.sphere.w;
    out.centre = glm::vec3(f.sphere);
    return out;
}

}  // namespace

engine::Entity spawn_point_light(engine::Commands& commands, glm::vec3 position, glm::vec3 colour, float intensity,
                                 const std::optional<Room>& room, std::vector<engine::Entity>& entities) {
    engine::Transform at;
    at.translation = position;
    auto ec = commands.spawn(lighting::global_light::WorldPointLight{colour, std::max(intensity, 0.0f) * 12.566371f,
                                                                     kPointLightRange},
                             at, engine::GlobalTransform{});
    // A room without a group list still gets LightRooms, with an empty list, so the light stays
    // tied to the room's entity.
    if (room) ec.insert(lighting::global_light::LightRooms{room->first, room->second ? *room->second : std::vector<uint16_t>{}});
    entities.push_back(ec.id());
    return ec.id();
}

void spawn_emitters_for(engine::Commands& commands, std::span<const quarnel_assets::m2::ModelEmitter> emitters,
                        const engine::Transform& placement, const PlacementHost* host, const FadeRecord& fade,
                        std::vector<engine::Entity>& entities, std::optional<engine::Entity> fallback_joint) {
    for (const auto& em : emitters) {
        particles::JointBinding binding;
        if (host) {
            if (auto a = host->anchor(em.definition.bone)) {
                binding.joint = *a;
                // The anchor sits at the joint's pivot: the emitter keeps its offset from there.
                binding.pivot = glm::vec3(em.bone_pivot[0], em.bone_pivot[1], em.bone_pivot[2]);
            }
            // Set even when the bone has no anchor, so the emitter still knows which model it
            // belongs to.
            binding.model_entity = host->entity;
        }
        // The fallback stands at the model's origin, so the emitter keeps its whole offset.
        if (!binding.joint && fallback_joint) binding.joint = fallback_joint;
        particles::SequenceSelection seq;
        if (host) seq.owner = host->entity;
        auto e = particles::spawn_emitter(commands, em, placement, binding, seq);
        // An emitter that could not be spawned is left out, and the loop goes on with the next
        // one.
        if (!e) continue;
        commands.entity(*e).insert(emitter_fade(fade));
        entities.push_back(*e);
    }
}

size_t spawn_ribbons_for(engine::Commands& commands, std::span<const quarnel_assets::m2::ModelRibbon> ribbons,
                         const engine::Transform& placement, const PlacementHost* host,
                         std::optional<engine::Entity> fallback_parent, const FadeRecord& fade) {
    // A ribbon takes a single scale, so the largest axis is used: (1, 2, 1.5) gives 2.
    const float scale = std::max({placement.scale.x, placement.scale.y, placement.scale.z});
    const std::optional<engine::Entity> host_entity = host ? std::optional(host->entity) : std::nullopt;
    size_t spawned = 0;
    for (const auto& rb : ribbons) {
        const auto anchor = host ? host->anchor(rb.definition.bone) : std::nullopt;
        const auto parent = anchor ? anchor : fallback_parent;
        if (!parent) continue;
        // The flag after the parent tells a real bone anchor from the fallback. Only ribbons that
        // were really spawned are counted.
        if (ribbons::spawn_ribbon(commands, rb, *parent, anchor.has_value(), scale, host_entity, host_entity,
                                  emitter_fade(fade)))
            spawned += 1;
    }
    return spawned;
}

void spawn_model_lights(engine::Commands& commands, std::span<const quarnel_assets::m2::ModelLight> lights,
                        const engine::Transform& placement, const std::optional<Room>& room,
                        std::vector<engine::Entity>& entities) {
    for (const auto& l : lights) {
        const auto& d = l.definition;
        if (d.kind != 1 || d.hidden) continue;
        const glm::vec3 local = quarnel_assets::coords::game_to_engine(glm::vec3(d.position[0], d.position[1], d.position[2]));
        // Scale comes first, then rotation, then translation; another order would misplace lights
        // of turned or unevenly scaled models. With scale 2, no rotation and translation (10, 0,
        // 5), a local (1, 0, 0) lands at (12, 0, 5).
        const glm::vec3 at = placement.translation + placement.rotation * (placement.scale * local);
        spawn_point_light(commands, at, glm::vec3(d.diffuse_color[0], d.diffuse_color[1], d.diffuse_color[2]),
                          d.diffuse_intensity, room, entities);
    }
}

}  // namespace quarnel_world::placements
