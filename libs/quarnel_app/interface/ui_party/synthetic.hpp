// Test groups made up locally for the party and raid panels: a party of four and a raid of 24,
// each applied as the server's group list would be and marked `synthetic`, so that party requests
// are carried out on the local state instead of being sent.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

#include "quarnel_app/session/ui_party/group_state.hpp"

namespace quarnel_app::names {
struct NameCache;
}

namespace quarnel_app::ui_party {

// The raid of 24 named members (entered into the name cache) led by the player, with statistics
// and six saved instances. Without the player's GUID the list empties the group and no test group
// is installed.
ListOutcome synthetic_raid(GroupState& group, names::NameCache& names, std::optional<uint64_t> self);

// The party of four led by 0xF001 (0xF000 with `lead`), with statistics and, when the player's
// position is known (served x, y), member positions at fixed offsets from it.
ListOutcome synthetic_party(GroupState& group, std::optional<uint64_t> self, std::optional<glm::vec2> self_position,
                            bool lead);

}  // namespace quarnel_app::ui_party
