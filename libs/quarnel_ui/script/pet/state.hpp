// The pet bar and the pet panel as the game side feeds them, and the pet requests the interface
// leaves for the game side. The cursor's pet pick-up and placement and the pet spell tooltips read
// the same stored bar.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/action/cooldown.hpp"

namespace quarnel_ui::script::pet {

// One pet-bar slot as fed. For a command or stance slot `name` and `texture` are global-string
// tokens of the interface ("PET_ACTION_ATTACK", "PET_ATTACK_TEXTURE").
struct PetActionView {
    std::optional<std::string> name{};
    std::optional<std::string> subtext{};
    std::optional<std::string> texture{};
    std::optional<uint32_t> spell{};  // the low 16 bits of `action` for a spell slot
    std::optional<action::Cooldown> cooldown{};
    // The raw value of the server's pet bar: bits 24-29 kind, 31 autocast allowed, 30 autocast on,
    // low 16 bits spell id, command or stance number.
    uint32_t action = 0;
    bool is_token = false;
    bool is_active = false;
    bool autocast_allowed = false;
    bool autocast_enabled = false;
    bool attack_active = false;
    bool passive = false;
    bool operator==(const PetActionView&) const = default;
};

// The model's form of a slot. Its cooldown stays in milliseconds: the one cooldown rule
// (action::cooldown_answer) turns it into seconds when asked.
struct StoredPetAction {
    PetActionView view{};
    bool operator==(const StoredPetAction&) const = default;
};

// The pet panel.
struct PetStats {
    std::vector<std::string> food_types{};  // in feed order
    std::optional<std::string> loyalty{};
    std::optional<std::string> family{};
    std::optional<std::string> icon{};
    std::optional<uint32_t> happiness{};  // 0 to 3, higher is happier
    uint32_t xp = 0;
    uint32_t next_level_xp = 0;
    float damage_percent = 0;
    float loyalty_rate = 0;
    std::array<uint16_t, 2> training_points{};  // high half, low half of the update field
    bool hunter_pet = false;  // gates happiness, loyalty, experience and training points
    bool operator==(const PetStats&) const = default;
};

struct PetBarState {
    std::optional<double> expiry{};  // script-clock seconds; absent for a permanent pet or none
    std::vector<StoredPetAction> actions{};  // slot 1 first
    PetStats stats{};
    bool has_action_bar = false;
    bool actions_usable = false;
    bool has_pet_ui = false;
    bool can_rearrange = false;  // read by the cursor's pet pick-up
    bool can_abandon = false;
    bool can_rename = false;
    bool operator==(const PetBarState&) const = default;
};

// One write of the pet bar: (slot from 0, new action value), preceded by the other slot's pair
// when two slots exchanged their actions.
using PetSetBatch = std::vector<std::pair<uint32_t, uint32_t>>;

// What the pet functions queue besides the shared script-call queue. The counters stop at their
// maximum: a wrap would hand the game side 0 requests after 2^32 of them.
struct PetRequests {
    std::vector<uint32_t> autocast_toggles{};  // 1-based slots, in call order
    std::vector<std::string> renames{};
    uint32_t stop_attacks = 0;
    uint32_t abandons = 0;
    uint32_t dismisses = 0;
    bool operator==(const PetRequests&) const = default;
};

// The pet order codes: high byte 6 a stance, 7 a command.
inline constexpr uint32_t kPassiveMode = 0x06000000u;
inline constexpr uint32_t kDefensiveMode = 0x06000001u;
inline constexpr uint32_t kAggressiveMode = 0x06000002u;
inline constexpr uint32_t kWait = 0x07000000u;
inline constexpr uint32_t kFollow = 0x07000001u;
inline constexpr uint32_t kAttack = 0x07000002u;

}  // namespace quarnel_ui::script::pet
