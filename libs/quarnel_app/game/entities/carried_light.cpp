/*
 * Turns a model's light records into point light entities parented to a joint or to the model's
 * own entity. Records of another kind or that start hidden are skipped, so an index into the
 * result need not match the record's index.
 */
#include "quarnel_app/game/entities/carried_light.hpp"

#include <cmath>

#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_world/lighting/global_light.hpp"

namespace quarnel_app::entities::carried_light {

std::vector<engine::Entity> spawn_carried_lights(engine::Commands& commands,
                                                 std::span<const quarnel_assets::m2::ModelLight> lights,
                                                 engine::Entity parent, const JointEntities* joints) {
    std::vector<engine::Entity> out;
    for (const auto& light : lights) {
        const auto& d = light.definition;
        if (d.kind != 1 || d.hidden) continue;
        glm::vec3 at(d.position[0], d.position[1], d.position[2]);
        engine::Entity owner = parent;
        // Two tests, since the pointer may be null and the function behind it empty; calling an
        // empty std::function throws.
        if (joints && *joints)
            if (auto joint = (*joints)(d.bone)) {
                owner = *joint;
                // A joint's children are placed relative to it, so the pivot comes off while both
                // points are still in game axes: 2.5 with a pivot of 2.0 leaves 0.5.
                at -= glm::vec3(light.bone_pivot[0], light.bone_pivot[1], light.bone_pivot[2]);
            }
        engine::Transform t;
        t.translation = quarnel_assets::coords::game_to_engine(at);
        // The intensity is multiplied by 4π, so 2 becomes about 25.13; a negative one becomes 0.
        const quarnel_world::lighting::global_light::WorldPointLight point{
            glm::vec3(d.diffuse_color[0], d.diffuse_color[1], d.diffuse_color[2]),
            // fmax: a NaN intensity read from the model is no light rather than a NaN one.
            std::fmax(d.diffuse_intensity, 0.0f) * 12.566371f, kCarriedLightRange};
        out.push_back(commands
                          .spawn(t, engine::GlobalTransform{}, engine::Visibility::Inherited, engine::InheritedVisibility{},
                                 point)
                          .insert(engine::ChildOf{owner})
                          .id());
    }
    return out;
}

}  // namespace quarnel_app::entities::carried_light
