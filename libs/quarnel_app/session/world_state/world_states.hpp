// World-state values (battleground scores, zone counters) by id, with the map and zone they belong to.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarnel_app::world_state {

struct WorldStates {
    std::unordered_map<uint32_t, uint32_t> values;
    std::optional<std::pair<uint32_t, uint32_t>> scope;  // map, zone
    uint64_t revision = 0;

    void init_scope(uint32_t map, uint32_t zone);
    void write(const std::vector<std::pair<uint32_t, uint32_t>>& pairs);
    [[nodiscard]] uint32_t get(uint32_t id) const;
};

}  // namespace quarnel_app::world_state
