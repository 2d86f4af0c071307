/*
 * Holds the values of one map and zone at a time, and raises `revision` on every reset or write so
 * that a reader can notice a change by comparing numbers.
 */
#include "quarnel_app/session/world_state/world_states.hpp"

namespace quarnel_app::world_state {

void WorldStates::init_scope(uint32_t map, uint32_t zone) {
    values.clear();
    scope = std::pair(map, zone);
    ++revision;
}

void WorldStates::write(const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    // Ids not in `pairs` keep their values; a repeated id ends with its last one.
    for (auto [id, value] : pairs) values[id] = value;
    ++revision;
}

uint32_t WorldStates::get(uint32_t id) const {
    auto it = values.find(id);
    return it == values.end() ? 0 : it->second;
}

}  // namespace quarnel_app::world_state
