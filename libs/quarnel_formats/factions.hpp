// Factions: how one faction template reacts to another, which template a race plays, the
// reputation slots of each faction by race and class, and faction and group names; and the PvP
// team of each race derived from them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::factions {

enum Reaction : uint8_t { Hated = 0, Hostile = 1, Unfriendly = 2, Neutral = 3, Friendly = 4 };

struct FactionTemplate {
    std::array<uint32_t, 4> enemies{};  // the list ends at the first 0
    std::array<uint32_t, 4> friends{};
    uint32_t faction = 0;
    uint32_t faction_group = 0;
    uint32_t friend_group = 0;
    uint32_t enemy_group = 0;

    // Hostility only from this template's lists; friendship from either side's.
    [[nodiscard]] uint8_t reaction_toward(const FactionTemplate& other) const;
};

struct FactionInfo {
    std::array<uint32_t, 4> race_masks{};
    std::array<uint32_t, 4> class_masks{};
    std::array<int32_t, 4> base{};
    std::array<uint32_t, 4> flags{};  // 0x4: hidden from tooltips
    int32_t reputation_index = -1;
    uint32_t team = 0;

    // The highest-numbered matching slot.
    [[nodiscard]] std::optional<size_t> slot_for(uint8_t race, uint8_t class_id) const;
    [[nodiscard]] int32_t base_for(uint8_t race, uint8_t class_id) const;
    [[nodiscard]] uint32_t default_flags_for(uint8_t race, uint8_t class_id) const;
    // Reads the lowest-numbered matching slot.
    [[nodiscard]] bool tooltip_shows_for(uint8_t race, uint8_t class_id) const;
};

class FactionCatalog {
public:
    static FactionCatalog from_rows(std::unordered_map<uint32_t, FactionTemplate> templates,
                                    std::unordered_map<uint8_t, uint32_t> race_templates);

    [[nodiscard]] const FactionTemplate* get_template(uint32_t id) const;
    [[nodiscard]] const FactionTemplate* race_template(uint8_t race) const;
    [[nodiscard]] const std::unordered_map<uint8_t, uint32_t>& race_template_ids() const { return race_templates; }
    [[nodiscard]] const FactionInfo* reputation_faction(uint32_t faction_id) const;
    [[nodiscard]] std::vector<std::pair<uint32_t, const FactionInfo*>> reputation_factions() const;
    [[nodiscard]] std::optional<std::string_view> faction_name(uint32_t faction_id) const;
    [[nodiscard]] std::optional<std::string_view> faction_description(uint32_t faction_id) const;
    // The entry of the lowest set bit of the mask that has one.
    [[nodiscard]] std::optional<std::string_view> faction_group_name(uint32_t mask) const;
    [[nodiscard]] std::optional<std::string_view> faction_group_internal_name(uint32_t mask) const;

    std::unordered_map<uint32_t, FactionTemplate> templates;
    std::unordered_map<uint8_t, uint32_t> race_templates;
    std::unordered_map<uint32_t, FactionInfo> factions;
    std::unordered_map<uint32_t, std::string> group_names;
    std::unordered_map<uint32_t, std::string> group_internal_names;
    std::unordered_map<uint32_t, std::string> faction_names;
    std::unordered_map<uint32_t, std::string> faction_descriptions;
};

engine::Result<FactionCatalog> load_faction_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::factions

namespace quarnel_formats::race_pvp_team {
// Race id -> 0 (group bit 4), 1 (group bit 2) or -1.
std::unordered_map<uint8_t, int8_t> race_pvp_teams(const factions::FactionCatalog& catalog);
engine::Result<std::unordered_map<uint8_t, int8_t>> load_race_pvp_teams(const chain::Chain& chain);
}  // namespace quarnel_formats::race_pvp_team
