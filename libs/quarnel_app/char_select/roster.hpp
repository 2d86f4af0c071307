// The account's character list as the world entry reads it: the character the player picked and,
// per character, the map it stands on.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quarnel_app::char_select {

struct RosterCharacter {
    uint64_t guid = 0;
    uint32_t map = 0;
};

struct Roster {
    std::optional<uint64_t> pending_selection;
    std::vector<RosterCharacter> characters;
};

}  // namespace quarnel_app::char_select
