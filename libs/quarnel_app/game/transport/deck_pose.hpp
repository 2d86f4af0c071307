// Where a transport is at a phase of its cycle, and how that place is written onto its entity: the
// game-axes sample turned into the engine pose, each of the transform, the visibility and the pose the
// deck's collider follows written only when it changes, so that only moving decks count as moved.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/mut.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/transport/components.hpp"

namespace quarnel_app::transport {

// A transport's place: map, position (game axes), facing (radians) and whether it is under way.
struct DeckSample {
    uint32_t map = 0;
    std::array<float, 3> position{};
    float facing = 0;
    bool departed = false;
};

// A timetable's sample at a phase.
DeckSample path_sample(const TransportTimetable& timetable, uint32_t phase_ms);
// A path transport samples its timetable; a lift its keyframes, on the current map with its own
// facing, under way while it moves.
DeckSample sample_at(const Transport& transport, uint32_t phase_ms, uint32_t current_map);

// The engine pose of a sample: translation (−y, z, −x), the turn by the facing about the up axis.
glm::vec3 deck_translation(const DeckSample& s);
glm::quat deck_rotation(float facing);

// The components a deck is posed through. `global` is the pose the deck's collider follows; it is
// written only for a transport without a parent, whose global pose is its own transform.
struct DeckParts {
    engine::Mut<engine::Transform>& transform;
    engine::Mut<engine::Visibility>& visibility;
    std::optional<engine::Mut<engine::GlobalTransform>>& global;
    bool root = true;
};

// Shows the deck and writes its pose from the sample, each part only where it differs.
void pose_deck(const DeckSample& s, DeckParts parts);

}  // namespace quarnel_app::transport
