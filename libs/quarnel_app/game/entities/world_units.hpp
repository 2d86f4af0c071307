// The hand-over of replicated entities to the world renderer, which knows nothing of server objects:
// the WorldUnit kept on every replicated entity and the ViewerUnit marker on the one the player
// controls, the animated transparency of equipment parts passed on through their mesh tags, and two
// helpers that say where on a unit a label or an effect belongs.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/query.hpp"
#include "quarnel_world/world_unit.hpp"

namespace engine {
struct Transform;
struct MeshTag;
}
namespace quarnel_world::doodad_anim {
struct MatAnim;
}
namespace quarnel_world::model_mat {
struct RenderFade;
struct PendingAppearFade;
}
namespace quarnel_app::net {
struct NetEntity;
struct Embodied;
}
namespace quarnel_app::transport {
struct TransportAnchor;
}
namespace quarnel_app::entities::collision_height {
struct CollisionHeight;
}
namespace quarnel_app::entities::attach {
struct ModelBound;
}

namespace quarnel_app::entities::world_units {

using quarnel_world::world_unit::ViewerUnit;
using quarnel_world::world_unit::WorldUnit;

// Yards above the base position per attachment id, for a unit without a posed attachment (ids above
// 36 give 0).
float fallback_height(uint16_t attachment);

// Keeps WorldUnit current on the entities whose inputs changed, inserting only a changed value, and
// ViewerUnit on the entity that carries Embodied.
using UnitInputs = engine::Query<engine::Entity, const net::NetEntity&, engine::Opt<const collision_height::CollisionHeight>,
                                 engine::Opt<const attach::ModelBound>, engine::Opt<const quarnel_app::transport::TransportAnchor>,
                                 engine::Opt<const WorldUnit>>;
using ChangedUnitInputs =
    engine::Query<engine::Entity, const net::NetEntity&, engine::Opt<const collision_height::CollisionHeight>,
                  engine::Opt<const attach::ModelBound>, engine::Opt<const quarnel_app::transport::TransportAnchor>,
                  engine::Opt<const WorldUnit>,
                  engine::Or<engine::Changed<net::NetEntity>, engine::Changed<collision_height::CollisionHeight>,
                             engine::Changed<attach::ModelBound>, engine::Added<quarnel_app::transport::TransportAnchor>>>;
void publish_world_units(engine::Commands commands, ChangedUnitInputs changed, UnitInputs all,
                         engine::RemovedComponents<quarnel_app::transport::TransportAnchor> lost_anchor,
                         engine::Query<engine::Entity, engine::With<net::Embodied>, engine::Without<ViewerUnit>> gained,
                         engine::Query<engine::Entity, engine::With<ViewerUnit>, engine::Without<net::Embodied>> dropped);

// Sets the mesh tags of equipment and attachment parts from their material animation's alpha.
// `logged` is the run's one-line memory of the first frame that culled any.
using MatAlphaParts =
    engine::Query<engine::Entity, const quarnel_world::doodad_anim::MatAnim&, engine::Opt<engine::Mut<engine::MeshTag>>,
                  engine::Without<quarnel_world::model_mat::RenderFade, quarnel_world::model_mat::PendingAppearFade>>;
void apply_unit_mat_alpha(engine::Commands commands, MatAlphaParts parts, engine::Local<bool> logged);

// Where a unit's name label, health plate, raid mark or combat text sits: the posed attachment 29
// for a rider whose model has it, else 18, else the fallback height above the unit.
glm::vec3 overhead_anchor(const engine::World& world, engine::Entity unit, const engine::Transform& transform);

// The world positions of a unit's attachment points, for placing sounds and effects.
struct AttachPoints {
    const engine::World& world;
    glm::vec3 point(engine::Entity unit, uint16_t attachment, glm::vec3 base) const;
};

}  // namespace quarnel_app::entities::world_units
