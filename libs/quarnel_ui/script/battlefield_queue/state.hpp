// The battleground queue as the game side stores it: the battlemaster's offer of instances with the
// offered map, the three queue slots with their times, and the join and list requests the interface
// leaves for the game side.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::battlefield_queue {

// What GetBattlefieldInfo shows of the offered map, copied from the map catalogue when the list
// arrives. The numbered columns are carried through unchanged.
struct BattlefieldMapInfo {
    std::string name{};                        // localised
    std::optional<std::string> description{};  // by the player's faction group; none for other groups
    uint32_t min_level = 0;                    // the base minimum level of the map's brackets
    uint32_t column_14 = 0;
    int32_t column_16 = 0;
    float column_17 = 0.0f;
    float column_18 = 0.0f;
    uint32_t bracket_min_level = 0;  // the bracket the server's list names, on that map
    uint32_t bracket_max_level = 0;
    bool operator==(const BattlefieldMapInfo&) const = default;
};

// The battlemaster's offer, replaced whole.
struct BattlefieldListView {
    std::vector<uint32_t> instances{};           // in the server's order; position i + 1 is Lua's index
    std::optional<BattlefieldMapInfo> map{};     // none when the catalogue cannot describe the map
    bool can_join_as_group = false;
    bool operator==(const BattlefieldListView&) const = default;
};

// One of the three queue slots. The times are what the game side last computed; the Lua functions
// never advance them.
struct BattlefieldQueueSlot {
    std::optional<std::string> map_name{};  // none when the catalogue has no name for map_id
    uint32_t map_id = 0;                    // 0 for an empty slot
    uint32_t status = 0;                    // 0 none, 1 queued, 2 confirm, 3 active; others as sent
    uint32_t instance_id = 0;
    uint32_t min_level = 0;
    uint32_t max_level = 0;
    uint32_t port_expiration_ms = 0;  // 0 when no invitation is open
    uint32_t estimated_wait = 0;      // the server's average wait, as sent (ms)
    uint32_t time_waited_ms = 0;
    bool operator==(const BattlefieldQueueSlot&) const = default;
};

using BattlefieldQueueSlots = std::array<BattlefieldQueueSlot, 3>;

// JoinBattlefield's request: the instance at the index given (0 for an index outside the list).
struct BattlefieldJoinRequest {
    uint32_t instance_id = 0;
    bool as_group = false;
    bool operator==(const BattlefieldJoinRequest&) const = default;
};

// Everything the queue functions read and write in the script model.
struct BattlefieldQueueState {
    BattlefieldListView list{};
    BattlefieldQueueSlots slots{};
    uint32_t selected_instance = 0;           // 0: none
    uint32_t instance_expiration_ms = 0;      // 0: no closing time known
    std::vector<BattlefieldJoinRequest> join_requests{};  // in call order
    std::vector<uint32_t> list_requests{};                // map ids, in call order
};

}  // namespace quarnel_ui::script::battlefield_queue
