// The second half of the name labels, after the engine has propagated transforms: every live label
// goes above its unit's head, faces the camera and takes its scale. Riders' labels are smoothed, so
// that the bobbing of a mount does not shake the name; with NameAnchorTrace on, the own character's
// anchor is logged every frame.
#pragma once

#include <optional>
#include <unordered_map>

#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_app::nameplates {

// The anchor offsets remembered for mounted units, in yards from the unit's position.
struct RiderAnchors {
    std::unordered_map<engine::Entity, glm::vec3> offsets;
};

struct SmoothedAnchor {
    glm::vec3 anchor;      // where the label goes
    glm::vec3 remembered;  // the offset to remember for the next frame
};
// A rider's label anchor: a jump of more than a yard is followed at once; a smaller change moves
// 0.7 of the way at once and the rest at the exponential rate the factor `a` gives.
SmoothedAnchor smooth_rider_anchor(glm::vec3 root, glm::vec3 raw_anchor, std::optional<glm::vec3> remembered, float a);
// The smoothing share of a frame of `dt` seconds.
float rider_smoothing(float dt);

// PostUpdate, after transform propagation and before the visibility check (exclusive: the anchor
// reads the units' posed models).
void place_nameplates(engine::World& world);

}  // namespace quarnel_app::nameplates
