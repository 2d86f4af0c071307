// The open trainer as the game side stores it: its services in the server's order, the skill-line
// groups built from them, and what the tooltip of each service shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::trainer {

// What a service's tooltip shows: a spell (of the player's or the pet's book) or an item.
struct TooltipSubject {
    uint32_t id = 0;
    bool is_spell = false;
    bool pet_book = false;
    bool operator==(const TooltipSubject&) const = default;
};

// One ability (spell) a service requires, and whether the player has it.
struct TrainerAbilityReq {
    std::string name{};
    bool met = false;
    bool operator==(const TrainerAbilityReq&) const = default;
};

// One service of the trainer; every value comes from the game side.
struct TrainerService {
    uint32_t spell_id = 0;  // the taught spell: the selection and the buy queue name a service by it
    std::optional<std::string> name{};
    std::optional<std::string> rank{};
    std::string description{};
    std::optional<std::string> icon{};
    std::string skill_line{};    // the name of the service's group
    uint32_t skill_line_id = 0;  // the group key; 0: in no group, reached by no row
    uint8_t state = 0;           // 0 available, 1 unavailable, 2 used; picks the type filter
    uint32_t cost = 0;           // copper
    uint8_t profession_cost = 0;  // 0 or 1, as the server's list gives it
    uint32_t level_req = 0;       // 0: none
    std::optional<std::string> skill_req{};  // absent: no skill requirement
    uint32_t skill_req_value = 0;
    bool skill_req_met = false;
    std::vector<TrainerAbilityReq> ability_reqs{};
    bool is_tradeskill = false;
    // The tooltip subject as the game side packs it: bit 0 set for a spell (bit 8 set for a pet
    // spell), clear for an item; the id in the high 32 bits.
    uint64_t tooltip = 0;
    bool operator==(const TrainerService&) const = default;

    [[nodiscard]] TooltipSubject tooltip_subject() const {
        return TooltipSubject{uint32_t(tooltip >> 32), (tooltip & 1) != 0, (tooltip & 1) != 0 && (tooltip & 0x100) != 0};
    }
};

// One skill-line group: its header name and its services in display order.
struct TrainerGroup {
    std::string name{};
    std::vector<size_t> service_indices{};  // 0-based positions in `TrainerState::services`
    uint32_t id = 0;                        // the services' `skill_line_id`; never 0
    bool operator==(const TrainerGroup&) const = default;
};

// The open trainer; the model holds none while no trainer is open.
struct TrainerState {
    std::vector<TrainerService> services{};  // in the server's order; the position is the service index
    std::string greeting{};
    std::vector<TrainerGroup> groups{};  // built when stored; what the game side passes is replaced
    uint32_t kind = 0;                   // 0 class, 1 talent, 2 trade-skill trainer; others act as 0
    bool operator==(const TrainerState&) const = default;
};

}  // namespace quarnel_ui::script::trainer
