/*
 * Samples a transport's route at a phase and writes the result onto its entity as an engine pose.
 * Paths and lifts both reduce to a DeckSample in game axes, so pose_deck treats them alike.
 */
#include "quarnel_app/game/transport/deck_pose.hpp"

#include <cmath>

namespace quarnel_app::transport {

DeckSample path_sample(const TransportTimetable& timetable, uint32_t phase) {
    const auto s = timetable.sample(phase);
    return {s.map, s.position, s.heading, s.moving};
}

DeckSample sample_at(const Transport& transport, uint32_t phase, uint32_t current_map) {
    if (const auto* t = transport.timetable()) return path_sample(*t, phase);
    if (const auto* lift = transport.elevator(); lift && lift->keyframes) {
        const auto s = quarnel_formats::elevators::elevator_sample(*lift->keyframes, lift->origin, lift->rotation, phase);
        return {current_map, s.position, lift->facing, s.moving};
    }
    // With neither a timetable nor keyframes the sample is the origin of the current map, not
    // departed.
    return {current_map, {}, 0, false};
}

glm::vec3 deck_translation(const DeckSample& s) { return {-s.position[1], s.position[2], -s.position[0]}; }

// The w component comes first: a facing of π gives about (0, 0, 1, 0), a half turn about y.
glm::quat deck_rotation(float facing) { return glm::quat(std::cos(facing / 2), 0.0f, std::sin(facing / 2), 0.0f); }

void pose_deck(const DeckSample& s, DeckParts parts) {
    parts.visibility.set_if_neq(engine::Visibility::Inherited);
    // Starts from the current transform, so whatever is not set below keeps its value.
    engine::Transform next = parts.transform.get();
    next.translation = deck_translation(s);
    next.rotation = deck_rotation(s.facing);
    parts.transform.set_if_neq(next);
    if (parts.global && parts.root) parts.global->set_if_neq(engine::GlobalTransform::from(next));
}

}  // namespace quarnel_app::transport
