// The master-loot menu's numbering: which candidate each place holds (LootState::placed_candidates)
// and the name shown for each place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"

namespace quarnel_app::names {
struct NameCache;
}

namespace quarnel_app::ui_loot {

// One name per place: none for an empty place; else the group member's name (none when empty), else
// the name cache's name without asking the server (none when not cached or empty).
std::vector<std::optional<std::string>> place_names(const std::vector<CandidatePlace>& places,
                                                    const ui_party::GroupState* group, const names::NameCache* names);

// The group and the names behind the menu; without a group state the player counts as alone.
struct Candidates {
    engine::Option<engine::Res<ui_party::GroupState>> group;
    engine::Option<engine::Res<names::NameCache>> names;
    using bundle = engine::Bundle<decltype(group), decltype(names)>;

    [[nodiscard]] std::vector<CandidatePlace> places(std::span<const uint64_t> candidates) const;
    [[nodiscard]] std::vector<std::optional<std::string>> names_for(const std::vector<CandidatePlace>& places) const;
};

}  // namespace quarnel_app::ui_loot
