// Mounts: a mounted unit is one server object with a mount display id; the mount is drawn as a model
// entity of its own under the rider, and the rider's skeleton is seated on the mount's attachment 0.
// A rider mounted when its visuals attach waits there for its mount and is seated by the attach
// itself; reseat_mounts follows the changes of the mount display id after that: it spawns the
// mount, waits for its visuals, seats the rider, and on dismount (or a change of mount) puts the
// rider's rig back and removes the mount.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_world::rig_anim {
struct RigPose;
}

namespace quarnel_app::entities {
struct Creatures;
}

namespace quarnel_app::entities::mount {

// On a rider: the mount model entity seated under it.
struct MountChild {
    engine::Entity mount;
};
// On a mount model entity: its rider.
struct MountBody {
    engine::Entity rider;
};
// On a rider: the mount display id its state was last brought in line with; 0 dismounted, and a
// rider without it counts as 0.
struct AppliedMount {
    uint32_t display = 0;
    bool operator==(const AppliedMount&) const = default;
};

// The scale a mount model is drawn at: its display's catalog scale, 1.0 without the catalog or the
// row, and 1.0 for a scale that is not finite (so that seat anchors and heights stay finite).
float mount_scale(const Creatures* creatures, uint32_t display);

struct SeatOutcome {
    enum class Kind : uint8_t { Pending, Seated, NoAttachment } kind = Kind::Pending;
    engine::Entity seat = engine::Entity::PLACEHOLDER;  // Seated: the seat anchor
};
// Spawns or checks the mount model of a rider and, once it is visually attached with attachment 0,
// seats a new anchor on it. Edits the world at once.
SeatOutcome seat_or_spawn_mount(engine::World& world, engine::Entity rider, std::optional<engine::Entity> child,
                                uint32_t display, bool reattached, std::optional<float> arrival);
// A child of the mount's joint anchor at attachment 0's offset, scaled back by the mount's scale so
// that the rider keeps its own size, naming the rider's rig.
engine::Entity spawn_seat_anchor(engine::World& world, engine::Entity parent, glm::vec3 offset, float mount_scale,
                                 engine::Entity rider);
// Moves the joint anchors of the rider's rig under a new placing entity; when asked, the old placing entity goes
// (its other children move along, so the model hung under it is kept).
void reseat_rig(engine::World& world, engine::Entity rider, engine::Entity placing, bool despawn_old);

// Step 19 of the visuals sequence.
void reseat_mounts(engine::World& world);

}  // namespace quarnel_app::entities::mount
