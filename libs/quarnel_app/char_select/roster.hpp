// The account's character list as the world entry reads it: the character the player picked and,
// per character, the map it stands on and its position there.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace quarnel_app::char_select {

struct RosterCharacter {
    uint64_t guid = 0;
    uint32_t map = 0;
    // Where the character stands, in the served game's coordinates as the character list gives them.
    glm::vec3 position{0.0f};
};

struct Roster {
    std::optional<uint64_t> pending_selection;
    std::vector<RosterCharacter> characters;

    // The picked character's entry, when the list holds it.
    [[nodiscard]] const RosterCharacter* selected() const {
        if (!pending_selection) return nullptr;
        for (const RosterCharacter& c : characters)
            if (c.guid == *pending_selection) return &c;
        return nullptr;
    }
};

}  // namespace quarnel_app::char_select
